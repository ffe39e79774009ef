// CBkpPrBackupRestore: the dialog in which an administrator keeps the company parameters of
// backup and restore (rows of STO_ETA): where complete and sliced backups go, the piece size,
// the archives kept, the results log, where a restore is taken from and the two server folders.
//
//  1. The two server folders are editable, read and stored only in the privileged case: the
//     dialog was opened by command 32791 and the user is exactly ADMIN, SUPER or TARVO; else
//     they show the process-wide folders and are never written.
//  2. A path edit is enabled only for a fixed or network drive; while disabled it remembers the
//     last folder shown, which comes back (with the new drive letter) for such a drive.
//  3. A missing parameter row closes the dialog after message 172; nothing is written.
//  4. The numbers are checked on confirming (archives 1-20, piece size 1-100 MB); then the record
//     dialog's confirmation stores the changes through UpdateRecord, which stops at the first
//     failed write (the server folders excepted) and keeps the dialog open.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/CalendarControls.h"
#include "tvframelib/controls/XCBPreset.h"
#include "tvframelib/controls/XEdit.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/frame/ADODialog.h"

class CParam;

// The caller hands over the connection (m_pConnection) and the command that opened the dialog.
class CBkpPrBackupRestore : public CADODialog {
public:
    explicit CBkpPrBackupRestore(CWnd* parent = nullptr);

    enum { OpenCommand = 32791, RightsEntity = 33 };

    // The command that opened the dialog (the one being handled when it was built).
    UINT m_nCommandId = 0;

    int m_nMinSlice = 1, m_nMaxSlice = 100;
    int m_nMinFiles = 1, m_nMaxFiles = 20;
    BOOL m_bPrivileged = FALSE;
    CString m_strComplFolder, m_strSlicedFolder, m_strRestoreFolder;
    CXEdit m_edSrvBkpPath, m_edLogFile, m_edFileNbr, m_edComplPath, m_edSlicedPath, m_edSliceSz, m_edAutoTime, m_edRestorePath, m_edNewDbPath;
    CXCBPreset m_cbxComplDrv, m_cbxSlicedDrv, m_cbxRestoreDrv;
    CSpinButtonCtrl m_spinFileNbr, m_spinSliceSz;

    // The weekly schedule: Sunday 1, Monday 2, ... Saturday 64, summed, as decimal text.
    CString GetSelDaysValue();
    void SetSelDaysValue(const CString& value);

    void OnSelchangeCbxCompldrv();
    void OnSelchangeCbxSliceddrv();
    void OnSelchangeCbxRestoredrv();
    // The answer to a control's leave request: FALSE keeps the focus there.
    BOOL CtrlLostFocus(CWnd* control, BOOL forwards) override;
    BOOL UpdateRecord() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    BOOL InitMessages();
    using CMDIDialog::InitControls;
    BOOL InitControls(CParam* param);
    BOOL FillFields();
    CString Text(UINT number, const char* defaultText);
    // A drive choice: the path edit follows the drive's type (invariant 2).
    void DriveChanged(CXCBPreset& combo, CXEdit& path, CString& remembered, CXEdit* size);
    void SelectDrive(CXCBPreset& combo, const CString& value);
    CString DriveText(CXCBPreset& combo) const;
};
