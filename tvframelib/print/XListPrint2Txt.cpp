// The editable list's text report (see XListPrint2Txt.h) and the lists' registration of it.
#include "tvframelib/print/XListPrint2Txt.h"

#include "tvframelib/core/GRDate.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/InitFrame.h"
#include "tvframelib/frame/TVFormView.h"
#include "tvframelib/lists/ADOListCtrl.h"
#include "tvframelib/lists/XListCtrl.h"
#include "tvframelib/print/TextPrnManager.h"

#include "platform/mfc/DocView.h"
#include "platform/mfc/WinThread.h"

#include <array>

IMPLEMENT_DYNAMIC(CXListPrint2Txt, CPrint2Txt)

namespace {

constexpr int kCaptionBuffer = 260;
constexpr int kCellBuffer = 512;
constexpr int kMaxPlainWidth = 35;
constexpr int kWidePage = 80;

// The engine's line kinds (the Excel writer's row kinds).
constexpr int kLineTitle = 0;
constexpr int kLineColumnTitles = 1;
constexpr int kLineBody = 3;
constexpr int kLineRule = 4;

// The picture a number column prints with: its picture, else its mask, which then becomes the
// column's picture too. Empty when it has neither.
CString NumberPicture(CColumn& columns, int column)
{
    CString picture = columns.GetColPicture(column);
    if (!picture.IsEmpty())
        return picture;
    picture = columns.GetColMask(column);
    if (!picture.IsEmpty())
        columns.SetColPicture(picture, column);
    return picture;
}

// The Excel writer's value type of a list column. The writer fills number cells (adDouble) and
// text cells (adVarChar) only and leaves a cell of any other type empty, so every ADO number
// type becomes a number and every other type a text, as the cell is printed.
short XLSValueType(int adoType)
{
    return CADOListCtrl::IsNumberFieldType(adoType) ? adDouble : adVarChar;
}

CString Aligned(const CString& text, int width, int align)
{
    switch (align) {
    case 2: return CStringEx::PadR(text, width);
    case 1: return CStringEx::PadC(text, width);
    default: return CStringEx::PadL(text, width);
    }
}

} // namespace

CXListPrint2Txt::CXListPrint2Txt()
{
    m_bExcel = TRUE;
}

CXListPrint2Txt::~CXListPrint2Txt()
{
    m_arrWidths.clear();
    m_FldCustLP = CFldCustLP();
}

// ---- run ------------------------------------------------------------------------------------------------

BOOL CXListPrint2Txt::Print()
{
    m_bPrintRepHeader = FALSE;
    m_nPageFooterLines = 0;
    m_nRepFooterLines = 0;
    // The connection belongs to the GUI thread: the query is opened (and closed) there, into a
    // client cursor that holds every row, so the record loop of a preview's worker never
    // touches the connection.
    BOOL opened = FALSE;
    BOOL empty = TRUE;
    tv::RunOnGuiThread([&] {
        m_GenData.SetConnectionPtr(m_pConnection);
        return LRESULT(0);
    });
    PrepareLayout();
    tv::RunOnGuiThread([&] {
        CString upper = m_strSQL;
        upper.MakeUpper();
        opened = upper.Find("SELECT") >= 0 ? m_GenData.ADOOpenRecordset(m_strSQL, adOpenKeyset, adUseClient, adCmdText, TRUE)
                                           : m_GenData.ADOOpenRecordset(m_strSQL, adOpenStatic, adUseClient, adCmdStoredProc, TRUE);
        if (opened)
            empty = m_GenData.IsRecSetEmpty();
        if (opened && empty)
            m_GenData.ADOCloseRecordset();
        return LRESULT(0);
    });
    if (!opened) {
        if (m_bWriteEmptyPage)
            WriteEmptyPage();
        return FALSE;
    }
    // Nothing to print: the empty page when the output wants one, else no output at all.
    if (empty)
        return m_bWriteEmptyPage ? WriteEmptyPage() : FALSE;
    const BOOL done = Execute(m_GenData.GetRecordsetPtr());
    tv::RunOnGuiThread([this] {
        m_GenData.ADOCloseRecordset();
        return LRESULT(0);
    });
    return done;
}

// ---- layout ---------------------------------------------------------------------------------------------

void CXListPrint2Txt::PrepareLayout()
{
    m_strSetup.Empty();
    m_strReset.Empty();
    m_arrWidths.clear();
    m_strRule.Empty();
    m_strColTitles.Empty();
    if (m_pListCtrl)
        tv::RunOnGuiThread([this] {
            LayoutColumns();
            return LRESULT(0);
        });
    m_strRuleBelow = m_strRule;
    m_nLineWidth = m_strRule.GetLength();
    m_strSetup = m_PrtSetup.GetSetup();
    if (m_nLineWidth > kWidePage) {
        m_strSetup += m_PrtSetup.GetCompressed(TRUE);
        m_strReset = m_PrtSetup.GetCompressed(FALSE);
    }
    m_strReset += m_PrtSetup.GetReset();
    m_nPageHeadLines = m_strTitle.IsEmpty() ? 3 : 4;
}

void CXListPrint2Txt::LayoutColumns()
{
    CXListCtrl& list = *m_pListCtrl;
    CString title = CPrint2Txt::m_strTitle;
    if (!m_bOnHeap) {
        title.Empty();
        if (CWnd* parent = list.GetParent())
            parent->GetWindowText(title);
    }
    if (!title.IsEmpty())
        m_strTitle = title;

    const int count = list.GetColumnCount();
    m_arrWidths.assign(static_cast<size_t>(std::max(count, 0)), 0);
    bool first = true;
    for (int i = 0; i < count; ++i) {
        const int c = list.GetOriginColumn(i);
        const int limit = list.m_Columns.GetColLimitText(c);
        const CString field = list.m_Columns.GetColField(c);
        std::array<TCHAR, kCaptionBuffer> caption{};
        LVCOLUMN info{};
        info.mask = LVCF_TEXT;
        info.pszText = caption.data();
        info.cchTextMax = kCaptionBuffer;
        list.GetColumn(c, &info);
        caption.back() = 0;
        CString heading(caption.data());
        heading.Replace(CString("\n"), CString(" "));

        int width = heading.GetLength();
        if (list.CListCtrl::GetColumnWidth(c) < 1)
            width = 0;
        else {
            width = std::max(heading.GetLength(), limit);
            if (!m_bXLSOutput)
                width = std::min(width, kMaxPlainWidth);
        }
        CFldCustLP::FldLP custom;
        if (m_FldCustLP.GetCount() > 0 && m_FldCustLP.FindFld(field, custom))
            width = custom.nLength;
        m_arrWidths[static_cast<size_t>(i)] = static_cast<UINT>(std::max(width, 0));
        if (width < 1)
            continue;

        const CString rule = CStringEx::Replicate(CString("-"), width);
        const CString centred = CStringEx::PadC(heading, width);
        if (first) {
            m_strRule = rule;
            m_strColTitles = centred;
            first = false;
        } else {
            m_strRule += AddColumn(rule, 1, CString(" "));
            m_strColTitles += AddColumn(centred, 1, CString(" "));
        }
        if (m_bXLSOutput) {
            CString format = list.m_Columns.GetColPicture(c);
            if (format.IsEmpty())
                format = list.m_Columns.GetColMask(c);
            AddXLSColumn(width, static_cast<UINT>(list.m_Columns.GetColAlign(c)), XLSValueType(list.m_Columns.GetColFldType(c)),
                         XLSNumberFormat(CStringEx::RTrim(format)));
        }
    }
}

// ---- page header and lines --------------------------------------------------------------------------------

BOOL CXListPrint2Txt::WriteReportLine(const CString& text, int lineKind)
{
    m_nXLSLineType = lineKind;
    return WriteLine(text, CString(), 1, CString(), 1, 1);
}

BOOL CXListPrint2Txt::PrintPageHeader()
{
    if (!CPrint2Txt::PrintPageHeader())
        return FALSE;
    if (!m_strTitle.IsEmpty() && !WriteReportLine(CStringEx::PadC(m_strTitle, m_nLineWidth), kLineTitle))
        return FALSE;
    if (m_bXLSOutput && !WriteReportLine(CString(), kLineBody))
        return FALSE;
    if (!WriteReportLine(m_strRule, kLineRule) || !WriteReportLine(m_strColTitles, kLineColumnTitles) ||
        !WriteReportLine(m_strRuleBelow, kLineRule))
        return FALSE;
    m_nXLSLineType = kLineBody;
    return TRUE;
}

BOOL CXListPrint2Txt::PrintLine(int pass)
{
    if (pass != 0)
        return TRUE;
    if (m_bStop)
        return FALSE;
    CString line;
    if (m_pListCtrl)
        tv::RunOnGuiThread([this, &line] {
            line = BuildLine();
            return LRESULT(0);
        });
    return WriteLine(line, CString(), 1, CString(), 1, 1);
}

CString CXListPrint2Txt::BuildLine()
{
    CXListCtrl& list = *m_pListCtrl;
    const _RecordsetPtr own = list.m_GenData.GetRecordsetPtr();
    const bool open = own && own->GetState() == adStateOpen;
    auto move = [&](bool toFirst) {
        if (!open)
            return;
        try {
            toFirst ? own->MoveFirst() : own->MoveLast();
        } catch (const _com_error&) {
            // an empty recordset has no first or last record
        }
    };
    move(true);
    list.m_pRecordset = m_pRecordset;
    CString line;
    bool first = true;
    const int count = std::min(list.GetColumnCount(), static_cast<int>(m_arrWidths.size()));
    for (int i = 0; i < count; ++i) {
        const int width = static_cast<int>(m_arrWidths[static_cast<size_t>(i)]);
        if (width <= 0)
            continue;
        const int c = list.GetOriginColumn(i);
        const CString cell = Aligned(CellText(c), width, list.m_Columns.GetColAlign(c));
        line += first ? cell : AddColumn(cell, 1, CString(" "));
        first = false;
    }
    move(false);
    list.m_pRecordset = own;
    return line;
}

CString CXListPrint2Txt::CellText(int c)
{
    CXListCtrl& list = *m_pListCtrl;
    const CString field = list.m_Columns.GetColField(c);
    int type = list.m_Columns.GetColFldType(c);
    _variant_t value = _variant_t::Null();
    if (m_pRecordset && m_GenData.IsFieldExist(field)) {
        try {
            FieldPtr item = m_pRecordset->GetFields()->GetItem(_variant_t(field));
            type = item->GetType();
            value = item->GetValue();
        } catch (const _com_error&) {
            value = _variant_t::Null();
        }
    }
    const bool null = value.IsNullOrEmpty();
    CString text;
    if (!null) {
        try {
            text = CString(static_cast<_bstr_t>(value).qt());
        } catch (const _com_error&) {
            text.Empty();
        }
    }

    std::array<TCHAR, kCellBuffer> buffer{};
    auto fill = [&buffer](const CString& from) {
        const QString cut = from.qt().left(kCellBuffer - 1);
        std::copy(cut.utf16(), cut.utf16() + cut.size(), reinterpret_cast<ushort*>(buffer.data()));
        buffer[static_cast<size_t>(cut.size())] = 0;
    };
    fill(text);
    LVITEM item{};
    item.mask = LVIF_TEXT;
    item.iItem = 0;
    item.iSubItem = c;
    item.pszText = buffer.data();
    item.cchTextMax = kCellBuffer;
    CString fieldName = field;
    CWnd* parent = list.GetParent();
    if (parent && parent->SendMessage(WM_ADOLIST_CELLTEXT, reinterpret_cast<WPARAM>(&fieldName), reinterpret_cast<LPARAM>(&item))) {
        buffer.back() = 0;
        return CString(buffer.data());
    }

    const bool date = CADOListCtrl::IsDateFieldType(type);
    if (null) {
        text.Empty();
        if (CADOListCtrl::IsNumberType(type)) {
            const CString picture = NumberPicture(list.m_Columns, c);
            if (!picture.IsEmpty())
                text = CStringEx::Transform(0, picture, 0, 1).Trim();
        } else if (date) {
            text = CGRDate().AnsiToDate(CString());
        }
    } else {
        text = list.FormatValues(c, text);
        if (CADOListCtrl::IsNumberType(type)) {
            const CString picture = NumberPicture(list.m_Columns, c);
            if (!picture.IsEmpty())
                text = CADOListCtrl::PictureText(value, text, picture);
        } else if (date) {
            text = CGRDate().AnsiToDate(m_GenData.GetDateAnsiField(field));
        }
    }
    fill(text);
    return CString(buffer.data());
}

// ---- the list's print command ---------------------------------------------------------------------------

namespace {

// The lists' text report: a CXListPrint2Txt through the session's print manager, with the
// preview of the frame's view when the list sits in a library frame.
class ListReport : public IXListReport {
public:
    int Print(CXListCtrl& list, const CString& sql) override
    {
        auto prepare = [&](CXListPrint2Txt& report) {
            report.m_pConnection = list.m_pConnection;
            report.m_pListCtrl = &list;
            report.m_strSQL = sql;
            report.m_FldCustLP = list.m_FldCustLP;
        };

        CFrameWnd* frame = nullptr;
        for (CWnd* up = list.GetParent(); up && !frame; up = up->GetParent())
            frame = dynamic_cast<CFrameWnd*>(up);
        if (CTVSession::m_pTVMainWnd && dynamic_cast<CInitFrame*>(frame)) {
            auto* report = new CXListPrint2Txt;
            prepare(*report);
            report->m_bOnHeap = TRUE;
            CView* view = frame->GetActiveView();
            if (auto* form = dynamic_cast<CTVFormView*>(view))
                form->GetWindowTextA(report->CPrint2Txt::m_strTitle);
            else if (view)
                view->GetWindowText(report->CPrint2Txt::m_strTitle);
            return CTVSession::m_TextPrnManager.PrintOut(report, 0, TRUE, view, TRUE, ID_PRINTOUT_PREVIEW, FALSE, FALSE, CString(),
                                                         CString());
        }
        CXListPrint2Txt report;
        prepare(report);
        return CTVSession::m_TextPrnManager.PrintOut(&report, 0, TRUE, nullptr, TRUE, ID_PRINTOUT_PREVIEW, FALSE, FALSE, CString(),
                                                     CString());
    }
};

} // namespace

void InstallListReport()
{
    static ListReport report;
    CXListCtrl::SetReport(&report);
}

namespace {
// The library prints lists as soon as it is loaded.
const bool kListReportInstalled = (InstallListReport(), true);
} // namespace
