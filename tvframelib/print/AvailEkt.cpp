// The choice of one of the user's printers.
#include "tvframelib/print/AvailEkt.h"

#include "platform/mfc/MsgBox.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/print/CmDlgAltE.h"
#include "tvframelib/print/PrinterFields.h"
#include "tvframelib/print/PrinterResource.h"
#include "tvframelib/print/PrinterTemplates.h"

#include "platform/rc/Resources.h"

#include <algorithm>
#include <vector>

// Shows a user's printers in a list and returns the chosen one. ChooseAvailablePrinter calls
// ChooseUserPrinter, which sets the connection and runs the dialog; OnInitDialog builds the
// columns and fills them through LoadRows, and OnOK copies the selected row into the members the
// caller reads. m_bPriority switches query, columns and result fields together, so these have to
// change together. With no rows the dialog cancels itself, and with a single row it accepts that
// row without waiting for the user.
IMPLEMENT_DYNAMIC(CAvailEkt, CADODialog)

BEGIN_MESSAGE_MAP(CAvailEkt, CADODialog)
    ON_MESSAGE(WM_APP + 0x13, OnWidthChng)
END_MESSAGE_MAP()

namespace {

constexpr const char* kGroup = "AVAILEKT";

// The order is the list's column order, and OnOK reads by index: 1 is KPP_PRN and 3 is USER_PATH.
const char* const kUserColumns[] = {"AA", "KPP_PRN", "ONO_EKT", "USER_PATH"};
// OnOK takes KPP_PRN from index 3 and PRIORITY from index 4, so a column put in front of them
// shifts both.
const char* const kPriorityColumns[] = {"FL_PEL_PRO", "KPP_KOD_ETA", "PEL_PRO_CODE", "KPP_PRN", "PRIORITY", "DESCR", "PORT"};
constexpr int kPriorityHidden = 3; // FL_PEL_PRO, KPP_KOD_ETA and PEL_PRO_CODE

// The library's printer choice: the dialog on the root connection, the user's path as result.
const bool g_choiceOffered = [] {
    // Runs during static initialisation and leaves a printer choice that is already set in place.
    if (!tv::print::GetPrinterChoice())
        tv::print::SetPrinterChoice(tv::print::ChooseAvailablePrinter);
    return true;
}();

} // namespace

CAvailEkt::CAvailEkt(CWnd* parent) : CADODialog(IDD_AVAILEKT, parent)
{
    // The template comes from the printers' resource module; PrintersTemplate gives null when the
    // module or the dialog is not found.
    InitModalIndirect(PrintersTemplate(IDD_AVAILEKT), parent);
    m_bCheckRights = FALSE;
}

CAvailEkt::~CAvailEkt() = default;

// Copies the settings and results but not m_List, which is tied to a window. A new data member has
// to be added here by hand.
CAvailEkt& CAvailEkt::operator=(const CAvailEkt& other)
{
    if (this == &other)
        return *this;
    CADODialog::operator=(other);
    m_bChooseAtOnce = other.m_bChooseAtOnce;
    m_strKppPrn = other.m_strKppPrn;
    m_strPath = other.m_strPath;
    m_bPriority = other.m_bPriority;
    m_strPelProCode = other.m_strPelProCode;
    m_strKodEta = other.m_strKodEta;
    m_nPriority = other.m_nPriority;
    m_strUserName = other.m_strUserName;
    m_nRowCount = other.m_nRowCount;
    return *this;
}

// Looks in the message group that OnInitDialog sets and passes the default text along with the
// number.
CString CAvailEkt::Msg(UINT number, const char* defaultText)
{
    return m_GenData.GetMessageStr(number, CString(defaultText)).strPrompt;
}

void CAvailEkt::DoDataExchange(CDataExchange* dx)
{
    CADODialog::DoDataExchange(dx);
    // The exchange can run more than once for the same window, so the list is subclassed only
    // while it has no handle.
    if (!m_List.GetSafeHwnd() && !m_List.SubclassDlgItem(IDC_AVAILEKT_LIST, this))
        dx->Fail();
}

// Replaces the list's rows with those of the given user and returns their number. A database error
// is shown and ends the load; if it comes before the first row, the result is 0, which
// OnInitDialog treats as no printers.
int CAvailEkt::LoadRows(const CString& user)
{
    m_List.DeleteAllItems();
    CString sql;
    std::vector<_variant_t> values;
    if (m_bPriority) {
        sql = "SELECT * FROM dbo.DI_PP_FORMAT_SYNT WHERE FL_PEL_PRO = '1' AND KPP_KOD_ETA = ? AND PEL_PRO_CODE = ? AND USERNAME = ?";
        // The values stand in the order of the question marks, because the parameters below are
        // appended without names and bound by position.
        values = {_variant_t(m_strKodEta), _variant_t(m_strPelProCode), _variant_t(user)};
    } else {
        sql = "SELECT PRTUSERS.USERNAME, PRTUSERS.KPP_PRN, PRTUSERS.USER_PATH, PRTUSERS.AA, PRTSETUP.ONO_EKT "
              "FROM dbo.PRTUSERS INNER JOIN dbo.PRTSETUP ON PRTUSERS.KPP_PRN = PRTSETUP.KPP_PRN WHERE PRTUSERS.USERNAME = ?";
        values = {_variant_t(user)};
    }
    CGenData::ConvertSqlCmd(m_pConnection, sql);
    int rows = 0;
    try {
        _CommandPtr command;
        command.CreateInstance();
        command->PutRefActiveConnection(m_pConnection);
        command->PutCommandText(_bstr_t(sql));
        for (const _variant_t& value : values) {
            // A variable-length parameter needs a size above zero. The empty user of the second
            // priority load has length 0 and gets size 1, while a three-letter name gets 3.
            const long size = std::max(1L, long(value.BstrText().size()));
            command->GetParameters()->Append(command->CreateParameter(_bstr_t(""), adVarChar, adParamInput, size, value));
        }
        _RecordsetPtr rs = command->Execute(nullptr, nullptr, adCmdText);
        for (; !rs->GetEOF(); rs->MoveNext(), ++rows) {
            const int count = m_bPriority ? int(std::size(kPriorityColumns)) : int(std::size(kUserColumns));
            for (int c = 0; c < count; ++c) {
                const CString text = tv::print::ColumnText(rs, m_bPriority ? kPriorityColumns[c] : kUserColumns[c]);
                // The first column creates the row; the others can only fill cells of a row that
                // exists.
                if (c == 0)
                    m_List.InsertItem(rows, text);
                else
                    m_List.SetItemText(rows, c, text);
            }
        }
        rs->Close();
    } catch (const _com_error& e) {
        ShowComError(e);
    }
    return rows;
}

BOOL CAvailEkt::OnInitDialog()
{
    // Connection and message group are set before the base class initialises and before the first
    // Msg call.
    m_GenData.SetConnectionPtr(m_pConnection);
    m_GenData.SetMsgGroup(CString(kGroup));
    CADODialog::OnInitDialog();
    // Makes sure m_List is attached to its control before the columns are inserted.
    CDataExchange exchange(this, FALSE);
    DoDataExchange(&exchange);
    SetAutoMenu(FALSE);
    SetWindowText(Msg(1, "Διαθέσιμοι Εκτυπωτές"));
    m_strUserName = CTVSession::m_strUserName;

    m_List.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    if (m_bPriority) {
        // The first three columns get width 0: their values stay in the list without being seen,
        // and the indexes still match kPriorityColumns.
        for (int c = 0; c < int(std::size(kPriorityColumns)); ++c)
            m_List.InsertColumn(c, CString(kPriorityColumns[c]), LVCFMT_LEFT, c < kPriorityHidden ? 0 : 90);
    } else {
        for (int c = 0; c < int(std::size(kUserColumns)); ++c)
            m_List.InsertColumn(c, CString(kUserColumns[c]), LVCFMT_LEFT, c == 3 ? 160 : 80);
    }
    m_nRowCount = LoadRows(m_strUserName);
    // Rows that hold for every user come when the user has none of their own.
    if (m_bPriority && m_nRowCount == 0)
        m_nRowCount = LoadRows(CString());
    CenterWindow();
    if (m_nRowCount == 0) {
        AfxMessageBox(Msg(5, "Δεν έχετε ορίσει Χρήστη με Εκτυπωτή.."), MB_OK);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // Selecting row 0 lets the OnOK call below, or an immediate Enter, take the first printer.
    m_List.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    if (m_nRowCount == 1 || m_bChooseAtOnce)
        OnOK();
    return TRUE;
}

void CAvailEkt::OnOK()
{
    // GetNextItem gives -1 when nothing is selected, which becomes row 0. Only an empty list then
    // fails the check below, as 0 >= 0, and cancels.
    const int row = std::max(0, m_List.GetNextItem(-1, LVNI_SELECTED));
    if (row >= m_List.GetItemCount()) {
        CADODialog::OnCancel();
        return;
    }
    if (m_bPriority) {
        m_strKppPrn = m_List.GetItemText(row, 3);
        // Text that is not a number gives priority 0. In this mode m_strPath is not set.
        m_nPriority = m_List.GetItemText(row, 4).qt().toInt();
    } else {
        m_strKppPrn = m_List.GetItemText(row, 1);
        m_strPath = m_List.GetItemText(row, 3);
        m_strPath.Trim();
    }
    EndDialog(IDOK);
}

// Takes the new width in wParam and the change per column in lParam. With 500 and 5 the window
// becomes 510 wide and an 80 wide column 85, while columns of width 0 are skipped and so stay
// hidden.
LRESULT CAvailEkt::OnWidthChng(WPARAM wParam, LPARAM lParam)
{
    if (lParam != 0)
        for (int c = 0; c < m_List.GetColumnCount(); ++c)
            if (m_List.GetColumnWidth(c) != 0)
                m_List.SetColumnWidth(c, m_List.GetColumnWidth(c) + int(lParam));
    CRect rect;
    GetWindowRect(&rect);
    SetWindowPos(nullptr, 0, 0, int(wParam) + 10, rect.Height(), SWP_NOMOVE | SWP_NOZORDER);
    return 0;
}

// Leaves the choice to the user when there are several printers and drops the printer code,
// returning only the path.
BOOL tv::print::ChooseAvailablePrinter(_ConnectionPtr rootConnection, CString& printerPath)
{
    CString code;
    return ChooseUserPrinter(rootConnection, FALSE, code, printerPath);
}

BOOL tv::print::ChooseUserPrinter(_ConnectionPtr rootConnection, BOOL automatic, CString& printerCode, CString& port)
{
    CAvailEkt dialog;
    dialog.m_pConnection = rootConnection;
    dialog.m_bChooseAtOnce = automatic ? 1 : 0;
    // On cancel, or when the user has no printers, both output arguments keep the caller's values.
    if (dialog.DoModal() != IDOK)
        return FALSE;
    printerCode = dialog.m_strKppPrn;
    port = dialog.m_strPath;
    return TRUE;
}

const tv::rc::DialogTemplate* PrintersTemplate(unsigned id)
{
    if (const tv::rc::Module* module = tv::rc::ModuleOf(tv::rc::FindModule(QStringLiteral("TVFrameLibPrinters")))) {
        const auto it = module->dialogs.find(tv::rc::Key(id));
        // The pointer refers to the entry in the module's own map, so the caller must not delete
        // it.
        if (it != module->dialogs.end())
            return &it->second;
    }
    return nullptr;
}
