// The parameters dialog of backup and restore: reading, checking and storing the company
// parameters of STO_ETA.
#include "tvframelib/backup/BkpPrBackupRestore.h"

#include "platform/mfc/MsgBox.h"
#include "platform/win32/FileSystem.h"
#include "tvframelib/backup/BackupResource.h"
#include "tvframelib/backup/BkpDialogs.h"
#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/params/Param.h"

namespace {

const char* const kGroup = "BACKUPP";

// Tells whether a drive can have a folder typed for it. The backslash makes a root path of the
// drive, so "C:" is asked as "C:\".
bool FixedOrNetwork(const CString& drive)
{
    const UINT type = GetDriveType(drive + "\\");
    return type == DRIVE_FIXED || type == DRIVE_REMOTE;
}

} // namespace

CBkpPrBackupRestore::CBkpPrBackupRestore(CWnd* parent) : CADODialog(IDD_BKP_PARAMS, parent)
{
    InitModalIndirect(BkpTemplate(IDD_BKP_PARAMS), parent);
    m_GenData.m_bShowErrors = FALSE;
    m_strDialogName = kGroup;
    m_nEntityCode = RightsEntity;
    // InitControls compares this command with OpenCommand when it works out m_bPrivileged, so it
    // has to be known before the dialog is initialised.
    m_nCommandId = GetOpeningCommand();
}

// The group is set before each read, so the result does not depend on the group another call left
// selected. The default text is passed along with the number.
CString CBkpPrBackupRestore::Text(UINT number, const char* defaultText)
{
    m_GenData.SetMsgGroup(CString(kGroup));
    return m_GenData.GetMessageStr(number, CString(defaultText)).strPrompt;
}

BOOL CBkpPrBackupRestore::OnInitDialog()
{
    if (!CADODialog::OnInitDialog())
        return FALSE;
    SetAutoMenu(TRUE);
    CreateStatusBar(2);
    SetIdleMessage(0u);
    RepositionsCtrls();
    BeginWaitCursor();
    // These texts come from the session's messages and not from the dialog's own, so they do not
    // depend on InitMessages, which has not run yet.
    auto general = [](UINT number, const char* text) {
        return CTVSession::m_GenMsgs.GetMessageStr(number, CString(text), CString("GENERAL")).strPrompt;
    };
    SetStatusText(general(171, "171, Αρχικές ρυθμίσεις. Παρακαλώ περιμένετε ..."));
    m_GenData.SetConnectionPtr(m_pConnection);
    CParam param;
    param.SetConnectionPtr(m_pConnection);
    // The steps run from left to right and stop at the first failure. FillFields needs the drive
    // lists and the privilege flag that InitControls prepares, so this order has to stay.
    const BOOL ready = m_pConnection && InitMessages() && InitControls(&param) && FillFields();
    EndWaitCursor();
    if (ready) {
        // Enter in the last editable field confirms.
        (m_bPrivileged ? m_edNewDbPath : m_edRestorePath).m_bEnterNext = FALSE;
        m_nDlgMode = TV_MODE_MODIFY;
        return TRUE;
    }
    SetStatusText(CString());
    AfxMessageBox(general(172, "172, Σφάλμα κατά την ανάγνωση των παραμέτρων !\nΗ φόρμα θα κλείσει."), MB_ICONERROR);
    SetStatusText(general(173, "173, Έξοδος, παρακαλώ περιμένετε . . ."));
    // WindowProc of this class answers this message by ending the dialog with IDCANCEL, so the
    // form closes without the user having to press anything.
    SendMessage(WM_KEYDOWN, VK_CANCEL, 0);
    return FALSE;
}

BOOL CBkpPrBackupRestore::InitMessages()
{
    // The list names every parameter that FillFields reads and UpdateRecord writes. A new row in
    // either of them needs its key here as well.
    m_GenData.InitSTDParams(CString("9INST_DATABASE,9INST_BREVANTO,9RES_NEWDB_DIR,9RES_DIR,9RES_DRV,9BKP_RES_LOG_FILE,9BKP_FILE_HISTORY,"
                                    "9BKP_SLICE_SZ,9BKP_SLICE_DIR,9BKP_COMPL_DRV,9BKP_COMPL_DIR,9BKP_SLICE_DRV"),
                            CString());
    m_GenData.LoadMsgs(CString(), CString(kGroup));
    SetWindowText(Text(1, "1"));
    return TRUE;
}

// Attaches the controls, gives them their dictionary descriptions and labels, then sets the spin
// ranges, the drive lists and the rights of the user. FillFields relies on all of this.
BOOL CBkpPrBackupRestore::InitControls(CParam* param)
{
    if (!param->OpenFields(CString(kGroup))) {
        param->CloseFields();
        return FALSE;
    }
    // Each row sets exactly one of edit and combo. The loop below tests edit first and otherwise
    // uses combo, so a row with neither would lead to a null window.
    const struct {
        CXEdit* edit;
        CXCBPreset* combo;
        int id;
        int label;
        const char* field;
    } fields[] = {
        {&m_edSrvBkpPath, nullptr, IDC_PRM_SRVBKPPATH, IDC_PRM_LBL_SRVBKPPATH, "SRVBKPPATH"},
        {&m_edLogFile, nullptr, IDC_PRM_LOGFILE, IDC_PRM_LBL_LOGFILE, "LOGFILE"},
        {&m_edFileNbr, nullptr, IDC_PRM_FILENBR, IDC_PRM_LBL_FILENBR, "BKPFILENBR"},
        {nullptr, &m_cbxComplDrv, IDC_PRM_COMPLDRV, IDC_PRM_LBL_COMPLDRV, "COMPLDRV"},
        {&m_edComplPath, nullptr, IDC_PRM_COMPLPATH, IDC_PRM_LBL_COMPLPATH, "COMPLPATH"},
        {nullptr, &m_cbxSlicedDrv, IDC_PRM_SLICEDDRV, IDC_PRM_LBL_SLICEDDRV, "SLICEDDRV"},
        {&m_edSlicedPath, nullptr, IDC_PRM_SLICEDPATH, IDC_PRM_LBL_SLICEDPATH, "SLICEDPATH"},
        {&m_edSliceSz, nullptr, IDC_PRM_SLICESZ, IDC_PRM_LBL_SLICESZ, "SLICESZ"},
        {&m_edAutoTime, nullptr, IDC_PRM_AUTOTIME, IDC_PRM_LBL_AUTOTIME, "AUTOTIME"},
        {nullptr, &m_cbxRestoreDrv, IDC_PRM_RESTOREDRV, IDC_PRM_LBL_RESTOREDRV, "RESTOREDRV"},
        {&m_edRestorePath, nullptr, IDC_PRM_RESTOREPATH, IDC_PRM_LBL_RESTOREPATH, "RESTOREPATH"},
        {&m_edNewDbPath, nullptr, IDC_PRM_NEWDBPATH, IDC_PRM_LBL_NEWDBPATH, "NEWDBPATH"},
    };
    for (const auto& f : fields) {
        CWnd* window = f.edit ? static_cast<CWnd*>(f.edit) : static_cast<CWnd*>(f.combo);
        if (!window->GetSafeHwnd() && !window->SubclassDlgItem(static_cast<UINT>(f.id), this)) {
            param->CloseFields();
            return FALSE;
        }
        if (f.edit)
            param->InitTextBox(f.edit, CString(f.field), static_cast<UINT>(f.label), AFX_IDW_STATUS_BAR, nullptr);
        else
            param->InitComboBox(f.combo, CString(f.field), static_cast<UINT>(f.label), AFX_IDW_STATUS_BAR, 0);
        // A field the dictionary does not describe keeps the label of the form.
        const CString prompt = param->GetFieldInfo(CString(f.field)).strPrompt;
        if (!prompt.IsEmpty())
            SetControlText(f.label, prompt, TRUE);
    }
    // From here on the dictionary fields are closed, which is why the failure of the spin controls
    // below returns without closing them.
    param->CloseFields();
    const struct {
        int id;
        UINT number;
        const char* text;
    } texts[] = {
        {IDC_PRM_GRP_BOTH, 121, "Αφορούν BACKUP & RESTORE"},
        {IDC_PRM_GRP_BACKUP, 122, "Αφορούν μόνο BACKUP"},
        {IDC_PRM_GRP_COMPLETE, 123, "Ολοκληρωμένο BACKUP"},
        {IDC_PRM_GRP_SLICED, 124, "Τεμαχισμένο BACKUP (για E-mail"},
        {IDC_PRM_LBL_PLACE1, 125, "Χώρος αποθήκευσης"},
        {IDC_PRM_LBL_PLACE2, 125, "Χώρος αποθήκευσης"},
        {IDC_PRM_GRP_AUTO, 126, "Προγραματισμένο σε εβδομαδιαία βάση αυτόματο BACKUP"},
        {IDC_PRM_GRP_RESTORE, 134, "Αφορά μόνο RESTORE"},
        {IDC_PRM_LBL_TAKEFROM, 135, "Λήψη από"},
    };
    for (const auto& t : texts)
        SetDlgItemText(t.id, Text(t.number, t.text));

    if ((!m_spinSliceSz.GetSafeHwnd() && !m_spinSliceSz.SubclassDlgItem(IDC_PRM_SPIN_SLICESZ, this))
        || (!m_spinFileNbr.GetSafeHwnd() && !m_spinFileNbr.SubclassDlgItem(IDC_PRM_SPIN_FILENBR, this)))
        return FALSE;
    // The ranges limit the arrows of the spin controls. Typed numbers are compared with the same
    // limits in OnOK.
    m_spinSliceSz.SetRange32(m_nMinSlice, m_nMaxSlice);
    m_spinSliceSz.SetBuddy(&m_edSliceSz);
    m_spinFileNbr.SetRange32(m_nMinFiles, m_nMaxFiles);
    m_spinFileNbr.SetBuddy(&m_edFileNbr);

    for (CXCBPreset* combo : {&m_cbxComplDrv, &m_cbxSlicedDrv, &m_cbxRestoreDrv})
        combo->OnInit(0, CXCBPreset::cbtDrives);

    const CString& user = CTVSession::m_strUserName;
    // Both conditions have to hold: the dialog was opened by OpenCommand and the user is one of
    // the three names. Otherwise the two server folders are disabled, and UpdateRecord tests the
    // flag again before it stores them.
    m_bPrivileged = m_nCommandId == OpenCommand && (user == "ADMIN" || user == "SUPER" || user == "TARVO");
    m_edSrvBkpPath.EnableWindow(m_bPrivileged);
    m_edNewDbPath.EnableWindow(m_bPrivileged);
    return TRUE;
}

// Selects the first item that begins with the stored value, so "D:" also finds an item with more
// text after the letter. An empty or unknown value selects the first item.
void CBkpPrBackupRestore::SelectDrive(CXCBPreset& combo, const CString& value)
{
    int item = 0;
    for (int i = 0; i < combo.GetCount(); ++i) {
        CString text;
        combo.GetLBText(i, text);
        if (!value.IsEmpty() && text.Left(value.GetLength()) == value) {
            item = i;
            break;
        }
    }
    combo.SetCurSel(item);
}

// Without a selection the text is empty, since there is no item to read.
CString CBkpPrBackupRestore::DriveText(CXCBPreset& combo) const
{
    CString text;
    if (combo.GetCurSel() >= 0)
        combo.GetLBText(combo.GetCurSel(), text);
    return text;
}

// Shows the stored parameters in the controls. Apart from the two server folders, a parameter that
// cannot be read ends the filling with FALSE, and OnInitDialog then closes the form.
BOOL CBkpPrBackupRestore::FillFields()
{
    CString value;
    if (m_GenData.GetFromSTDParam("9BKP_COMPL_DRV", value) != 0)
        return FALSE;
    SelectDrive(m_cbxComplDrv, value);
    // The folder is read only when the drive now selected can have one. The test uses the item in
    // the list, which may be the first one if the stored drive was not found.
    if (FixedOrNetwork(DriveText(m_cbxComplDrv))) {
        if (m_GenData.GetFromSTDParam("9BKP_COMPL_DIR", value) != 0)
            return FALSE;
        m_edComplPath.EnableWindow(TRUE);
        m_edComplPath.SetWindowText(value);
        // The folder is remembered apart from the field, so that DriveChanged can bring it back
        // after the user has passed through a drive without folders.
        m_strComplFolder = value;
    } else {
        m_edComplPath.SetWindowText(CString());
        m_edComplPath.EnableWindow(FALSE);
    }
    if (m_GenData.GetFromSTDParam("9BKP_SLICE_DRV", value) != 0)
        return FALSE;
    SelectDrive(m_cbxSlicedDrv, value);
    const BOOL slicedOnDisk = FixedOrNetwork(DriveText(m_cbxSlicedDrv));
    if (slicedOnDisk) {
        if (m_GenData.GetFromSTDParam("9BKP_SLICE_DIR", value) != 0)
            return FALSE;
        m_edSlicedPath.SetWindowText(value);
        m_strSlicedFolder = value;
    } else {
        m_edSlicedPath.SetWindowText(CString());
    }
    m_edSlicedPath.EnableWindow(slicedOnDisk);
    m_edSliceSz.EnableWindow(slicedOnDisk);
    if (m_GenData.GetFromSTDParam("9BKP_SLICE_SZ", value) != 0)
        return FALSE;
    // A size never stored is shown as 1, and further down a missing number of files is shown as 2.
    m_edSliceSz.SetWindowText(value.IsEmpty() ? CString("1") : value);
    if (m_GenData.GetFromSTDParam("9BKP_FILE_HISTORY", value) != 0)
        return FALSE;
    m_edFileNbr.SetWindowText(value.IsEmpty() ? CString("2") : value);
    if (m_GenData.GetFromSTDParam("9BKP_RES_LOG_FILE", value) != 0)
        return FALSE;
    m_edLogFile.SetWindowText(value);
    if (m_GenData.GetFromSTDParam("9RES_DRV", value) != 0)
        return FALSE;
    SelectDrive(m_cbxRestoreDrv, value);
    if (m_GenData.GetFromSTDParam("9RES_DIR", value) != 0)
        return FALSE;
    m_edRestorePath.SetWindowText(value);
    m_strRestoreFolder = value;
    // The fields start from the folders of the session. For a privileged user the stored
    // parameters are read into the same variables, and a failure there does not end the filling.
    CString server = CTVSession::m_strBkpBkpPath, data = CTVSession::m_strBkpDataPath;
    if (m_bPrivileged) {
        m_GenData.GetFromSTDParam("9INST_BREVANTO", server);
        m_GenData.GetFromSTDParam("9INST_DATABASE", data);
    }
    m_edSrvBkpPath.SetWindowText(server);
    m_edNewDbPath.SetWindowText(data);
    // This enables or empties the restore folder to suit its drive. It has to follow the
    // assignment of m_strRestoreFolder, because DriveChanged writes the remembered folder back
    // into the field.
    OnSelchangeCbxRestoredrv();
    UpdateData(FALSE);
    return TRUE;
}

// Adjusts a folder field to a newly selected drive for all three drive lists. The remembered
// folder is both input and output, and size may be null when no size field goes with the drive.
void CBkpPrBackupRestore::DriveChanged(CXCBPreset& combo, CXEdit& path, CString& remembered, CXEdit* size)
{
    const CString drive = DriveText(combo);
    if (FixedOrNetwork(drive)) {
        path.EnableWindow(TRUE);
        if (size)
            size->EnableWindow(TRUE);
        // A folder that starts with a drive letter follows the new drive, so "C:\BKP" becomes
        // "D:\BKP" when D: is chosen. One without a colon in second place, such as a network path,
        // is kept as it is.
        if (remembered.GetLength() >= 2 && remembered[1] == u':')
            remembered = drive.Left(2) + remembered.Mid(2);
        path.SetWindowText(remembered);
        return;
    }
    CString shown;
    path.GetWindowText(shown);
    // Only a text that is not empty is remembered. When two drives without folders are chosen in a
    // row, the field is already empty at the second and the folder from before is kept.
    if (!shown.IsEmpty())
        remembered = shown;
    path.EnableWindow(FALSE);
    if (size)
        size->EnableWindow(FALSE);
    path.SetWindowText(CString());
}

void CBkpPrBackupRestore::OnSelchangeCbxCompldrv()
{
    DriveChanged(m_cbxComplDrv, m_edComplPath, m_strComplFolder, nullptr);
}

void CBkpPrBackupRestore::OnSelchangeCbxSliceddrv()
{
    // The slice size goes with this drive, so it is enabled and disabled together with the folder.
    DriveChanged(m_cbxSlicedDrv, m_edSlicedPath, m_strSlicedFolder, &m_edSliceSz);
}

void CBkpPrBackupRestore::OnSelchangeCbxRestoredrv()
{
    DriveChanged(m_cbxRestoreDrv, m_edRestorePath, m_strRestoreFolder, nullptr);
}

// Returning FALSE refuses the move away from the control. Only the number of files and the slice
// size are refused, and only when they are left empty or blank in the forward direction.
BOOL CBkpPrBackupRestore::CtrlLostFocus(CWnd* control, BOOL forwards)
{
    // While the form is closing, an empty number must not hold the user back, so the check is
    // skipped.
    if (m_bClosing || !forwards || !control)
        return TRUE;
    CString text;
    control->GetWindowText(text);
    if (!text.TrimRight().IsEmpty())
        return TRUE;
    CString message;
    if (control->GetDlgCtrlID() == IDC_PRM_FILENBR)
        message.Format(CString("Πρέπει να δώσετε αριθμό αρχείων από %d έως %d !"), m_nMinFiles, m_nMaxFiles);
    else if (control->GetDlgCtrlID() == IDC_PRM_SLICESZ)
        message.Format(CString("Πρέπει να δώσετε μέγεθος τεμαχισμένων αρχείων από %d έως %d !"), m_nMinSlice, m_nMaxSlice);
    else
        return TRUE;
    MessageBeep(MB_ICONWARNING);
    AfxMessageBox(message, MB_ICONWARNING);
    return FALSE;
}

void CBkpPrBackupRestore::OnOK()
{
    CString text;
    m_edFileNbr.GetWindowText(text);
    // Text that is not a whole number, or too large for an int, converts to 0. It is refused by
    // the same test as long as the lower limit is above 0.
    const int files = text.Trim().qt().toInt();
    if (files < m_nMinFiles || files > m_nMaxFiles) {
        m_edFileNbr.SetFocus();
        AfxMessageBox(CString("Ο αριθμός αρχείων δεν μπορεί να είναι μικρότερος του 1 ή μεγαλύτερος του 20 !"), MB_ICONWARNING);
        return;
    }
    m_edSliceSz.GetWindowText(text);
    const int slice = text.Trim().qt().toInt();
    if (slice < m_nMinSlice || slice > m_nMaxSlice) {
        m_edSliceSz.SetFocus();
        AfxMessageBox(CString("Το μέγεθος των τεμαχισμένων αρχείων δεν μπορεί να είναι μικρότερο του 1 ή μεγαλύτερο του 100 !"), MB_ICONWARNING);
        return;
    }
    // The base class takes over only after both numbers are within their limits. Each refusal
    // above puts the focus on the field concerned and leaves the form open.
    CADODialog::OnOK();
}

// Stores the values of the form as parameters and stops with FALSE at the first ordinary one that
// cannot be written. Drives, the other folders and the log name are stored in capitals, while the
// numbers and the two server folders are kept as typed.
BOOL CBkpPrBackupRestore::UpdateRecord()
{
    auto upper = [](CWnd& w) {
        CString text;
        w.GetWindowText(text);
        return text.MakeUpper();
    };
    auto typed = [](CWnd& w) {
        CString text;
        w.GetWindowText(text);
        return text;
    };
    // All controls are read while this table is built, before the first write. For a drive without
    // folders the field has been emptied, so an empty folder is stored with it.
    const struct {
        const char* key;
        CString value;
    } rows[] = {
        {"9BKP_COMPL_DRV", DriveText(m_cbxComplDrv).MakeUpper()},
        {"9BKP_COMPL_DIR", upper(m_edComplPath)},
        {"9BKP_SLICE_DRV", DriveText(m_cbxSlicedDrv).MakeUpper()},
        {"9BKP_SLICE_DIR", upper(m_edSlicedPath)},
        {"9BKP_SLICE_SZ", typed(m_edSliceSz)},
        {"9INST_BREVANTO", typed(m_edSrvBkpPath)},
        {"9BKP_FILE_HISTORY", typed(m_edFileNbr)},
        {"9BKP_RES_LOG_FILE", upper(m_edLogFile)},
        {"9RES_DRV", DriveText(m_cbxRestoreDrv).MakeUpper()},
        {"9RES_DIR", upper(m_edRestorePath)},
        {"9INST_DATABASE", typed(m_edNewDbPath)},
    };
    for (const auto& row : rows) {
        const CString key(row.key);
        // The server folders: privileged only, when changed; a failed write does not stop.
        CString* process = key == "9INST_BREVANTO" ? &CTVSession::m_strBkpBkpPath : key == "9INST_DATABASE" ? &CTVSession::m_strBkpDataPath : nullptr;
        // A difference in capitals alone does not count as a change. The session value is replaced
        // only after a successful write, so a failed one leaves the session on the folder it was
        // using.
        if (process) {
            if (m_bPrivileged && process->CompareNoCase(row.value) != 0 && m_GenData.SetToSTDParam(key, row.value) == 0)
                *process = row.value;
            continue;
        }
        if (m_GenData.SetToSTDParam(key, row.value) != 0)
            return FALSE;
    }
    return TRUE;
}

// Packs the seven boxes into one number with Sunday as bit 0 and Saturday as bit 6. Monday and
// Friday give 2 + 32, so the text is "34", and no box at all gives "0".
CString CBkpPrBackupRestore::GetSelDaysValue()
{
    const int boxes[] = {IDC_PRM_DAY_SUN, IDC_PRM_DAY_MON, IDC_PRM_DAY_TUE, IDC_PRM_DAY_WED, IDC_PRM_DAY_THU, IDC_PRM_DAY_FRI, IDC_PRM_DAY_SAT};
    int days = 0;
    for (int i = 0; i < 7; ++i)
        if (IsDlgButtonChecked(boxes[i]) == BST_CHECKED)
            days |= 1 << i;
    CString value;
    value.Format(CString("%d"), days);
    return value;
}

// Reverses GetSelDaysValue, so both need their boxes in the same order. "34" checks Monday and
// Friday and clears the others, and a text that is not a number clears them all.
void CBkpPrBackupRestore::SetSelDaysValue(const CString& value)
{
    const int boxes[] = {IDC_PRM_DAY_SUN, IDC_PRM_DAY_MON, IDC_PRM_DAY_TUE, IDC_PRM_DAY_WED, IDC_PRM_DAY_THU, IDC_PRM_DAY_FRI, IDC_PRM_DAY_SAT};
    const int days = value.qt().toInt();
    for (int i = 0; i < 7; ++i)
        CheckDlgButton(boxes[i], (days & (1 << i)) ? BST_CHECKED : BST_UNCHECKED);
}

BOOL CBkpPrBackupRestore::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == CBN_SELCHANGE) {
        switch (LOWORD(wParam)) {
        case IDC_PRM_COMPLDRV: OnSelchangeCbxCompldrv(); return TRUE;
        case IDC_PRM_SLICEDDRV: OnSelchangeCbxSliceddrv(); return TRUE;
        case IDC_PRM_RESTOREDRV: OnSelchangeCbxRestoredrv(); return TRUE;
        default: break;
        }
    }
    // The flag is set before the base class handles the command, so that CtrlLostFocus already
    // lets the focus go while the form is being cancelled.
    if (LOWORD(wParam) == IDCANCEL)
        m_bClosing = TRUE;
    return CADODialog::OnCommand(wParam, lParam);
}

LRESULT CBkpPrBackupRestore::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // OnInitDialog sends this message when the set-up fails, and Windows gives the same key code
    // for Ctrl+Break. The dialog ends here directly, without passing through OnCommand.
    if (message == WM_KEYDOWN && wParam == VK_CANCEL) {
        m_bClosing = TRUE;
        EndDialog(IDCANCEL);
        return 0;
    }
    return CADODialog::WindowProc(message, wParam, lParam);
}
