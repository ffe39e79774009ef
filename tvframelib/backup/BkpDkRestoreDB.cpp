// The restore dialog: source from the company parameters or a new medium, restore over the
// connected database or into a new one, the check of the new name, and the run on a worker.
#include "tvframelib/backup/BkpDialogs.h"

#include "platform/mfc/Controls.h"
#include "platform/mfc/FileDialog.h"
#include "platform/mfc/MsgBox.h"
#include "platform/win32/FileSystem.h"
#include "tvframelib/backup/BackupResource.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/params/Param.h"

#include <utility>

namespace {

constexpr COLORREF kLabelText = RGB(255, 255, 128);
constexpr COLORREF kLabelBack = RGB(0, 112, 112);

} // namespace

// The base run dialog receives the form, the message group and the parent. The two ids set in the
// body belong to controls of this form.
CBkpDkRestoreDB::CBkpDkRestoreDB(CWnd* parent) : CBkpRunDialog(IDD_BKP_RESTORE, "BACKUPR", parent)
{
    m_nProgressId = IDC_RES_PROGRESS;
    m_nAnimateId = IDC_RES_ANIMATE;
}

BOOL CBkpDkRestoreDB::InitMessages()
{
    // Without the message group the set-up stops here, before the title is set and the parameters
    // are named.
    if (!m_GenData.LoadMsgs(CString(), m_strGroup))
        return FALSE;
    SetWindowText(Text(1, "1"));
    // The three parameters that FillFields reads, 9RES_DRV, 9RES_DIR and 9BKP_RES_LOG_FILE, are in
    // this list. A parameter added there has to be named here too.
    m_GenData.InitSTDParams(CString("9BKP_COMPL_DRV,9BKP_COMPL_DIR,9BKP_SLICE_DRV,9BKP_SLICE_DIR,9BKP_SLICE_SZ,9BKP_FILE_HISTORY,"
                                    "9BKP_RES_LOG_FILE,9BKP_AUTO_DAYS,9BKP_AUTO_TIME,9RES_DRV,9RES_DIR,9RES_NEWDB_DIR"),
                            CString());
    return TRUE;
}

// Binds the five input controls to their windows and field descriptions, then puts the form in its
// starting state. Each failure path closes the dictionary fields before returning FALSE, including
// the one where opening them failed.
BOOL CBkpDkRestoreDB::InitControls(CParam* param)
{
    if (!param->OpenFields(m_strGroup)) {
        param->CloseFields();
        return FALSE;
    }
    for (const auto& [window, id] : {std::pair<CWnd*, int>{&m_cbxNewDrive, IDC_BKP_NEWDRV}, {&m_edNewPath, IDC_BKP_NEWPATH},
                                     {&m_cbxNewDbSel, IDC_RES_NEWDBSEL}, {&m_edNewDbName, IDC_RES_NEWDBNAME},
                                     {&m_edNewDbPath, IDC_RES_NEWDBPATH}}) {
        // A control that already has a window is left attached and not subclassed a second time.
        if (!window->GetSafeHwnd() && !window->SubclassDlgItem(static_cast<UINT>(id), this)) {
            param->CloseFields();
            return FALSE;
        }
    }
    param->InitComboBox(&m_cbxNewDrive, CString("BKPDRV"), 0, AFX_IDW_STATUS_BAR, 0);
    param->InitTextBox(&m_edNewPath, CString("BKPPATH"), 0, AFX_IDW_STATUS_BAR, nullptr);
    param->InitComboBox(&m_cbxNewDbSel, CString("NEWDBSEL"), IDC_RES_LBL_NEWDBSEL, AFX_IDW_STATUS_BAR, 0);
    param->InitTextBox(&m_edNewDbName, CString("NEWDBNM"), 0, AFX_IDW_STATUS_BAR, nullptr);
    param->InitTextBox(&m_edNewDbPath, CString("NEWDBPATH"), 0, AFX_IDW_STATUS_BAR, nullptr);
    // A field the dictionary does not describe keeps the label of the form.
    const CString prompt = param->GetFieldInfo(CString("NEWDBSEL")).strPrompt;
    if (!prompt.IsEmpty())
        SetControlText(IDC_RES_LBL_NEWDBSEL, prompt, TRUE);
    param->CloseFields();

    const struct {
        int id;
        UINT number;
        const char* text;
    } texts[] = {
        {IDC_BKP_GRP_SOURCE, 102, "102, ΠΡΟΕΛΕΥΣΗ"},
        {IDC_BKP_GRP_TARGET, 103, "103, ΠΡΟΟΡΙΣΜΟΣ"},
        {IDC_RES_GRP_DRIVE1, 104, "104, Οδηγός"},
        {IDC_RES_GRP_DRIVE2, 104, "104, Οδηγός"},
        {IDC_RES_GRP_PATH1, 105, "105, Διαδρομή"},
        {IDC_RES_GRP_PATH2, 105, "105, Διαδρομή"},
        {IDC_RES_GRP_DATABASE, 106, "106, Βάση Δεδομένων"},
        {IDC_RES_GRP_COMPANY, 107, "107, Όνομα Εταιρείας"},
        {IDC_RES_GRP_FILES, 108, "108, Διαδρομή Αρχείων Εταιρείας"},
        {IDC_BKP_LBL_ORIGSIZE, 109, "109, Αρχικό Μέγεθος :"},
        {IDC_BKP_LBL_ZIPSIZE, 110, "110, Συμπιεσμένο Αρχείο :"},
        {IDC_BKP_LBL_DISKNO, 111, "111, Αριθμ. Δισκεττών :"},
        {IDC_RES_INITSEL, 112, "112, Αρχικές Επιλογές"},
        {IDC_RES_NEWSEL, 113, "113, Νέο Μέσο Αποθήκευσης"},
    };
    for (const auto& t : texts)
        SetDlgItemText(t.id, Text(t.number, t.text));

    // The list has to be filled before its first item can be selected. Selecting by code sends no
    // change notification, so the handler is called by hand.
    m_cbxNewDrive.OnInit(0, CXCBPreset::cbtDrives);
    m_cbxNewDrive.SetCurSel(0);
    OnSelchangeCbxNewdrv();
    m_cbxNewDbSel.OnInit(0, CXCBPreset::cbtNoYes);

    SetDlgItemInvisible(IDC_BKP_VIEWLOG);
    SetDlgItemInvisible(IDC_BKP_CLEARLOG);
    SetDlgItemInvisible(IDC_RES_PROGRESS);
    for (int id : {IDC_BKP_DRV, IDC_BKP_PATH, IDC_BKP_DBNAME, IDC_BKP_SERVER})
        ColourLabel(id, kLabelText, kLabelBack);
    // The drive handler called above has written the first drive into the source label and set the
    // Enter flags for a new medium. This call puts the initial choices back, so it has to come
    // after it.
    OnRbInitsel();
    return TRUE;
}

BOOL CBkpDkRestoreDB::FillFields(CString& error)
{
    error.Empty();
    SetDlgItemText(IDC_BKP_SERVER, m_GenData.GetServerName());
    SetDlgItemText(IDC_BKP_DBNAME, m_GenData.GetDatabaseName());
    // A nonzero result means the parameter could not be read. The filling ends there and the later
    // labels and members keep what they had.
    if (m_GenData.GetFromSTDParam("9RES_DRV", m_strRestoreDrive) != 0)
        return FALSE;
    SetDlgItemText(IDC_BKP_DRV, m_strRestoreDrive);
    if (m_GenData.GetFromSTDParam("9RES_DIR", m_strRestoreDir) != 0)
        return FALSE;
    SetDlgItemText(IDC_BKP_PATH, m_strRestoreDir);
    m_strServerPath = CTVSession::m_strBkpBkpPath;
    m_strDataPath = CTVSession::m_strBkpDataPath;
    CString log;
    if (m_GenData.GetFromSTDParam("9BKP_RES_LOG_FILE", log) != 0)
        return FALSE;
    // The name is cut at its first dot, so "BKP.TXT" gives "BKP" and "A.B.TXT" gives "A".
    // CBkpCommon::LogFilePath adds its own extension to a name without a dot.
    const int dot = log.Find(u'.');
    m_strLogFile = dot >= 0 ? log.Left(dot) : log;
    // The labels are written again now that the stored drive and folder are known. When a new
    // medium is chosen they are left alone.
    if (m_bInitialChoices)
        OnRbInitsel();
    return TRUE;
}

CString CBkpDkRestoreDB::ReadyText()
{
    // With the flag off, Enter in this field confirms the form and does not move on to the next
    // field.
    m_edNewPath.m_bEnterNext = FALSE;
    return Text(21, "Για την αποδοχή των παραμέτρων και έναρξη του RESTORE πατήστε [Enter]");
}

// ---- choices ----

void CBkpDkRestoreDB::OnRbInitsel()
{
    // The flag has to be set before OnSelchangeCbxNewdbsel runs below, because that method changes
    // the Enter flags only while the initial choices are active.
    m_bInitialChoices = TRUE;
    CheckDlgButton(IDC_RES_INITSEL, BST_CHECKED);
    CheckDlgButton(IDC_RES_NEWSEL, BST_UNCHECKED);
    SetDlgItemText(IDC_BKP_DRV, m_strRestoreDrive);
    SetDlgItemText(IDC_BKP_PATH, m_strRestoreDir);
    SetDlgItemInvisible(IDC_BKP_NEWDRV);
    SetDlgItemInvisible(IDC_BKP_NEWPATH);
    OnSelchangeCbxNewdbsel();
    m_cbxNewDbSel.SetFocus();
}

void CBkpDkRestoreDB::OnRbNewsel()
{
    // While this flag is FALSE, OnSelchangeCbxNewdbsel leaves the Enter flags alone. The drive
    // handler then decides them, together with whether the folder field is enabled.
    m_bInitialChoices = FALSE;
    CheckDlgButton(IDC_RES_INITSEL, BST_UNCHECKED);
    CheckDlgButton(IDC_RES_NEWSEL, BST_CHECKED);
    SetDlgItemText(IDC_BKP_DRV, CString());
    SetDlgItemText(IDC_BKP_PATH, CString());
    SetDlgItemVisible(IDC_BKP_NEWDRV);
    SetDlgItemVisible(IDC_BKP_NEWPATH);
    m_cbxNewDrive.SetCurSel(0);
    OnSelchangeCbxNewdrv();
    m_edNewPath.SetWindowText(CString());
    CString drive;
    if (m_cbxNewDrive.GetCurSel() >= 0)
        m_cbxNewDrive.GetLBText(m_cbxNewDrive.GetCurSel(), drive);
    SetDlgItemText(IDC_BKP_DRV, drive);
    OnSelchangeCbxNewdbsel();
    OnSelchangeCbxNewdrv();
    m_cbxNewDrive.SetFocus();
}

// Item 0, or no selection at all, means a restore over the connected database, and a later item
// means a new one. CheckRestoreParameters and StartRestore make the same test, so the order of the
// list items matters to all three.
void CBkpDkRestoreDB::OnSelchangeCbxNewdbsel()
{
    const BOOL wanted = m_cbxNewDbSel.GetCurSel() > 0;
    if (m_bInitialChoices) {
        m_edNewDbName.m_bEnterNext = TRUE;
        m_edNewPath.m_bEnterNext = TRUE;
        // When a new database is wanted, its path is the last field to fill and Enter there
        // confirms. Otherwise Enter moves on from all three fields.
        m_edNewDbPath.m_bEnterNext = !wanted;
    }
    if (wanted) {
        SetDlgItemEnabled(IDC_RES_NEWDBNAME);
        SetDlgItemEnabled(IDC_RES_NEWDBPATH);
        // The suggested name replaces whatever was typed. Both source buttons call this method, so
        // changing the source resets the name as well.
        m_edNewDbName.SetWindowText(CString("NEW_DB_NAME"));
    } else {
        m_edNewDbName.SetWindowText(CString());
        SetDlgItemDisabled(IDC_RES_NEWDBNAME);
        SetDlgItemDisabled(IDC_RES_NEWDBPATH);
    }
    // The path is filled in both cases, even when its field is disabled, because StartRestore
    // reads it without looking at the choice.
    m_edNewDbPath.SetWindowText(m_strDataPath);
}

void CBkpDkRestoreDB::OnSelchangeCbxNewdrv()
{
    const int item = m_cbxNewDrive.GetCurSel();
    if (item < 0)
        return;
    CString drive;
    m_cbxNewDrive.GetLBText(item, drive);
    CBkpCommon engine;
    const int type = engine.GetDriveTypeA(drive);
    // Removable and CD drives take no folder, so the field is emptied, disabled and passed over by
    // Enter. For other drive types the folder can be typed and Enter in it confirms.
    if (type == DRIVE_REMOVABLE || type == DRIVE_CDROM) {
        m_edNewPath.SetWindowText(CString());
        SetDlgItemDisabled(IDC_BKP_NEWPATH);
        m_edNewPath.m_bEnterNext = TRUE;
    } else {
        SetDlgItemEnabled(IDC_BKP_NEWPATH);
        m_edNewPath.m_bEnterNext = FALSE;
    }
    m_edNewDbPath.m_bEnterNext = TRUE;
    m_edNewDbName.m_bEnterNext = TRUE;
    SetDlgItemText(IDC_BKP_DRV, drive);
}

BOOL CBkpDkRestoreDB::CheckRestoreParameters()
{
    // A restore over the connected database has no new name to check, so it passes at once.
    if (m_cbxNewDbSel.GetCurSel() <= 0)
        return TRUE;
    CString name;
    m_edNewDbName.GetWindowText(name);
    // A new database needs a name a database may have: an emptied or odd name is refused
    // here, never taken for a restore over the connected database.
    if (!CBkpCommon::CheckDatabaseName(name)) {
        MessageBeep(MB_ICONERROR);
        // Message 391 is in the BACKUP group and not in the group of this dialog, so a separate
        // message object is used and the dialog's own stays on its group.
        CGenData texts;
        texts.SetMsgGroup(CString("BACKUP"));
        AfxMessageBox(texts.GetMessageStr(391, CString("391, Σφάλμα στις παραμέτρους κλήσης του Restore !\nΕλέγξτε τις παραμέτρους Backup - Restore."))
                          .strPrompt,
                      MB_ICONERROR);
        m_edNewDbName.SetFocus();
        return FALSE;
    }
    CBkpCommon engine;
    // The engine asks for existing databases over the connection of the dialog, so it has to be
    // set before the question.
    engine.m_pConnection = m_pConnection;
    if (!engine.IfDatabaseExists(name))
        return TRUE;
    MessageBeep(MB_ICONERROR);
    AfxMessageBox(Text(152, "Το όνομα που δώσατε αντιστοιχεί σε υπάρχουσα Βάση Δεδομένων !"), MB_ICONERROR);
    return FALSE;
}

// ---- the run ----

void CBkpDkRestoreDB::OnOK()
{
    // The tests run from left to right, so the message boxes of the parameter check appear only
    // when the form is ready and idle. A second OK during a run ends here.
    if (m_bRunning || !m_bReady || !CheckRestoreParameters())
        return;
    if (AfxMessageBox(Text(101, "101, Είστε βέβαιος/α για την έναρξη του RESTORE ;"), MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    // The flag and the disabled fields come before the worker starts. StartRestore reads these
    // fields later, so the values that were checked have to stay as they are.
    m_bRunning = TRUE;
    for (int id : {IDC_BKP_NEWDRV, IDC_RES_NEWDBSEL, IDC_RES_NEWDBNAME, IDC_RES_NEWDBPATH, IDC_BKP_NEWPATH})
        SetDlgItemDisabled(id);
    StartWorker();
}

void CBkpDkRestoreDB::StartRun()
{
    StartRestore();
}

void CBkpDkRestoreDB::StartRestore()
{
    const CString connection = m_strConnection;
    CBkpCommon engine;
    // The lambda fills the engine by reference and RunEngine uses it right after, so this relies
    // on OnGui returning only when the lambda has finished.
    OnGui([this, &engine] {
        // For a new medium the typed folder goes to the label before PrepareRun. With the initial
        // choices the label already holds the stored folder.
        if (!m_bInitialChoices) {
            CString folder;
            m_edNewPath.GetWindowText(folder);
            SetDlgItemText(IDC_BKP_PATH, folder);
        }
        BKP_PARAMS_REC& p = engine.m_Params;
        PrepareRun(p, m_strServerPath);
        p.bBackup = 0;
        // The name is taken over only when a new database is chosen. BuildLogLines reads an empty
        // name as a restore over the connected database.
        if (m_cbxNewDbSel.GetCurSel() > 0)
            m_edNewDbName.GetWindowText(p.strNewDatabase);
        m_edNewDbPath.GetWindowText(p.strNewDatabasePath);
    });
    RunEngine(engine, FALSE, connection);
}

// Shows the file dialog through OnGui and waits for the answer. When the user cancels, chosen
// keeps its old value and FALSE is returned.
BOOL CBkpDkRestoreDB::ChooseRestoreFile(const CString& initialName, const CString& filter, CString& chosen)
{
    BOOL ok = FALSE;
    OnGui([&] {
        CFileDialog dialog(TRUE, nullptr, initialName.GetString(), OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST, filter.GetString(), this);
        if (dialog.DoModal() == IDOK) {
            chosen = dialog.GetPathName();
            ok = TRUE;
        }
    });
    return ok;
}

BOOL CBkpDkRestoreDB::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // The low word of wParam is the control and the high word its notification. Commands handled
    // here return TRUE and do not reach the base class, while the rest, the OK button included, go
    // on to it.
    if (code == BN_CLICKED && id == IDC_RES_INITSEL) {
        OnRbInitsel();
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDC_RES_NEWSEL) {
        OnRbNewsel();
        return TRUE;
    }
    if (code == CBN_SELCHANGE && id == IDC_RES_NEWDBSEL) {
        OnSelchangeCbxNewdbsel();
        return TRUE;
    }
    if (code == CBN_SELCHANGE && id == IDC_BKP_NEWDRV) {
        OnSelchangeCbxNewdrv();
        return TRUE;
    }
    if (code == BN_CLICKED && (id == IDC_BKP_VIEWLOG || id == IDC_BKP_CLEARLOG)) {
        OnLogButton(id, &m_cbxNewDbSel);
        return TRUE;
    }
    return CBkpRunDialog::OnCommand(wParam, lParam);
}
