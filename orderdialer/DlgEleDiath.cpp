// The availability dialog and the availability file's lines.
#include "orderdialer/DlgEleDiath.h"

#include "platform/mfc/StdioFile.h"
#include "platform/rc/Resources.h"
#include "tvframelib/core/StringEx.h"

#include <cstdlib>

namespace {

const AfxResizeMap kAvailabilityMap[] = {{IDC_AVAIL_LIST, kResizeSizeX | kResizeSizeY}, {-1, 0}};

struct Column {
    const char* heading;
    int format;
    int width;
};
const Column kColumns[] = {
    {"", LVCFMT_CENTER, 30},
    {"Απ\nΖ.", LVCFMT_CENTER, 30},
    {"Περιγραφή Ζητηθέντος Είδους", LVCFMT_LEFT, 235},
    {"Απ\nΣ.", LVCFMT_CENTER, 30},
    {"Περιγραφή Συνδεδεμένου Είδους", LVCFMT_LEFT, 235},
    {"Ελ", LVCFMT_LEFT, 30},
    {"Παρ.\nΠοσ.", LVCFMT_RIGHT, 40},
    {"Διαθ\nΠοσ.", LVCFMT_RIGHT, 40},
    {"Σχόλια", LVCFMT_LEFT, 250},
    {"FL", LVCFMT_LEFT, 10},
};

// The leading number of a text as the C runtime's atof reads it; 0 when none leads it.
// *whole tells whether the number was the whole (trimmed) text.
double LeadingNumber(const CString& text, bool* whole)
{
    const QByteArray bytes = text.qt().toLatin1();
    const char* start = bytes.constData();
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    if (whole) {
        const QByteArray rest = QByteArray(end).trimmed();
        *whole = end != start && rest.isEmpty();
    }
    return end == start ? 0.0 : value;
}

CString Quantity(double value)
{
    return CStringEx::Transform(value, CString("@9999"), 1, 0);
}

CString TrimRight(const CString& text)
{
    CString t = text;
    t.TrimRight();
    return t;
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgEleDiath, CDialogResize)
    ON_COMMAND(IDC_AVAIL_EXECUTE, OnExecute)
    ON_COMMAND(IDC_AVAIL_CANCEL, OnAbort)
END_MESSAGE_MAP()

CDlgEleDiath::CDlgEleDiath() : CDialogResize(IDD)
{
    m_pImageList = std::make_unique<CImageList>();
    m_pImageList->Create(16, 16, ILC_COLOR32, 0, 0);
    for (UINT icon : {IDI_AVAIL_FULL, IDI_AVAIL_UNKNOWN, IDI_AVAIL_PART, IDI_AVAIL_NONE})
        m_pImageList->Add(AfxLoadIcon(icon));
}

CDlgEleDiath::~CDlgEleDiath() = default;

const AfxResizeMap* CDlgEleDiath::GetDlgResizeMap() const
{
    return kAvailabilityMap;
}

int CDlgEleDiath::ImageOfFlag(const CString& flag)
{
    if (flag.GetLength() < 1)
        return 0;
    const TCHAR c = flag[0];
    return c >= u'0' && c <= u'3' ? c - u'0' : 0;
}

CAvailabilityRow CDlgEleDiath::ParseLine(const CString& line)
{
    CAvailabilityRow row;
    CString rest = line;
    int tabs = 0;
    for (int field = 0; field < 8 && !rest.IsEmpty(); ++field) {
        const int tab = rest.Find(u'\t');
        if (tab < 0) {
            // No TAB closes this field: it stays empty and the rest goes on to the next ones.
            continue;
        }
        row.fields[static_cast<size_t>(field)] = TrimRight(rest.Left(tab));
        rest = rest.Mid(tab + 1);
        ++tabs;
    }
    // The quantities: field 6 its leading number; field 7 the leading number at its place.
    bool ordered = false;
    bool available = false;
    const double orderedValue = LeadingNumber(row.fields[5], &ordered);
    // Without the TAB that ends field 7, field 7 is read from the rest of the line.
    const double availableValue = LeadingNumber(tabs >= 7 ? row.fields[6] : rest, &available);
    row.fields[5] = Quantity(orderedValue);
    row.fields[6] = Quantity(availableValue);
    row.fields[8] = rest.Left(1);
    row.image = ImageOfFlag(row.fields[8]);

    if (line.IsEmpty())
        row.problem = CString("empty line");
    else if (tabs < 8)
        row.problem = CString(tv::Format("%d fields of 9", tabs + 1));
    else if (!ordered || !available)
        row.problem = CString("a quantity is not a number");
    else if (row.fields[8].IsEmpty() || row.fields[8][0] < u'0' || row.fields[8][0] > u'3')
        row.problem = CString(tv::Format("status flag \"%s\" is not 0-3", row.fields[8]));
    return row;
}

void CDlgEleDiath::AddRow(const std::array<CString, 9>& fields, int image)
{
    const int index = m_list.AddRow(CString(), fields[0], fields[1], fields[2], fields[3], fields[4], fields[5],
                                    fields[6], fields[7], fields[8], nullptr);
    if (index < 0)
        return;
    m_list.SetImage(index, image, 0);
    // The list follows the reading: the new last row is the focused one.
    m_list.SetFocusedItem(index, TRUE, TRUE);
}

BOOL CDlgEleDiath::OnInitDialog()
{
    CDialogResize::OnInitDialog();
    InitResizing(FALSE, FALSE, WS_CLIPCHILDREN);
    m_list.SubclassDlgItem(IDC_AVAIL_LIST, this);
    m_list.OnInit(TRUE, FALSE, FALSE);
    // No column of this list shows a sort arrow.
    m_list.GetGlHeaderCtrl()->m_dwNoArrow = ~DWORD{0};
    int index = 0;
    for (const Column& c : kColumns)
        m_list.InsertColumnEx(index++, CString(c.heading), c.format, c.width);
    m_list.SetImageList(m_pImageList.get(), LVSIL_SMALL);

    CStdioFile file;
    if (!file.Open(m_strFileName, CFile::modeRead | CFile::shareDenyNone | CFile::typeText)) {
        std::array<CString, 9> fields;
        fields[1] = CString(tv::Format("Δεν βρέθηκε το αρχείο %s.", m_strFileName));
        AddRow(fields, 0);
        return TRUE;
    }
    CString line;
    int number = 0;
    try {
        while (file.ReadString(line)) {
            ++number;
            const CAvailabilityRow row = ParseLine(line);
            if (!row.problem.IsEmpty() && m_trace)
                m_trace(CString(tv::Format("availability file line %d: %s", number, row.problem)));
            AddRow(row.fields, row.image);
        }
    } catch (CFileException* e) {
        e->Delete();
    }
    file.Close();
    return TRUE;
}

void CDlgEleDiath::OnExecute()
{
    m_nResult = 1;
    EndDialog(IDOK);
}

void CDlgEleDiath::OnAbort()
{
    m_nResult = 0;
    EndDialog(IDCANCEL);
}
