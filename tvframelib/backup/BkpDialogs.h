// The backup and restore dialogs: each shows the source and the destination of a run, lets the
// user keep the company parameters or pick another medium, asks for confirmation and runs the
// engine (CBkpCommon) on a worker thread, which drives the dialog through CBkpRunWindow and
// closes it when the run has ended.
//
// States of a dialog and the function of each transition:
//   Constructed -> Shown          OnInitDialog (status text 171)
//   Shown -> Ready                first WM_PAINT sends WM_POSTOPEN: OnPostOpen runs the set-up
//                                 (InitMessages, InitControls, FillFields)
//   Shown -> Closing              a set-up step failed: text 172 in an error box, status 173,
//                                 WM_KEYDOWN VK_CANCEL to itself
//   Ready -> Running              OnOK: check, question, controls disabled, worker started
//   Running -> Closed             the worker (DoWork) restores the command time-out, reconnects
//                                 and sends WM_KEYDOWN VK_CANCEL; Cancel is ignored meanwhile
//
// Invariants:
//  1. The worker never touches a widget itself: every CBkpRunWindow call runs on the GUI thread
//     (synchronously), so the run's status texts, labels and progress are painted in order.
//  2. The dialog's connection is used by the worker alone while a run is under way.
//  3. A typed new-database name passes CBkpCommon::CheckDatabaseName, and an emptied one is
//     refused, before anything is run.
//  4. The automatic backup has a due time only for a valid schedule of today; "none" is 0.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/AnimateCtrl.h"
#include "platform/mfc/WinThread.h"
#include "tvframelib/backup/BkpCommon.h"
#include "tvframelib/controls/XCBPreset.h"
#include "tvframelib/controls/XEdit.h"
#include "tvframelib/controls/XStatic.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/frame/ADODialog.h"

class CParam;

constexpr UINT WM_POSTOPEN = 0x802F;

// The library's own template of a backup dialog: an application's resources may use the same
// number (the order client's availability dialog is 141 too). Null when it is missing.
const tv::rc::DialogTemplate* BkpTemplate(UINT id);
// The library's resource module of backup and restore (its templates, clip, toolbar and icons).
HINSTANCE BkpModule();

// The record dialog's connection (m_pConnection) and its connection string (m_strConnection)
// are handed over by the caller before the dialog runs.
class CBkpRunDialog : public CADODialog, public CBkpRunWindow {
public:
    CBkpRunDialog(UINT templateId, const char* group, CWnd* parent);
    ~CBkpRunDialog() override;

    int m_nProgressTimer = 1;
    int m_nResult = 1;
    BOOL m_bPostOpenSent = FALSE;
    BOOL m_bShowErrors = FALSE;
    BOOL m_bRunning = FALSE;

    // TRUE once the set-up on the first paint succeeded.
    BOOL IsReady() const { return m_bReady; }
    // The worker's body: time-out 1800 s, the run, controls and time-out back, the dialog closed.
    void DoWork();

    // Show, hide, enable or disable a control; nothing when the dialog has no such control.
    void SetDlgItemVisible(int id);
    void SetDlgItemInvisible(int id);
    void SetDlgItemEnabled(int id);
    void SetDlgItemDisabled(int id);

    // ---- CBkpRunWindow: called from the worker, carried out on the GUI thread ----
    void SetStatusMsg(const CString& text) override;
    void StartWork() override;
    void EndWork() override;
    void PauseWork(BOOL pause) override;
    void Animate(BOOL play) override;
    void ShowProgress(const CString& caption, LONGLONG done, LONGLONG total) override;
    void SetNumberLabel(const CString& text, COLORREF textColour, COLORREF backColour) override;
    void SetSizeLabel(int which, const CString& text, COLORREF textColour, COLORREF backColour) override;
    BOOL ChooseRestoreFile(const CString& initialName, const CString& filter, CString& chosen) override;

    BOOL OnInitDialog() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // The set-up steps; FALSE stops the set-up (an empty error shows text 172).
    virtual BOOL InitMessages() = 0;
    using CMDIDialog::InitControls;
    virtual BOOL InitControls(CParam* param) = 0;
    virtual BOOL FillFields(CString& error) = 0;
    // The status text: the dialog's status bar (its first pane).
    CString GetStatusBarText();
    // The status text after a good set-up.
    virtual CString ReadyText() = 0;
    // The run itself, on the worker; and what the worker gives back to the controls after it.
    virtual void StartRun() = 0;
    virtual void AfterRun() {}
    virtual void OnTimerTick(UINT_PTR id);

    void OnPostOpen();
    // A text of the dialog's message group, and one of the general catalogue.
    CString Text(UINT number, const char* defaultText);
    static CString GeneralText(UINT number, const char* defaultText);
    void ColourLabel(int id, COLORREF text, COLORREF back);
    CString LabelText(int id) const;
    // Closes the dialog from code: WM_KEYDOWN with VK_CANCEL, answered by ending with IDCANCEL.
    void CloseFromCode();
    // Opens the connection again with the kept string; FALSE (message 152 shown) on a COM error.
    BOOL Reconnect(const CString& connectionString);
    // Starts the worker thread of a run.
    void StartWorker();
    // The library's copying clip, played repeatedly; and stopped and closed.
    void PlayClip();
    void StopClip();
    // On the GUI thread: the log buttons hidden, the progress bar shown, and the parameters
    // that both runs take from the labels.
    void PrepareRun(BKP_PARAMS_REC& params, const CString& serverPath);
    // On the worker: runs the engine linked to this dialog, then reconnects the connection.
    void RunEngine(CBkpCommon& engine, BOOL backup, const CString& connectionString);
    // The log buttons: view or clear the results log, then the focus goes to `next`.
    void OnLogButton(UINT id, CWnd* next);
    // Runs `call` on the GUI thread and waits for it.
    static void OnGui(const std::function<void()>& call);

    CString m_strGroup;
    CString m_strLogFile;  // company parameter 9BKP_RES_LOG_FILE cut before its first "."
    int m_nProgressId = 0;
    int m_nAnimateId = 0;
    CAnimateCtrl m_Animate;
    int m_nPausedPos = 0;
    BOOL m_bReady = FALSE;
    CXStatic m_Labels[12];
    int m_nLabelCount = 0;
    CXStatic* Label(int id);
    CWinThread* m_pWorker = nullptr;
};

class CBkpDkBackupDB : public CBkpRunDialog {
public:
    explicit CBkpDkBackupDB(CWnd* parent = nullptr);

    CString m_strComplDrive, m_strComplDir;
    CString m_strSliceDrive, m_strSliceDir;
    int m_nSliceSize = 0;
    CString m_strServerPath;
    BOOL m_bInitialChoices = FALSE;
    BOOL m_bComplete = FALSE;
    BOOL m_bAutoArmed = TRUE;
    int m_nAutoTimer = 2;
    __time64_t m_tNextAuto = 0;  // 0: no automatic backup is due
    int m_nAutoDays = 0;
    CString m_strAutoTime;

    CXCBPreset m_cbxNewDrive;
    CXEdit m_edNewPath;
    CXComboBox m_cbxAction;

    // When the automatic backup of today is due: today at the time's hour and minute, second
    // 59, for a weekday set in `days` (Sunday 1 ... Saturday 64) and a time "HH:MM" that has not
    // passed at `now`; 0 (none) for anything else.
    static __time64_t NextAutoBackup(int days, const CString& time, __time64_t now);
    void SetNextAutoBackup();

    BOOL CheckBkpParameters();
    BOOL CheckCDROMDrive(int driveType, const CString& drive);
    BOOL WriteTest(const CString& drive);
    void StartBackup();

    void OnSelchangeCbxSelAction();
    void OnSelchangeCbxNewdrv();
    void OnRbInitsel();
    void OnRbNewsel();
    void OnRbComplsel();
    void OnRbSlicedsel();

    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL InitMessages() override;
    BOOL InitControls(CParam* param) override;
    BOOL FillFields(CString& error) override;
    CString ReadyText() override;
    void StartRun() override;
    void AfterRun() override;
    void OnTimerTick(UINT_PTR id) override;
};

class CBkpDkRestoreDB : public CBkpRunDialog {
public:
    explicit CBkpDkRestoreDB(CWnd* parent = nullptr);

    BOOL m_bInitialChoices = FALSE;
    CString m_strRestoreDrive, m_strRestoreDir;
    CString m_strServerPath;
    CString m_strDataPath;

    CXCBPreset m_cbxNewDbSel;
    CXEdit m_edNewDbName;
    CXEdit m_edNewDbPath;
    CXCBPreset m_cbxNewDrive;
    CXEdit m_edNewPath;

    BOOL CheckRestoreParameters();
    void StartRestore();

    void OnRbInitsel();
    void OnRbNewsel();
    void OnSelchangeCbxNewdbsel();
    void OnSelchangeCbxNewdrv();

    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL ChooseRestoreFile(const CString& initialName, const CString& filter, CString& chosen) override;

protected:
    BOOL InitMessages() override;
    BOOL InitControls(CParam* param) override;
    BOOL FillFields(CString& error) override;
    CString ReadyText() override;
    void StartRun() override;
};
