/*
 * Copies the database of one company to another by a backup and a restore on the server, and for a
 * new company adds its row to dbo.ETEREIES. The user walks through the fields one at a time;
 * CheckSource, CheckTarget and CheckDatabase fill the source and target names, the source
 * connection and m_bReplace. OnOK runs these checks again and starts a worker thread, which reads
 * the same members in DoWork. The worker reaches the window through sent messages, and m_bRunning
 * keeps the dialog open until it has ended.
 */
#include "tvframelib/admin/EtaireiaCopy.h"

#include "tvframelib/admin/AdminText.h"
#include "tvframelib/admin/CompaniesResource.h"
#include "tvframelib/backup/BkpCommon.h"
#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/data/SessionServices.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/params/CommonFunctions.h"
#include "tvframelib/params/Param.h"
#include "tvframelib/params/ParamsQuery.h"

#include "platform/mfc/MsgBox.h"
#include "platform/mfc/WinThread.h"
#include "platform/win32/Clock.h"

namespace tv::admin {

namespace {

const QString kAllowedCharacters = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_ ");

} // namespace

// Cuts out the text between "Initial Catalog=" (16 characters) and the next semicolon: "Data
// Source=S;Initial Catalog=AB;User ID=U" gives AB. Without the key, or without a semicolon after
// the name, the result is empty, which the callers report as a company without a database. The key
// is matched with its exact case.
CString CopyDatabaseOf(const CString& connectionString)
{
    const QString text = connectionString.qt();
    const qsizetype start = text.indexOf(QLatin1String("Initial Catalog="));
    if (start < 0)
        return CString();
    const qsizetype from = start + 16;
    const qsizetype end = text.indexOf(u';', from);
    return end < 0 ? CString() : CString(text.mid(from, end - from));
}

CString CopyDatabaseName(const CString& name)
{
    QString text = name.qt();
    if (!text.isEmpty() && text.at(0).isDigit() && text.at(0).unicode() < 128)
        text.replace(text.at(0), u'_');
    // Trailing spaces go before the loop below, which would turn them into underscores: "AB "
    // becomes AB, not AB_.
    while (text.endsWith(u' '))
        text.chop(1);
    // The allowed set holds a space and only capital Latin letters. The space is tested separately
    // so that it still becomes an underscore, and a small letter becomes one too, so callers raise
    // typed text to capitals first. "MY CO.2" becomes MY_CO_2.
    for (QChar& c : text) {
        if (c == u' ' || !kAllowedCharacters.contains(c))
            c = u'_';
    }
    return CString(text);
}

} // namespace tv::admin

namespace {

using tv::admin::TrimmedRight;

constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerMs = 500;
// Sent by the worker to have the user-interface thread start (wParam: step) or roll up (0) the bar.
constexpr UINT WM_COPY_PROGRESS = WM_USER + 0x3A1;
// N and O in Latin and in Greek, capital and small, so that the confirmation can be answered under
// either keyboard layout.
constexpr const char* kConfirmLetters = "NOΝΟnoνο";

UINT CopyThreadProc(LPVOID param)
{
    // The parameter is the dialog itself, not a copy, so the dialog has to outlive the thread.
    // OnCancel refuses to close while m_bRunning is set, and DoWork clears that flag only near its
    // end.
    static_cast<CEtaireiaCopy*>(param)->DoWork();
    return 0;
}

// Opens `connectionString` as a connection of its own; null when it cannot be opened.
_ConnectionPtr OpenOwnConnection(const CString& connectionString)
{
    _ConnectionPtr connection;
    try {
        connection.CreateInstance();
        connection->Open(_bstr_t(connectionString), _bstr_t(""), _bstr_t(""), adOptionUnspecified);
        return connection;
    } catch (const _com_error&) {
        return _ConnectionPtr();
    }
}

} // namespace

IMPLEMENT_DYNAMIC(CEtaireiaCopy, CADODialog)

BEGIN_MESSAGE_MAP(CEtaireiaCopy, CADODialog)
    ON_WM_TIMER()
    ON_MESSAGE(WM_COPY_PROGRESS, OnCopyProgress)
END_MESSAGE_MAP()

CEtaireiaCopy::CEtaireiaCopy(CWnd* parent) : CADODialog(IDD_ETAIREIA_COPY, parent) {}

CEtaireiaCopy::~CEtaireiaCopy() = default;

CString CEtaireiaCopy::CopyMessage(UINT number, const char* defaultText)
{
    // Uses an object of its own for each call, so the worker thread can fetch texts without
    // touching the dialog's m_GenData.
    CGenData texts;
    texts.SetMsgGroup(CString("ETE_COPY"));
    return texts.GetMessageStr(number, CString(defaultText)).strPrompt;
}

void CEtaireiaCopy::DoDataExchange(CDataExchange* dx)
{
    CADODialog::DoDataExchange(dx);
    const struct {
        CWnd* control;
        UINT id;
    } controls[] = {{&m_edApo, IDC_COPY_APO},         {&m_edSe, IDC_COPY_SE},       {&m_edDbSe, IDC_COPY_DB_SE},
                    {&m_edEponSe, IDC_COPY_EPON_SE}, {&m_edXrhshSe, IDC_COPY_XRHSH_SE}, {&m_edOkGo, IDC_COPY_OK_GO},
                    {&m_wndInfo1, IDC_COPY_INFO1},   {&m_wndInfo2, IDC_COPY_INFO2},   {&m_wndProgress, IDC_COPY_PROGRESS}};
    for (const auto& c : controls) {
        // The exchange is called explicitly from OnInitDialog besides the base class's own use of
        // it, so controls already attached are passed over.
        if (!c.control->GetSafeHwnd() && !c.control->SubclassDlgItem(c.id, this))
            dx->Fail();
    }
}

BOOL CEtaireiaCopy::OnInitDialog()
{
    if (!CADODialog::OnInitDialog())
        return FALSE;
    m_nEntityCode = 33;
    CDataExchange exchange(this, FALSE);
    DoDataExchange(&exchange);
    CreateStatusBar(2);
    RepositionsCtrls();
    CenterWindow();
    SetStatusText(tv::admin::GeneralMessage(171, "Αρχικές ρυθμίσεις. Παρακαλώ περιμένετε ..."));
    BeginWaitCursor();
    m_GenData.SetConnectionPtr(m_pConnection);
    m_GenData.m_bShowErrors = TRUE;
    m_GenData.SetMsgGroup(CString("ETE_COPY"));
    SetWindowText(CopyMessage(1, "Αντιγραφή Εταιρείας"));
    // InitFields runs only when both server folders were read. When either step fails, the dialog
    // reports it once with message 172 and closes, so no later code meets an empty company map
    // caused by a failed query.
    const BOOL ready = InitStoEta() && InitFields();
    EndWaitCursor();
    if (!ready) {
        SetStatusText(CString());
        AfxMessageBox(tv::admin::GeneralMessage(172, "172, Σφάλμα κατά την ανάγνωση των παραμέτρων !\nΗ φόρμα θα κλείσει."), MB_OK | MB_ICONSTOP);
        SetStatusText(tv::admin::GeneralMessage(173, "Έξοδος, παρακαλώ περιμένετε . . ."));
        EndDialog(IDCANCEL);
        return FALSE;
    }
    SetStatusText(CString());
    m_edOkGo.m_bEnterNext = FALSE;
    return TRUE;
}

// Reads the two server folders the copy depends on: the backup folder, used by both the backup and
// the restore, and the data folder, used by the restore alone. A return of 0 from GetSTDParam
// counts as success. Errors are kept quiet here because OnInitDialog shows its own message.
BOOL CEtaireiaCopy::InitStoEta()
{
    CGenData parameters;
    parameters.SetConnectionPtr(m_pConnection);
    parameters.m_bShowErrors = FALSE;
    return parameters.GetSTDParam(CString("9INST_BREVANTO"), m_strServerBackupFolder) == 0
           && parameters.GetSTDParam(CString("9INST_DATABASE"), m_strServerDataFolder) == 0;
}

BOOL CEtaireiaCopy::InitFields()
{
    CParam param;
    param.SetConnectionPtr(m_pConnection);
    param.OpenFields(CString("ETE_COPY"));
    param.InitConfirmCtrl(&m_edOkGo, IDC_COPY_OK_GO_LBL, AFX_IDW_STATUS_BAR, this);
    SetControlText(IDC_COPY_OK_GO_LBL, tv::admin::GeneralMessage(1, "Ειναι σωστά τα δοσμένα στοιχεία ;"), TRUE);
    m_edOkGo.SetMask(CString("@!A"));
    m_edOkGo.SetFilter(kConfirmLetters, 0, CString());
    m_edOkGo.SetWindowText(CString());
    const struct {
        CXEdit* edit;
        const char* field;
        UINT label;
    } edits[] = {{&m_edApo, "KODIKOS_APO", IDC_COPY_APO_LBL},
                 {&m_edSe, "KODIKOS_SE", IDC_COPY_SE_LBL},
                 {&m_edEponSe, "EPONYM_SE", IDC_COPY_SE_LBL},
                 {&m_edXrhshSe, "XRHSH_SE", IDC_COPY_SE_LBL},
                 {&m_edDbSe, "DB_SE", 0}};
    for (const auto& e : edits)
        param.InitTextBox(e.edit, CString(e.field), e.label, AFX_IDW_STATUS_BAR, this);
    // IDC_COPY_SE_LBL was given to three text boxes above, so its text is settled here from
    // KODIKOS_SE alone. An empty label leaves the present text. This has to stay before
    // CloseFields, while the field definitions are open.
    for (UINT label : {UINT(IDC_COPY_APO_LBL), UINT(IDC_COPY_SE_LBL)}) {
        const CString text = param.GetFieldInfo(CString(label == IDC_COPY_APO_LBL ? "KODIKOS_APO" : "KODIKOS_SE")).strLabel;
        if (!text.IsEmpty())
            SetControlText(static_cast<int>(label), text, TRUE);
    }
    param.CloseFields();
    // Only the source code can be typed at the start. From here on StepFields moves the enabled
    // state from field to field, so a later field opens only after the earlier ones have passed
    // their checks.
    for (CWnd* edit : {static_cast<CWnd*>(&m_edSe), static_cast<CWnd*>(&m_edDbSe), static_cast<CWnd*>(&m_edEponSe), static_cast<CWnd*>(&m_edXrhshSe),
                       static_cast<CWnd*>(&m_edOkGo)})
        edit->EnableWindow(FALSE);
    m_edApo.EnableWindow(TRUE);
    // The same characters as kAllowedCharacters; change both together, or the field accepts
    // letters that CopyDatabaseName then turns into underscores.
    m_edDbSe.SetFilter("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_ ", 0, CString());
    SetDlgItemText(IDC_COPY_GRP_KODIKOS, CopyMessage(101, "ΚΩΔΙΚΟΣ"));
    SetDlgItemText(IDC_COPY_GRP_EPON, CopyMessage(102, "ΕΠΩΝΥΜΙΑ - ΧΡΗΣΗ"));
    SetDlgItemText(IDC_COPY_GRP_DB, CopyMessage(103, "ΒΑΣΗ ΔΕΔΟΜΕΝΩΝ"));
    m_wndInfo1.SetWindowText(CopyMessage(104, "Με την εργασία αυτή θα αντιγραφούν τα στοιχεία μιας εταιρείας,\nσε κάποια άλλη."));
    m_wndInfo2.SetWindowText(CopyMessage(105, "Απαραίτητη προϋπόθεση να έχουν οριστεί\nοι παράμετροι Backup - Restore για τις εταιρείες."));
    for (CXStatic* info : {&m_wndInfo1, &m_wndInfo2})
        info->SetColors(RGB(255, 255, 255), RGB(255, 0, 255), static_cast<DWORD>(-2));
    m_edApo.SetWindowText(m_strPresetKodikos);
    return LoadEtaireies();
}

BOOL CEtaireiaCopy::LoadEtaireies()
{
    m_mapEtaireies.clear();
    m_GenData.m_bShowErrors = FALSE;
    // Only a failing query gives FALSE. An empty table loads as an empty map, which
    // GetEtaireiaInfo later reports as a reading error.
    if (!m_GenData.ADOOpenRecordset(CString("SELECT Kodikos, Epon, Xrhsh, ConnStr FROM dbo.ETEREIES"), adOpenStatic, adUseClient, adCmdText, TRUE))
        return FALSE;
    for (; !m_GenData.IsRecSetEmpty() && !m_GenData.ADOIsEOF(); m_GenData.ADOMoveNext()) {
        // The key is trimmed on the right and in capitals, the form GetEtaireiaInfo looks up.
        // Codes that differ only in case share one entry, and the row read last wins.
        CString code = TrimmedRight(m_GenData.GetStrField(CString("Kodikos")));
        code.MakeUpper();
        ETE_REC record;
        record.EPON = TrimmedRight(m_GenData.GetStrField(CString("Epon")).Left(50));
        record.XRHSH = TrimmedRight(m_GenData.GetStrField(CString("Xrhsh")).Left(15));
        record.CONNSTR = TrimmedRight(m_GenData.GetStrField(CString("ConnStr")));
        m_mapEtaireies[code.qt()] = record;
    }
    m_GenData.ADOCloseRecordset();
    return TRUE;
}

// The return value and found answer different questions. FALSE means that no lookup was possible,
// because the code or the map is empty; TRUE with found 0 means that the code belongs to no
// company, which CheckTarget takes as a new one. The record is left untouched unless found is 1.
// The code must come without trailing spaces, since the keys have none.
BOOL CEtaireiaCopy::GetEtaireiaInfo(CString code, int& found, ETE_REC& record)
{
    found = 0;
    code.MakeUpper();
    if (code.IsEmpty() || m_mapEtaireies.empty())
        return FALSE;
    const auto it = m_mapEtaireies.find(code.qt());
    if (it != m_mapEtaireies.end()) {
        found = 1;
        record = it->second;
    }
    return TRUE;
}

void CEtaireiaCopy::SetDlgItemEnabledDisabled(CWnd* enable, CWnd* disable)
{
    // The next field is enabled before the current one is disabled, so there is no moment in
    // between when neither can take the focus.
    if (enable)
        enable->EnableWindow(TRUE);
    if (disable)
        disable->EnableWindow(FALSE);
}

void CEtaireiaCopy::EmptyTarget()
{
    // The member is cleared together with the fields, so a refused target leaves no database name
    // behind. The code the user typed stays, ready to be corrected.
    m_strTargetDB.Empty();
    for (CXEdit* edit : {&m_edDbSe, &m_edEponSe, &m_edXrhshSe})
        edit->SetWindowText(CString());
}

BOOL CEtaireiaCopy::CheckSource(CString& error)
{
    int found = 0;
    ETE_REC record;
    const CString code = TrimmedRight(GetEditText(IDC_COPY_APO));
    if (!GetEtaireiaInfo(code, found, record)) {
        error = CopyMessage(152, "Σφάλμα κατά την ανάγνωση στοιχείων !");
        return FALSE;
    }
    // Leaves error empty on purpose of its callers: both show the general "wrong code" message 158
    // when a check fails without a text.
    if (!found || record.CONNSTR.IsEmpty())
        return FALSE;
    m_strSourceDB = tv::admin::CopyDatabaseOf(record.CONNSTR);
    if (m_strSourceDB.IsEmpty()) {
        error = CopyMessage(151, "Η εταιρεία που επιλέξατε για αντιγραφή δεν συσχετίζεται με Βάση Δεδομένων !");
        return FALSE;
    }
    CString upper = code;
    upper.MakeUpper();
    m_edApo.SetWindowText(upper);
    SetDlgItemText(IDC_COPY_APO_DB, m_strSourceDB);
    SetDlgItemText(IDC_COPY_APO_EPON, record.EPON);
    SetDlgItemText(IDC_COPY_APO_XRHSH, record.XRHSH);
    m_strSourceConnection = record.CONNSTR;
    // The search runs on a copy in capitals because the case of the stored key may vary, while the
    // change is made in the original text. For the built-in account, "User ID=TARVO;Initial
    // Catalog=AB" gets a Password entry between the two parts. The worker opens the source with
    // this string, and InsertNewEtaireiaRecord takes the password out again before it stores the
    // new one.
    CString check = record.CONNSTR;
    check.MakeUpper();
    if (check.Find(CString(";USER ID=TARVO")) >= 0)
        m_strSourceConnection.Replace(CString(";Initial Catalog"),
                                      CString(";Password=") + tv::session::BuiltInAccountPassword() + CString(";Initial Catalog"));
    return TRUE;
}

// Sorts the target code into a new company, an existing one to be replaced, or a refusal, and sets
// m_bReplace to match. It compares with m_strSourceDB, so CheckSource has to pass first.
// answeredNo is true only when the user declined the replacement, which tells the caller to show
// no further message.
BOOL CEtaireiaCopy::CheckTarget(CString& error, bool& answeredNo)
{
    answeredNo = false;
    int found = 0;
    ETE_REC record;
    const CString code = TrimmedRight(GetEditText(IDC_COPY_SE));
    CString upper = code;
    upper.MakeUpper();
    BOOL result = FALSE;
    if (!GetEtaireiaInfo(code, found, record)) {
        error = CopyMessage(152, "Σφάλμα κατά την ανάγνωση στοιχείων !");
    } else if (!found) {
        // An unknown code means a new company. Its code, made into a valid name, becomes the
        // proposed database name, which the user can still change in the next field.
        CBkpCommon engine;
        engine.m_pConnection = m_pConnection;
        result = !engine.IfDatabaseExists(upper);
        if (!result)
            error = CopyMessage(164, "Η Βάση Δεδομένων που δώσατε υπάρχει και πιθανώς να συσχετίζεται με εταιρεία !");
        m_edSe.SetWindowText(upper);
        m_strTargetDB = tv::admin::CopyDatabaseName(upper);
        m_edDbSe.SetWindowText(m_strTargetDB);
        m_bReplace = FALSE;
        if (!result)
            m_edDbSe.SetWindowText(CString());
        return result;
    } else if (record.CONNSTR.IsEmpty()) {
        error = CopyMessage(156, "156, Η εταιρεία υπάρχει και δεν συσχετίζεται με ΒΔ");
        EmptyTarget();
    } else if ((m_strTargetDB = tv::admin::CopyDatabaseOf(record.CONNSTR)).IsEmpty()) {
        error = CopyMessage(153, "Η εταιρεία που επιλέξατε να αντικαταστήσετε δεν συσχετίζεται με Βάση Δεδομένων !");
    } else {
        // m_strTargetDB was already set in the condition above, so the tests that follow work with
        // the database of the existing company.
        m_edSe.SetWindowText(upper);
        m_edDbSe.SetWindowText(m_strTargetDB);
        m_edEponSe.SetWindowText(record.EPON);
        m_edXrhshSe.SetWindowText(record.XRHSH);
        if (m_strTargetDB == m_strSourceDB) {
            error = CopyMessage(154, "Η νέα εταιρεία είναι ίδια με αυτή που αντιγράφετε !");
            EmptyTarget();
        } else if (AfxMessageBox(CopyMessage(155, "Η εταιρεία υπάρχει !\nΘέλετε να την αντικαταστήσετε;"), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES) {
            m_bReplace = TRUE;
            // Only the text of the field is adapted. m_strTargetDB keeps the name from the
            // connection string, and that is the database the worker drops and restores.
            m_edDbSe.SetWindowText(tv::admin::CopyDatabaseName(m_strTargetDB));
            return TRUE;
        } else {
            answeredNo = true;
            EmptyTarget();
        }
    }
    // Reached only by the refusals, where result is still FALSE; the new company and the accepted
    // replacement have returned above. Resetting m_bReplace keeps an earlier Yes from applying to
    // another code.
    m_bReplace = FALSE;
    m_edDbSe.SetWindowText(CString());
    return result;
}

BOOL CEtaireiaCopy::CheckDatabase(CString& error)
{
    CString name = GetEditText(IDC_COPY_DB_SE);
    name.MakeUpper();
    name = tv::admin::CopyDatabaseName(name);
    CBkpCommon engine;
    engine.m_pConnection = m_pConnection;
    BOOL result = TRUE;
    if (engine.IfDatabaseExists(name)) {
        error = CopyMessage(157, "Η Βάση Δεδομένων που δώσατε υπάρχει !");
        result = FALSE;
    } else {
        // The member changes only when the name is free, and the field is then rewritten from the
        // member. If AB was proposed and the user types the existing CD, the check fails and the
        // field shows AB again.
        m_strTargetDB = name;
    }
    m_edDbSe.SetWindowText(m_strTargetDB);
    return result;
}

// Moves the enabled state one field on or back: source code, target code, database, name, year,
// confirmation. When a company is replaced, the three fields between target code and confirmation
// are skipped in both directions, since the existing row supplies them.
void CEtaireiaCopy::StepFields(int left, BOOL forward)
{
    CWnd* apo = &m_edApo;
    CWnd* se = &m_edSe;
    CWnd* db = &m_edDbSe;
    CWnd* epon = &m_edEponSe;
    CWnd* xrhsh = &m_edXrhshSe;
    CWnd* ok = &m_edOkGo;
    switch (left) {
    case IDC_COPY_APO:
        if (forward)
            SetDlgItemEnabledDisabled(se, apo);
        break;
    case IDC_COPY_SE:
        if (forward)
            SetDlgItemEnabledDisabled(m_bReplace ? ok : db, se);
        else
            SetDlgItemEnabledDisabled(apo, se);
        break;
    case IDC_COPY_DB_SE:
        SetDlgItemEnabledDisabled(forward ? epon : se, db);
        break;
    case IDC_COPY_EPON_SE:
        SetDlgItemEnabledDisabled(forward ? xrhsh : db, epon);
        break;
    case IDC_COPY_XRHSH_SE:
        SetDlgItemEnabledDisabled(forward ? ok : epon, xrhsh);
        break;
    case IDC_COPY_OK_GO:
        // Nothing follows the confirmation, so going forward leaves the fields as they are; OnOK
        // takes over from there.
        if (!forward)
            SetDlgItemEnabledDisabled(m_bReplace ? se : xrhsh, ok);
        break;
    default:
        break;
    }
}

BOOL CEtaireiaCopy::CtrlLostFocus(CWnd* control, BOOL forward)
{
    if (m_bClosing || !control)
        return TRUE;
    const int id = control->GetDlgCtrlID();
    // Going back runs no checks, so a wrong entry never holds the user in a field. The source code
    // is the first field, and leaving it backwards is refused.
    if (!forward) {
        if (id == IDC_COPY_APO)
            return FALSE;
        StepFields(id, FALSE);
        return TRUE;
    }
    CString error;
    bool answeredNo = false;
    BOOL passed = TRUE;
    switch (id) {
    case IDC_COPY_APO:
        passed = CheckSource(error);
        break;
    case IDC_COPY_SE:
        passed = CheckTarget(error, answeredNo);
        break;
    case IDC_COPY_DB_SE:
        passed = CheckDatabase(error);
        break;
    default:
        break;
    }
    // After a No to the replacement question the user knows why the step stopped, so no message
    // follows. The state of the fields does not change on a failure.
    if (!passed) {
        if (!answeredNo)
            AfxMessageBox(error.IsEmpty() ? CopyMessage(158, "Λάθος κωδικός !") : error, MB_OK | MB_ICONWARNING);
        return FALSE;
    }
    StepFields(id, TRUE);
    return TRUE;
}

void CEtaireiaCopy::OnOK()
{
    if (m_bRunning)
        return;
    CCommonFunctions functions;
    int no = 0;
    // A non-zero no means that the user rejected the entries, and editing starts again at the
    // source code. Otherwise the confirmation is simply not answered yet, and a beep says so.
    if (!functions.CheckSostaStoix(&m_edOkGo, no)) {
        if (no) {
            m_edApo.EnableWindow(TRUE);
            m_edApo.SetFocus();
        } else {
            MessageBeep(MB_OK);
        }
        return;
    }
    CString error;
    bool answeredNo = false;
    // The checks run again in this order because each builds on the one before: CheckTarget needs
    // the source database, and m_bReplace, which it sets, decides whether CheckDatabase runs. For
    // an existing company the replacement question is therefore asked once more.
    const struct {
        CXEdit* edit;
        int id;
    } checks[] = {{&m_edApo, IDC_COPY_APO}, {&m_edSe, IDC_COPY_SE}, {&m_edDbSe, IDC_COPY_DB_SE}};
    for (const auto& c : checks) {
        // The database of a replaced company exists by definition, so CheckDatabase would refuse
        // it.
        if (c.id == IDC_COPY_DB_SE && m_bReplace)
            continue;
        error.Empty();
        const BOOL passed = c.id == IDC_COPY_APO ? CheckSource(error) : c.id == IDC_COPY_SE ? CheckTarget(error, answeredNo) : CheckDatabase(error);
        if (!passed) {
            if (!answeredNo)
                AfxMessageBox(error.IsEmpty() ? CopyMessage(158, "Λάθος κωδικός !") : error, MB_OK | MB_ICONWARNING);
            c.edit->EnableWindow(TRUE);
            c.edit->SetFocus();
            return;
        }
    }
    // Set before the thread starts, because DoWork clears it at its end and a later assignment
    // could undo that. The fields are disabled as well, since the worker reads the company codes,
    // name and year from them when it inserts the row.
    m_bRunning = TRUE;
    for (CXEdit* edit : {&m_edApo, &m_edSe, &m_edDbSe, &m_edEponSe, &m_edXrhshSe, &m_edOkGo})
        edit->EnableWindow(FALSE);
    CWinThread* worker = AfxBeginThread(CopyThreadProc, this);
    if (worker)
        worker->m_pMainWnd = CTVSession::m_pTVMainWnd;
}

void CEtaireiaCopy::OnCancel()
{
    if (m_bRunning)
        return;
    if (m_nTimer)
        KillTimer(kTimerId);
    m_nTimer = 0;
    CADODialog::OnCancel();
}

void CEtaireiaCopy::Status(const CString& text)
{
    CString shown = text;
    // SendMessage returns only after the window has handled the text, so the address of a local
    // string is good here. A posted message would arrive after it is gone.
    SendMessage(WM_SETSTATUSMSG, 0, reinterpret_cast<LPARAM>(&shown));
}

void CEtaireiaCopy::InitProgress(int step)
{
    // The step must be above 0, because OnCopyProgress takes 0 as the order to roll the bar up.
    SendMessage(WM_COPY_PROGRESS, static_cast<WPARAM>(step), 0);
}

void CEtaireiaCopy::RollUpProgress()
{
    SendMessage(WM_COPY_PROGRESS, 0, 0);
}

void CEtaireiaCopy::OnTimer(UINT_PTR id)
{
    if (id == kTimerId && m_wndProgress.GetSafeHwnd()) {
        // The bar shows that work goes on, not how much is done. With step 2 it goes from 0 to 100
        // in 50 ticks of 500 ms, about 25 seconds, and the next tick starts it again at 0.
        const int position = m_wndProgress.GetPos();
        m_wndProgress.SetPos(position >= 100 ? 0 : std::min(100, position + m_nProgressStep));
    }
}

LRESULT CEtaireiaCopy::OnCopyProgress(WPARAM step, LPARAM)
{
    if (step > 0) {
        m_nProgressStep = static_cast<int>(step);
        m_wndProgress.SetRange32(0, 100);
        m_wndProgress.SetPos(0);
        m_nTimer = SetTimer(kTimerId, kTimerMs);
        return 0;
    }
    KillTimer(kTimerId);
    m_nTimer = 0;
    // Runs the bar quickly to its end before clearing it: from 40 with step 2 it visits 41, 43 and
    // so on to 99, 30 stops of 5 ms. The step has to be positive for the loop to end;
    // DoCopyEtaireia starts the bar on both its ways out, before DoWork rolls it up.
    for (int position = m_wndProgress.GetPos() + 1; position < 100; position += m_nProgressStep) {
        m_wndProgress.SetPos(position);
        Sleep(5);
    }
    m_wndProgress.SetPos(0);
    return 0;
}

void CEtaireiaCopy::DoWork()
{
    // A database connection serves one thread: the worker opens the dialog's database again for
    // its own statements (the dialog's connection when that cannot be done).
    m_pWorkConnection = m_pConnection ? OpenOwnConnection(CString(m_pConnection->GetConnectionString())) : _ConnectionPtr();
    if (!m_pWorkConnection)
        m_pWorkConnection = m_pConnection;
    // A backup or restore can outlast the usual limit, so commands get 1800 seconds, half an hour.
    // The old value is kept because the connection may be the dialog's own, which goes on being
    // used afterwards.
    const long timeout = m_pWorkConnection ? m_pWorkConnection->GetCommandTimeout() : 0;
    if (m_pWorkConnection)
        m_pWorkConnection->PutCommandTimeout(1800);
    CString error;
    UINT icon = 0;
    const int result = DoCopyEtaireia(error, icon);
    // A replaced company already has its row in ETEREIES, so only a new one gets an insertion, and
    // only after the restore succeeded.
    if (result == 1 && !m_bReplace && !InsertNewEtaireiaRecord(error))
        icon = 0;
    RollUpProgress();
    if (!error.IsEmpty())
        AfxMessageBox(error, MB_OK | icon);
    // Cleared after the message box, so the dialog cannot close while the worker still shows its
    // result, and before the IDCANCEL below, which OnCancel would otherwise ignore.
    m_bRunning = FALSE;
    if (m_pWorkConnection) {
        m_pWorkConnection->PutCommandTimeout(timeout);
        // Only a connection the worker opened itself is closed. In the fallback case both pointers
        // are the same, and closing it would cut off the dialog.
        if (m_pWorkConnection != m_pConnection) {
            try {
                m_pWorkConnection->Close();
            } catch (const _com_error&) {
                // the copy's result stands
            }
        }
    }
    m_pWorkConnection = nullptr;
    // Closes the dialog by running OnCancel in the window's own thread. It must stay the last
    // statement, since the dialog may be gone once it returns.
    SendMessage(WM_COMMAND, IDCANCEL, 0);
}

int CEtaireiaCopy::DoCopyEtaireia(CString& error, UINT& icon)
{
    error.Empty();
    Status(CopyMessage(121, "Αντιγραφή εταιρείας σε εξέλιξη . . ."));
    CGenData names;
    const CString server = names.GetServerName(CTVSession::m_strRootConnection);
    CBkpCommon engine;
    engine.m_pConnection = m_pWorkConnection;
    int result = 1;
    // Asked again just before the work starts, as a database of that name may have been created
    // since the user's entry was checked.
    if (engine.IfDatabaseExists(m_strTargetDB) && !m_bReplace) {
        error = CopyMessage(159, "Σφάλμα κατά την αντιγραφή των στοιχείων της εταιρείας !\nΗ Βάση Δεδομένων που δώσατε υπάρχει.");
        for (int i = 0; i < 3; ++i)
            Status(CString());
        Status(CopyMessage(125, "Αντιγραφή εταιρείας, Φάση 4/4:  Εισαγωγή εγγραφής νέας εταιρείας."));
        InitProgress(5);
        icon = MB_ICONSTOP;
        return 0;
    }
    // The server-level connection: the source's server reached through the source database,
    // which serves DROP, BACKUP and RESTORE of other databases alike.
    _ConnectionPtr server_connection = OpenOwnConnection(m_strSourceConnection);
    if (!server_connection) {
        error = CopyMessage(166, "Σφάλμα κατά την αντιγραφή των στοιχείων της εταιρείας !");
        // From here result carries the outcome through the phases: once it is not 1, the later
        // phases do no work, though their status texts still appear.
        result = 0;
    } else {
        engine.m_pConnection = server_connection;
    }
    engine.InitMessages(&engine.m_GenData);

    Status(CopyMessage(122, "Αντιγραφή εταιρείας, Φάση 1/4:  Διαγραφή υπάρχουσας Βάσης Δεδομένων."));
    // Only a replacement has something to drop. The step relies on CheckTarget having refused a
    // target whose database equals the source.
    if (result == 1 && m_bReplace && !engine.DropDatabase(m_strTargetDB, error, FALSE)) {
        result = 0;
        if (error.IsEmpty())
            error = CopyMessage(165, "Σφάλμα κατά την αντιγραφή των στοιχείων της εταιρείας !\nΔιαγραφή εταιρείας.");
    }
    Status(CopyMessage(123, "Αντιγραφή εταιρείας, Φάση 2/4:  Backup αρχικής Βάσης Δεδομένων."));
    if (result == 1) {
        InitProgress(2);
        // The backup folder and the source name, used here also as the backup's name, go to
        // RestoreDB in the same form below; change them in both calls.
        if (!engine.BackupDB(m_strSourceDB, m_strServerBackupFolder, m_strSourceDB, error))
            result = 0;
        RollUpProgress();
        if (result == 0 && error.IsEmpty())
            error = CopyMessage(161, "Σφάλμα κατά την αντιγραφή των στοιχείων της εταιρείας !\nΕκτέλεση Backup.");
    }
    Status(CopyMessage(124, "Αντιγραφή εταιρείας, Φάση 3/4:  Δημιουργία νέας Βάσης Δεδομένων."));
    if (result == 1) {
        InitProgress(2);
        result = engine.RestoreDB(server, m_strSourceDB, m_strTargetDB, m_strServerBackupFolder, m_strServerDataFolder, m_strSourceDB, error);
        RollUpProgress();
        if (result != 1 && error.IsEmpty())
            error = CopyMessage(162, "Σφάλμα κατά την αντιγραφή των στοιχείων της εταιρείας !\nΕκτέλεση Restore.");
        // DoWork shows a text whenever error is not empty, so a text left by a successful restore
        // is dropped here.
        if (result == 1)
            error.Empty();
    }
    Status(CopyMessage(125, "Αντιγραφή εταιρείας, Φάση 4/4:  Εισαγωγή εγγραφής νέας εταιρείας."));
    // This bar keeps running after the return, through the insertion of the row, until DoWork
    // rolls it up.
    InitProgress(5);
    try {
        if (server_connection && server_connection->GetState() == adStateOpen)
            server_connection->Close();
    } catch (const _com_error&) {
        // the copy's result stands
    }
    if (result != 1) {
        icon = MB_ICONSTOP;
        if (error.IsEmpty())
            error = CopyMessage(166, "Σφάλμα κατά την αντιγραφή των στοιχείων της εταιρείας !");
        return 0;
    }
    return 1;
}

BOOL CEtaireiaCopy::InsertNewEtaireiaRecord(CString& error)
{
    error.Empty();
    const CString source = TrimmedRight(GetEditText(IDC_COPY_APO));
    const CString target = TrimmedRight(GetEditText(IDC_COPY_SE));
    const CString name = TrimmedRight(GetEditText(IDC_COPY_EPON_SE));
    const CString year = TrimmedRight(GetEditText(IDC_COPY_XRHSH_SE));
    CString connection = m_strSourceConnection;
    // The new company's connection string is the source's with the database name exchanged, so
    // both companies use the same server and account.
    connection.Replace(m_strSourceDB, m_strTargetDB);
    const CString password = tv::session::BuiltInAccountPassword();
    // Removes the password that CheckSource put in for the built-in account, so that it is not
    // written to the table.
    if (!password.IsEmpty())
        connection.Replace(CString(";Password=") + password, CString());
    // The same list serves the INSERT and the SELECT, so each column is copied to itself. A column
    // added here needs no other change; one filled with a new value belongs with the bound ones
    // instead.
    const CString copied = CString(
        "Onoma, OnPatros, Epaggelma, Odos, Arithmos, Poli, TK, AFM, ADT, AFAE, KPP_DOY, KatBIB, Tel, Fax, SyntEpag, Email, URL, "
        "FAR_ARI_MHTR, FAR_ARI_MHTR_TSAY, FAR_ARI_MHTR_TSAY2, FAR_ARI_MHTR_TSAY3, FAR_ARI_MHTR_TSAY4, FAR_ARI_MHTR_TSAY5, FAR_ARI_MHTR_SYN, "
        "FAR_YP_YG, FAR_CODE_YP_YG, FAR_YP_YG_NOM, FAR_CODE_YP_YG_NOM, FAR_IMS_MHTR, FAR_IMS_GEO_XOR");
    const CString sql = CString("INSERT INTO dbo.ETEREIES (Kodikos, Epon, Xrhsh, SyntEpon, ConnStr, ") + copied + CString(") SELECT ?, ?, ?, ?, ?, ")
                        + copied + CString(" FROM dbo.ETEREIES WHERE Kodikos = ?");
    long affected = 0;
    // The values follow the order of the question marks: five for the new row, then the source
    // code for the WHERE. SyntEpon gets the first 25 characters of the name. If no row has the
    // source code, the statement succeeds but inserts nothing, so the count must be exactly 1.
    if (!tv::params::ExecBound(m_pWorkConnection, sql,
                               {_variant_t(target), _variant_t(name), _variant_t(year), _variant_t(name.Left(25)), _variant_t(connection),
                                _variant_t(source)},
                               &affected)
        || affected != 1) {
        error = CopyMessage(163, "Σφάλμα κατά την αντιγραφή των στοιχείων της εταιρείας !\nΕισαγωγή εγγραφής της νέας εταιρείας");
        return FALSE;
    }
    return TRUE;
}
