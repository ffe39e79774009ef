// The backup dialog: destination from the company parameters or picked in the dialog, complete
// or sliced (pieces for e-mail), the write test of CD-ROM drives, the run on a worker thread and
// the automatic backup of today.
#include "tvframelib/backup/BkpDialogs.h"

#include "platform/mfc/Controls.h"
#include "platform/mfc/File.h"
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/Time.h"
#include "platform/win32/FileSystem.h"
#include "tvframelib/backup/BackupResource.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/params/Param.h"

namespace {

constexpr COLORREF kLabelText = RGB(255, 255, 128);
constexpr COLORREF kSourceBack = RGB(70, 70, 255);
constexpr COLORREF kParamBack = RGB(0, 112, 112);

// The engine object exists only to answer this question. Its rule applies, so a removable drive
// over 100,000,000 bytes counts as fixed, and a large USB disk may take a folder while a diskette
// may not.
int DriveType(const CString& drive)
{
    CBkpCommon engine;
    return engine.GetDriveTypeA(drive);
}

} // namespace

CBkpDkBackupDB::CBkpDkBackupDB(CWnd* parent) : CBkpRunDialog(IDD_BKP_BACKUP, "BACKUPB", parent)
{
    m_nProgressId = IDC_BKP_PROGRESS;
    m_nAnimateId = IDC_BKP_ANIMATE;
}

// Works from its arguments alone and looks at no day but that of `now`. For example, days 62
// (2+4+8+16+32, Monday to Friday) with "14:30" on a Wednesday at 09:00 gives today 14:30:59; on a
// Sunday the result is 0.
__time64_t CBkpDkBackupDB::NextAutoBackup(int days, const CString& time, __time64_t now)
{
    // The length is tested before any character is read, so the fixed positions 0 to 4 exist in
    // everything that follows.
    if (days <= 0 || time.GetLength() != 5 || time[2] != u':')
        return 0;
    for (int i : {0, 1, 3, 4})
        if (time[i] < u'0' || time[i] > u'9')
            return 0;
    const int hour = (time[0] - u'0') * 10 + (time[1] - u'0');
    const int minute = (time[3] - u'0') * 10 + (time[4] - u'0');
    if (hour > 23 || minute > 59)
        return 0;
    const CTime today(now);
    // GetDayOfWeek counts from Sunday = 1, so the shift is one less: Sunday tests bit 1, Wednesday
    // (4) tests 1 << 3 = 8.
    if ((days & (1 << (today.GetDayOfWeek() - 1))) == 0)
        return 0;
    // Second 59 keeps the whole scheduled minute open: at 14:30:20 a time of "14:30" is still
    // ahead, while from 14:30:59 on the strict comparison below gives 0.
    const CTime due(today.GetYear(), today.GetMonth(), today.GetDay(), hour, minute, 59);
    return due.GetTime() > now ? due.GetTime() : 0;
}

void CBkpDkBackupDB::SetNextAutoBackup()
{
    m_tNextAuto = NextAutoBackup(m_nAutoDays, m_strAutoTime, CTime::GetCurrentTime().GetTime());
}

// ---- set-up ----

BOOL CBkpDkBackupDB::InitMessages()
{
    if (!m_GenData.LoadMsgs(CString(), m_strGroup))
        return FALSE;
    SetWindowText(Text(1, "1"));
    // FillFields reads each of these nine parameters back by name, so a parameter added there
    // belongs in this list too.
    m_GenData.InitSTDParams(CString("9BKP_COMPL_DRV,9BKP_COMPL_DIR,9BKP_SLICE_DRV,9BKP_SLICE_DIR,9BKP_SLICE_SZ,9BKP_FILE_HISTORY,"
                                    "9BKP_RES_LOG_FILE,9BKP_AUTO_DAYS,9BKP_AUTO_TIME"),
                            CString());
    return TRUE;
}

BOOL CBkpDkBackupDB::InitControls(CParam* param)
{
    // Each way out of this function after OpenFields goes through CloseFields, the failed open
    // included. Keep that pairing when adding a return.
    if (!param->OpenFields(m_strGroup)) {
        param->CloseFields();
        return FALSE;
    }
    // A control that already has a window handle is passed over, so running the set-up again does
    // not subclass it twice.
    if ((!m_cbxNewDrive.GetSafeHwnd() && !m_cbxNewDrive.SubclassDlgItem(IDC_BKP_NEWDRV, this))
        || (!m_edNewPath.GetSafeHwnd() && !m_edNewPath.SubclassDlgItem(IDC_BKP_NEWPATH, this))
        || (!m_cbxAction.GetSafeHwnd() && !m_cbxAction.SubclassDlgItem(IDC_BKP_SELACTION, this))) {
        param->CloseFields();
        return FALSE;
    }
    param->InitComboBox(&m_cbxNewDrive, CString("BKPDRV"), 0, AFX_IDW_STATUS_BAR, 0);
    param->InitTextBox(&m_edNewPath, CString("BKPPATH"), 0, AFX_IDW_STATUS_BAR, nullptr);
    param->InitComboBox(&m_cbxAction, CString("SELACTION"), 0, AFX_IDW_STATUS_BAR, 0);
    param->CloseFields();

    const struct {
        int id;
        UINT number;
        const char* text;
    } texts[] = {
        {IDC_BKP_GRP_TARGET, 121, "ΠΡΟΟΡΙΣΜΟΣ"},
        {IDC_BKP_GRP_SOURCE, 122, "ΠΡΟΕΛΕΥΣΗ"},
        {IDC_BKP_GRP_DATABASE, 123, "Βάση Δεδομένων"},
        {IDC_BKP_GRP_DRIVE1, 124, "Οδηγός"},
        {IDC_BKP_GRP_DRIVE2, 124, "Οδηγός"},
        {IDC_BKP_GRP_PATH1, 125, "Διαδρομή"},
        {IDC_BKP_GRP_PATH2, 125, "Διαδρομή"},
        {IDC_BKP_GRP_ACTION, 126, "Τελικές επιλογές του BACKUP"},
        {IDC_BKP_GRP_PARAMS, 127, "Παράμετροι BACKUP"},
        {IDC_BKP_LBL_FILENBR, 128, "Αριθμός BACKUP αρχείων που φυλάσσονται  . . . . . . . . . . . . . . . . . . . . . ."},
        {IDC_BKP_LBL_SLICESZ, 130, "Μέγεθος τεμαχισμένων αρχείων (μόνο για E-Mail) σε MB  . . . . . . . . . . . . ."},
        {IDC_BKP_LBL_ORIGSIZE, 131, "Αρχικό μέγεθος  :"},
        {IDC_BKP_LBL_ZIPSIZE, 132, "Συμπιεσμένο αρχείο  :"},
        {IDC_BKP_LBL_DISKNO, 133, "Αριθμ. Δισκεττών  :"},
    };
    for (const auto& t : texts)
        SetDlgItemText(t.id, Text(t.number, t.text));

    // Every present drive; CD-ROM drives that cannot be written are left out, the first item
    // is kept whatever it is.
    m_cbxNewDrive.OnInit(0, CXCBPreset::cbtDrives);
    // Runs from the end because deleting an item moves the later ones down; going upwards would
    // skip the item after each deletion.
    for (int i = m_cbxNewDrive.GetCount() - 1; i >= 1; --i) {
        CString drive;
        m_cbxNewDrive.GetLBText(i, drive);
        if (!CheckCDROMDrive(DriveType(drive), drive))
            m_cbxNewDrive.DeleteString(static_cast<UINT>(i));
    }
    m_cbxNewDrive.SetCurSel(0);
    // Selecting from code sends no CBN_SELCHANGE, so the handler is called by hand to bring the
    // path box and drive label in line.
    OnSelchangeCbxNewdrv();

    m_cbxAction.ResetContent();
    // The order of these four items is a contract with OnSelchangeCbxSelAction, which goes by
    // index: 0 and 1 use the company parameters, 2 and 3 a new medium, and the odd ones are
    // sliced. The texts can change freely, the positions cannot.
    m_cbxAction.AddString(Text(101, "101, Αρχικές Επιλογές - Κανονικό"));
    m_cbxAction.AddString(Text(102, "102, Αρχικές Επιλογές - για E-Mail"));
    m_cbxAction.AddString(Text(103, "103, Νέες Επιλογές - Κανονικό"));
    m_cbxAction.AddString(Text(104, "104, Νέες Επιλογές - για E-Mail"));
    m_cbxAction.SetCurSel(0);
    OnSelchangeCbxSelAction();

    SetDlgItemInvisible(IDC_BKP_VIEWLOG);
    SetDlgItemInvisible(IDC_BKP_CLEARLOG);
    SetDlgItemInvisible(IDC_BKP_PROGRESS);
    for (int id : {IDC_BKP_SERVER, IDC_BKP_DBNAME, IDC_BKP_DRV, IDC_BKP_PATH})
        ColourLabel(id, kLabelText, kSourceBack);
    for (int id : {IDC_BKP_FILENBR, IDC_BKP_SLICESZ})
        ColourLabel(id, kLabelText, kParamBack);
    return TRUE;
}

BOOL CBkpDkBackupDB::FillFields(CString& error)
{
    // The error stays empty on each FALSE below, which makes the set-up show its general text 172.
    error.Empty();
    SetDlgItemText(IDC_BKP_SERVER, m_GenData.GetServerName());
    SetDlgItemText(IDC_BKP_DBNAME, m_GenData.GetDatabaseName());
    CString value;
    if (m_GenData.GetFromSTDParam("9BKP_COMPL_DRV", m_strComplDrive) != 0)
        return FALSE;
    SetDlgItemText(IDC_BKP_DRV, m_strComplDrive);
    if (m_GenData.GetFromSTDParam("9BKP_COMPL_DIR", m_strComplDir) != 0)
        return FALSE;
    SetDlgItemText(IDC_BKP_PATH, m_strComplDir);
    if (m_GenData.GetFromSTDParam("9BKP_SLICE_DRV", m_strSliceDrive) != 0 || m_GenData.GetFromSTDParam("9BKP_SLICE_DIR", m_strSliceDir) != 0
        || m_GenData.GetFromSTDParam("9BKP_SLICE_SZ", m_nSliceSize) != 0)
        return FALSE;
    m_strServerPath = CTVSession::m_strBkpBkpPath;
    if (m_GenData.GetFromSTDParam("9BKP_FILE_HISTORY", value) != 0)
        return FALSE;
    SetDlgItemText(IDC_BKP_FILENBR, value);
    if (m_GenData.GetFromSTDParam("9BKP_RES_LOG_FILE", value) != 0)
        return FALSE;
    // Only the part before the first dot is kept, so "results.old.log" becomes "results";
    // CBkpCommon::LogFilePath adds ".txt" to a name without a dot.
    const int dot = value.Find(u'.');
    m_strLogFile = dot >= 0 ? value.Left(dot) : value;
    if (m_GenData.GetFromSTDParam("9BKP_AUTO_DAYS", m_nAutoDays) != 0 || m_GenData.GetFromSTDParam("9BKP_AUTO_TIME", m_strAutoTime) != 0)
        return FALSE;
    SetNextAutoBackup();
    // the choice of the action was made before the parameters were known: show them now
    OnSelchangeCbxSelAction();
    return TRUE;
}

CString CBkpDkBackupDB::ReadyText()
{
    return Text(10, "Για την αποδοχή των παραμέτρων και έναρξη του BACKUP πατήστε [Enter] . . .\nή επιλέξτε . . .");
}

// ---- actions ----

void CBkpDkBackupDB::OnSelchangeCbxSelAction()
{
    const int item = m_cbxAction.GetCurSel();
    if (item == 2 || item == 3)
        OnRbNewsel();
    else
        OnRbInitsel();
    if (item == 1 || item == 3)
        OnRbSlicedsel();
    else
        OnRbComplsel();
}

void CBkpDkBackupDB::OnRbInitsel()
{
    m_bInitialChoices = TRUE;
    m_bComplete = TRUE;
    SetDlgItemText(IDC_BKP_DRV, m_strComplDrive);
    SetDlgItemText(IDC_BKP_PATH, m_strComplDir);
    SetDlgItemText(IDC_BKP_SLICESZ, CString());
    SetDlgItemInvisible(IDC_BKP_NEWDRV);
    SetDlgItemInvisible(IDC_BKP_NEWPATH);
    m_edNewPath.m_bEnterNext = TRUE;
}

void CBkpDkBackupDB::OnRbNewsel()
{
    m_bInitialChoices = FALSE;
    m_bComplete = TRUE;
    SetDlgItemText(IDC_BKP_DRV, CString());
    SetDlgItemText(IDC_BKP_PATH, CString());
    SetDlgItemText(IDC_BKP_SLICESZ, CString());
    SetDlgItemVisible(IDC_BKP_NEWDRV);
    SetDlgItemVisible(IDC_BKP_NEWPATH);
    m_cbxNewDrive.SetCurSel(0);
    OnSelchangeCbxNewdrv();
    m_edNewPath.SetWindowText(CString());
    // OnSelchangeCbxNewdrv leaves the label alone when a CD-ROM drive fails the write test, and
    // the label was emptied above. Setting it here shows the selected drive in that case too, and
    // CheckBkpParameters can then refuse it by name.
    CString drive;
    if (m_cbxNewDrive.GetCurSel() >= 0)
        m_cbxNewDrive.GetLBText(m_cbxNewDrive.GetCurSel(), drive);
    SetDlgItemText(IDC_BKP_DRV, drive);
}

void CBkpDkBackupDB::OnRbComplsel()
{
    m_bComplete = TRUE;
    // With a new medium the labels hold the user's own drive and path, so only the company choices
    // are written over them.
    if (m_bInitialChoices) {
        SetDlgItemText(IDC_BKP_DRV, m_strComplDrive);
        SetDlgItemText(IDC_BKP_PATH, m_strComplDir);
    }
    SetDlgItemText(IDC_BKP_SLICESZ, CString());
}

void CBkpDkBackupDB::OnRbSlicedsel()
{
    m_bComplete = FALSE;
    // The sliced form has its own company drive and folder, apart from those of the complete
    // backup. A medium picked by the user stays as it is.
    if (m_bInitialChoices) {
        SetDlgItemText(IDC_BKP_DRV, m_strSliceDrive);
        SetDlgItemText(IDC_BKP_PATH, m_strSliceDir);
    }
    CString size;
    size.Format(CString("%d"), m_nSliceSize);
    SetDlgItemText(IDC_BKP_SLICESZ, size);
}

void CBkpDkBackupDB::OnSelchangeCbxNewdrv()
{
    const int item = m_cbxNewDrive.GetCurSel();
    if (item < 0)
        return;
    CString drive;
    m_cbxNewDrive.GetLBText(item, drive);
    const int type = DriveType(drive);
    // These media take no folder: the path is emptied and its box locked. A drive that counts as
    // fixed gets the box back.
    if (type == DRIVE_REMOVABLE || type == DRIVE_CDROM) {
        // A CD-ROM drive that fails the write test leaves the drive label and the path box as they
        // were.
        if (!CheckCDROMDrive(type, drive))
            return;
        m_edNewPath.SetWindowText(CString());
        SetDlgItemDisabled(IDC_BKP_NEWPATH);
        m_edNewPath.m_bEnterNext = TRUE;
    } else {
        SetDlgItemEnabled(IDC_BKP_NEWPATH);
        m_edNewPath.m_bEnterNext = FALSE;
    }
    SetDlgItemText(IDC_BKP_DRV, drive);
}

// Finds out whether the drive can be written by opening a file in its root for writing; no byte is
// written. The drive comes without a trailing backslash: "D:" gives "D:\WRTest.tx_". A file
// already there under that name is opened without being emptied, but is deleted afterwards like a
// new one.
BOOL CBkpDkBackupDB::WriteTest(const CString& drive)
{
    const CString name = drive + "\\WRTest.tx_";
    CFile file;
    if (!file.Open(name, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite))
        return FALSE;
    file.Close();
    DeleteFile(name);
    return TRUE;
}

BOOL CBkpDkBackupDB::CheckCDROMDrive(int driveType, const CString& drive)
{
    // The write test runs for CD-ROM drives only; other types pass without the drive being
    // touched.
    return driveType != DRIVE_CDROM || WriteTest(drive);
}

BOOL CBkpDkBackupDB::CheckBkpParameters()
{
    // The label is checked, not the combo box, because the run takes its parameters from the
    // labels. The company drive and a picked one thus pass the same test.
    const CString drive = LabelText(IDC_BKP_DRV);
    if (CheckCDROMDrive(DriveType(drive), drive))
        return TRUE;
    CString text;
    text.Format(Text(154, "Η συσκευή [%s] δεν έχει δυνατότητα εγγραφής !\nΕπιλέξτε νέα συσκευή λήψης BACKUP."), drive);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    return FALSE;
}

// ---- the run ----

void CBkpDkBackupDB::OnOK()
{
    // Comes before any check, so pressing OK calls off today's automatic backup even when the
    // question below is answered with No.
    m_bAutoArmed = FALSE;
    if (m_bRunning || !m_bReady || !CheckBkpParameters())
        return;
    if (AfxMessageBox(Text(109, "109, Είστε βέβαιος/α για την έναρξη του BACKUP ;"), MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    // Set before the worker starts, so that from then on OnCancel and a second OnOK do nothing.
    m_bRunning = TRUE;
    SetDlgItemDisabled(IDC_BKP_NEWDRV);
    SetDlgItemDisabled(IDC_BKP_SELACTION);
    SetDlgItemDisabled(IDC_BKP_NEWPATH);
    StartWorker();
}

void CBkpDkBackupDB::OnCancel()
{
    if (m_bRunning)
        return;
    // The timer goes first, so that no later tick starts an automatic backup while the dialog is
    // closing.
    KillTimer(static_cast<UINT_PTR>(m_nAutoTimer));
    CBkpRunDialog::OnCancel();
}

void CBkpDkBackupDB::StartRun()
{
    StartBackup();
}

void CBkpDkBackupDB::StartBackup()
{
    CBkpCommon engine;
    // The controls are read on the GUI thread. OnGui waits for the call to finish, so capturing
    // the local engine by reference is sound and its parameters are complete before RunEngine uses
    // them.
    OnGui([this, &engine] {
        // PrepareRun reads the path from its label, so a typed folder must be copied there before
        // it is called.
        if (!m_bInitialChoices) {
            CString folder;
            m_edNewPath.GetWindowText(folder);
            SetDlgItemText(IDC_BKP_PATH, folder);
        }
        BKP_PARAMS_REC& p = engine.m_Params;
        PrepareRun(p, m_strServerPath);
        p.nCompleteMode = m_bComplete ? 1 : 0;
        p.bBackup = 1;
        // Qt's toInt gives 0 for text that is not a number.
        p.nArchivesKept = LabelText(IDC_BKP_FILENBR).Trim().qt().toInt();
        p.nSliceUnits = m_nSliceSize;
    });
    RunEngine(engine, TRUE, m_strConnection);
}

void CBkpDkBackupDB::AfterRun()
{
    // The counterpart of the three controls that OnOK disables; a control added there needs its
    // line here.
    SetDlgItemEnabled(IDC_BKP_SELACTION);
    SetDlgItemEnabled(IDC_BKP_NEWDRV);
    SetDlgItemEnabled(IDC_BKP_NEWPATH);
}

void CBkpDkBackupDB::OnTimerTick(UINT_PTR id)
{
    if (id == static_cast<UINT_PTR>(m_nAutoTimer)) {
        // A due time of 0 means none and has to be tested by itself, since the current time is
        // greater than 0 as well. With 14:30:59 due, the first tick from 14:31:00 on starts the
        // backup, without the question that OnOK asks.
        if (m_bAutoArmed && m_tNextAuto != 0 && CTime::GetCurrentTime().GetTime() > m_tNextAuto) {
            // Disarmed before the check, because its message box goes on handling messages:
            // further ticks arrive while it is open and would enter here again.
            m_bAutoArmed = FALSE;
            if (CheckBkpParameters())
                StartBackup();
        }
        return;
    }
    CBkpRunDialog::OnTimerTick(id);
}

BOOL CBkpDkBackupDB::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (code == CBN_SELCHANGE && id == IDC_BKP_NEWDRV) {
        OnSelchangeCbxNewdrv();
        return TRUE;
    }
    if (code == CBN_SELCHANGE && id == IDC_BKP_SELACTION) {
        OnSelchangeCbxSelAction();
        return TRUE;
    }
    if (code == BN_CLICKED && (id == IDC_BKP_VIEWLOG || id == IDC_BKP_CLEARLOG)) {
        // The focus moves to the action box afterwards.
        OnLogButton(id, &m_cbxAction);
        return TRUE;
    }
    return CBkpRunDialog::OnCommand(wParam, lParam);
}
