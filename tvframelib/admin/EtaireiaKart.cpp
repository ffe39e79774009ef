/*
 * Carries one company through opening, saving and deletion. On opening, FillFields builds the
 * query and loads the row into m_GenData, which the pages share instead of opening their own. On
 * saving, UpdateRecord adds an empty row when the company is new, lets the existing pages write
 * their fields into the current row, and only then sends the row to the server and closes the
 * recordset. Deletion asks its questions in DoDelete and leaves the work to a stored procedure
 * called by DeleteRecord. The page pointers may be null, so they are tested before use.
 */
#include "tvframelib/admin/EtaireiaKart.h"

#include "tvframelib/admin/AdminText.h"
#include "tvframelib/admin/CompaniesResource.h"
#include "tvframelib/data/ADOCommand.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/FrameIds.h"
#include "tvframelib/frame/FrameResource.h"
#include "tvframelib/params/ParamsQuery.h"

#include "platform/mfc/MsgBox.h"

namespace {

using tv::admin::TrimmedRight;

constexpr UINT kGeneralPageId = 101;
constexpr UINT kPharmacyPageId = 102;

// The edit as it stores into the row: every CR LF becomes backslash-"n".
CString ToStored(CString text)
{
    // Two characters replace two, so the length does not change: "A", CR, LF, "B" is four
    // characters before and after, and a text that fits the edit's limit still fits once
    // converted. A lone LF stays as it is.
    text.Replace(CString("\r\n"), CString("\\n"));
    return text;
}

CString FromStored(CString text)
{
    text.Replace(CString("\\n"), CString("\r\n"));
    return text;
}

} // namespace

// ---- the card --------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CEtaireiaKart, CTabDlg)

CEtaireiaKart::CEtaireiaKart(CWnd* parent) : CTabDlg(IDD_ETAIREIA_KART, parent, IDC_ETAIREIA_TABS)
{
    NullpDlgs();
    m_pOwnerCard = nullptr;
}

CEtaireiaKart::~CEtaireiaKart() = default;

void CEtaireiaKart::NullpDlgs()
{
    m_pDlgGen = nullptr;
    m_pDlgFarm = nullptr;
}

BOOL CEtaireiaKart::OnInitDialog()
{
    BeginWaitCursor();
    CTabDlg::OnInitDialog();
    m_GenData.SetConnectionPtr(m_pConnection);
    m_GenData.SetMsgGroup(CString("ETEREIES"));
    m_GenData.m_bShowErrors = TRUE;
    SetWindowText(m_GenData.GetMessageStr(118, CString("ΣΤΟΙΧΕΙΑ ΕΤΑΙΡΕΙΩΝ / ΟΙΚΟΝΟΜΙΚΩΝ ΧΡΗΣΕΩΝ < Τροποποίηση >")).strPrompt);
    SetAutoMenu(FALSE);
    CreateStatusBar(2);
    RepositionsCtrls();
    CreateAccelerators(IDR_TV_ACCEL_TABS);
    m_Validate.SetConnectionPtr(m_pConnection);
    m_Validate.OpenFields(CString("ETEREIES"));
    InitControls();
    FillFields();
    InitTabs();
    SelectTab(0);
    EndWaitCursor();
    return TRUE;
}

BOOL CEtaireiaKart::FillFields()
{
    if ((m_nDlgMode & 0x0F) == 0)
        return FALSE;
    // The query is kept in a member because the pages run it again if they find the recordset
    // closed. Without a code it tests for NULL instead of comparing with an empty text. A code
    // such as O'K enters the statement as 'O''K'.
    m_strRecordSource = m_strKodikos.IsEmpty() ? CString("SELECT * FROM dbo.ETEREIES WHERE Kodikos IS NULL")
                                               : CString("SELECT * FROM dbo.ETEREIES WHERE Kodikos = ") + tv::admin::SqlQuoted(m_strKodikos);
    if (m_nDlgMode != TV_MODE_NEW)
        m_GenData.ADOOpenRecordset(m_strRecordSource, adOpenKeyset, adUseClient, adCmdText, TRUE);
    return TRUE;
}

BOOL CEtaireiaKart::InitTabs()
{
    if (m_pDlgGen && InitTabEtaireiaDlg()) {
        const CString user = CTVSession::m_strUserName;
        m_bShowFarm = CTVSession::m_nAppType == 1 || user.CompareNoCase(CString("ADMIN")) == 0 || user.CompareNoCase(CString("SUPER")) == 0;
    }
    if (m_bShowFarm)
        InitTabEteFarm();
    return TRUE;
}

BOOL CEtaireiaKart::InitTabEtaireiaDlg()
{
    auto* page = new CEtaireiaTPGen();
    page->m_strKodikos = m_strKodikos;
    page->m_pKart = this;
    m_pDlgGen = page;
    // The tab label is passed to InitTabDlg as a finished text, so it must be built before the
    // page has a window. m_pKart is set earlier still, because the page's FillFields works through
    // it.
    page->SetTabText();
    if (!InitTabDlg(page, &m_Validate, page->m_strTabText, kGeneralPageId)) {
        m_pDlgGen = nullptr; // the card deleted the page
        return FALSE;
    }
    return TRUE;
}

BOOL CEtaireiaKart::InitTabEteFarm()
{
    auto* page = new CEtaireiaTPFarm();
    page->m_strKodikos = m_strKodikos;
    page->m_pKart = this;
    m_pDlgFarm = page;
    page->SetTabText();
    if (!InitTabDlg(page, &m_Validate, page->m_strTabText, kPharmacyPageId)) {
        m_pDlgFarm = nullptr;
        return FALSE;
    }
    return TRUE;
}

void CEtaireiaKart::SaveTxtEdit(const CString& field, CWnd& control)
{
    CString text;
    control.GetWindowText(text);
    // Changes only the current row of the open recordset; nothing reaches the table until
    // UpdateRecord calls ADOUpdateRecord.
    m_GenData.SetStrField(field, ToStored(text));
}

void CEtaireiaKart::LoadTxtEdit(const CString& field, CWnd& control)
{
    control.SetWindowText(FromStored(m_GenData.GetStrField(field)));
}

void CEtaireiaKart::SaveTxtGetPrm(const CString& field, CWnd& control)
{
    CString text;
    control.GetWindowText(text);
    m_GenData.SetStrField(field, text);
}

void CEtaireiaKart::LoadTxtGetPrm(const CString& field, CWnd& control)
{
    control.SetWindowText(m_GenData.GetStrField(field));
}

BOOL CEtaireiaKart::UpdateRecord()
{
    // A blank code stops the save before a row is added, so a refused new company leaves nothing
    // pending in m_GenData.
    if (m_pDlgGen && TrimmedRight(m_pDlgGen->GetEditText(IDC_GEN_KODIKOS)).IsEmpty())
        return FALSE;
    if (m_nDlgMode == TV_MODE_NEW) {
        // The condition is never true, so the recordset brings the table's columns but no rows,
        // and ADOInsertRecord starts a row for the pages to fill. This must come before the pages'
        // UpdateRecord, which write into the current row.
        m_strRecordSource = CString("SELECT * FROM dbo.ETEREIES WHERE 1 = 0");
        if (!m_GenData.ADOOpenRecordset(m_strRecordSource, adOpenKeyset, adUseClient, adCmdText, TRUE) || !m_GenData.ADOInsertRecord())
            return FALSE;
    }
    if (m_pDlgGen && !m_pDlgGen->UpdateRecord())
        return FALSE;
    if (m_pDlgFarm && !m_pDlgFarm->UpdateRecord())
        return FALSE;
    if (!m_GenData.ADOUpdateRecord())
        return FALSE;
    m_GenData.ADOCloseRecordset();
    return TRUE;
}

BOOL CEtaireiaKart::DoDelete(CString)
{
    CGenData texts;
    texts.SetConnectionPtr(m_pConnection);
    texts.SetMsgGroup(CString("ETEREIES"));
    const struct {
        CString text;
        UINT beep;
        UINT icon;
    } questions[] = {
        {tv::admin::GeneralMessage(3, "Είστε βέβαιος για την διαγραφή;"), MB_ICONQUESTION, MB_ICONWARNING},
        {tv::admin::GeneralMessage(89, "Διπλή Επιβεβαίωση ! Είστε βέβαιος για την διαγραφή;"), MB_ICONHAND, MB_ICONERROR},
        {texts.GetMessageStr(45, CString("45 etereis Τριπλή Επιβ")).strPrompt, MB_ICONHAND, MB_ICONERROR},
    };
    for (const auto& q : questions) {
        MessageBeep(q.beep);
        // No is the default button, so pressing Enter through the boxes deletes nothing. The first
        // answer other than Yes ends the method before DeleteRecord is reached.
        if (AfxMessageBox(q.text, MB_YESNO | q.icon | MB_DEFBUTTON2) != IDYES)
            return TRUE;
    }
    return DeleteRecord();
}

BOOL CEtaireiaKart::DeleteRecord()
{
    UpdateData(TRUE);
    CGenData data;
    data.SetConnectionPtr(m_pConnection);
    CString database;
    // The database name has to be read now, while the row still exists, because the procedure
    // takes it as a parameter. A missing row or an empty connection string leaves the name empty,
    // and the call is still made.
    if (tv::params::OpenBound(data, m_pConnection, CString("SELECT ConnStr FROM dbo.ETEREIES WHERE Kodikos = ?"), {_variant_t(m_strKodikos)})) {
        const CString connection = (!data.IsRecSetEmpty() && !data.ADOIsEOF()) ? data.GetStrField(CString("ConnStr")) : CString();
        data.ADOCloseRecordset();
        if (!connection.IsEmpty())
            database = data.GetDatabaseName(connection);
    }
    if (m_strKodikos.IsEmpty())
        return TRUE;
    CADOCommand command(CString("TV_Del_Etereia"), adCmdStoredProc);
    command.AddParameter(CString("@Kodikos"), adVarChar, adParamInput, 20, m_strKodikos);
    command.AddParameter(CString("@UserName"), adVarChar, adParamInput, 25, CTVSession::m_strUserName);
    command.AddParameter(CString("@DBName"), adVarChar, adParamInput, 128, database);
    if (!data.ADOExecuteCommand(&command))
        return FALSE;
    if (data.IsRecSetEmpty() || data.ADOIsEOF()) {
        data.ADOCloseRecordset();
        return FALSE;
    }
    const CString answer = data.GetStrField(CString("TV_ERR")).Trim();
    data.ADOCloseRecordset();
    if (answer == CString("0"))
        return TRUE;
    const struct {
        const char* code;
        const char* text;
    } failures[] = {{"10", "Cannot insert records in table zETEREIES."},
                    {"20", "Cannot delete records from table ETEREIES."},
                    {"30", "Cannot dettach database."}};
    // An answer outside this list shows no message, but returns FALSE like the listed ones.
    for (const auto& f : failures) {
        if (answer == CString(f.code))
            AfxMessageBox(CString(f.text), MB_OK);
    }
    return FALSE;
}

BOOL CEtaireiaKart::DeleteDataBase()
{
    CString database;
    if (m_pDlgGen) {
        const QString text = m_pDlgGen->GetEditText(IDC_GEN_CONNSTR).qt();
        const qsizetype start = text.indexOf(QLatin1String("Initial Catalog="));
        if (start >= 0) {
            // 16 is the length of "Initial Catalog=". In "Initial Catalog=ACME;" the name runs
            // from 16 up to the semicolon at 20, four characters. Without a closing semicolon the
            // name stays empty.
            const qsizetype from = start + 16;
            const qsizetype end = text.indexOf(u';', from);
            if (end >= 0)
                database = CString(text.mid(from, end - from));
        }
    }
    if (tv::params::CountBound(m_pConnection, CString("SELECT COUNT(*) FROM MASTER.DBO.SYSDATABASES WHERE NAME = ?"), {_variant_t(database)}) != 1)
        return TRUE;
    BeginWaitCursor();
    UpdateWindow();
    CString name = database;
    // The name in DROP DATABASE cannot be a parameter, so it is put in brackets and a closing
    // bracket inside it is doubled: a]b becomes [a]]b].
    name.Replace(CString("]"), CString("]]"));
    CGenData drop;
    drop.SetConnectionPtr(m_pConnection);
    // Errors are silenced here because the method shows its own message when the drop fails, as it
    // does while others are connected to the database.
    drop.m_bShowErrors = FALSE;
    drop.m_nCommandTimeOut = 120;
    const BOOL dropped = drop.ADOExecuteSQL(CString("DROP DATABASE [") + name + CString("]"));
    EndWaitCursor();
    if (!dropped) {
        AfxMessageBox(m_GenData.GetMessageStr(44, CString("Υπάρχουν χρηστες μεσα")).strPrompt, MB_OK);
        return FALSE;
    }
    m_GenData.ADOCloseRecordset();
    return TRUE;
}

BOOL CEtaireiaKart::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == ID_TARVO_OPEN_RC && m_nDlgMode == TV_MODE_VIEW) {
        m_nDlgMode = TV_MODE_MODIFY;
        for (CADODialog* page : {static_cast<CADODialog*>(m_pDlgGen), static_cast<CADODialog*>(m_pDlgFarm)}) {
            if (page && page->GetSafeHwnd())
                page->CWnd::EnableWindow(TRUE);
        }
        return TRUE;
    }
    return CTabDlg::OnCommand(wParam, lParam);
}
