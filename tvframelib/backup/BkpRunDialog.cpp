// What the backup and the restore dialog share: the set-up on the first paint, the status line,
// the run's progress display and labels, the worker thread and closing from code.
#include "tvframelib/backup/BkpDialogs.h"

#include "platform/mfc/Controls.h"
#include "platform/mfc/FileDialog.h"
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/WinThread.h"
#include "platform/rc/Resources.h"
#include "tvframelib/backup/BackupResource.h"
#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/params/Param.h"

namespace {

// Thread entry. The dialog passed in must outlive the thread. The exit code is always 0; the
// outcome of the run is kept in m_nResult.
UINT BkpWorkerProc(LPVOID param)
{
    static_cast<CBkpRunDialog*>(param)->DoWork();
    return 0;
}

} // namespace

HINSTANCE BkpModule()
{
    return tv::rc::FindModule(QStringLiteral("TVFrameLibBackup"));
}

// The library's own module is searched first, so a dialog with the same number elsewhere does not
// take its place; the general lookup is the fallback. The pointer leads into the resource tables
// and is not the caller's to free.
const tv::rc::DialogTemplate* BkpTemplate(UINT id)
{
    if (const tv::rc::Module* module = tv::rc::ModuleOf(BkpModule())) {
        auto it = module->dialogs.find(tv::rc::Key(id));
        if (it != module->dialogs.end())
            return &it->second;
    }
    return tv::rc::FindDialog(tv::rc::Key(id));
}

CBkpRunDialog::CBkpRunDialog(UINT templateId, const char* group, CWnd* parent)
    : CADODialog(templateId, parent), m_strGroup(group)
{
    InitModalIndirect(BkpTemplate(templateId), parent);
    // Data errors stay quiet until OnPostOpen copies the dialog's own m_bShowErrors setting.
    m_GenData.m_bShowErrors = FALSE;
    m_strDialogName = CString(group);
}

CBkpRunDialog::~CBkpRunDialog() = default;

// The engine works on the worker thread while the controls belong to the GUI thread, so what it
// shows goes through here. `call`, and locals such as the text in SetStatusMsg, are captured by
// reference: this relies on the call having finished before RunOnGuiThread returns.
void CBkpRunDialog::OnGui(const std::function<void()>& call)
{
    tv::RunOnGuiThread([&call]() -> LRESULT {
        call();
        return 0;
    });
}

// The group is set before each lookup, so the number is always read within this dialog's own
// messages.
CString CBkpRunDialog::Text(UINT number, const char* defaultText)
{
    m_GenData.SetMsgGroup(m_strGroup);
    return m_GenData.GetMessageStr(number, CString(defaultText)).strPrompt;
}

CString CBkpRunDialog::GeneralText(UINT number, const char* defaultText)
{
    return CTVSession::m_GenMsgs.GetMessageStr(number, CString(defaultText), CString("GENERAL")).strPrompt;
}

// Empty while the status bar has no window yet.
CString CBkpRunDialog::GetStatusBarText()
{
    CXStatusBar& bar = GetStatusBar();
    return bar.GetSafeHwnd() ? bar.GetPaneText(0) : CString();
}

// Subclasses a label on first use and keeps it in m_Labels, so a later call for the same id finds
// the attached object instead of subclassing again. Gives nullptr when the array is full, the
// control does not exist or subclassing fails.
CXStatic* CBkpRunDialog::Label(int id)
{
    for (int i = 0; i < m_nLabelCount; ++i)
        if (m_Labels[i].GetDlgCtrlID() == id)
            return &m_Labels[i];
    if (m_nLabelCount == static_cast<int>(std::size(m_Labels)) || !GetDlgItem(id))
        return nullptr;
    CXStatic& label = m_Labels[m_nLabelCount];
    if (!label.SubclassDlgItem(static_cast<UINT>(id), this))
        return nullptr;
    // Counted only after success, so a failed attempt leaves the slot free for the next label.
    ++m_nLabelCount;
    return &label;
}

void CBkpRunDialog::ColourLabel(int id, COLORREF text, COLORREF back)
{
    if (CXStatic* label = Label(id))
        label->SetColors(text, back, static_cast<DWORD>(-1));
}

CString CBkpRunDialog::LabelText(int id) const
{
    CString text;
    GetDlgItemText(id, text);
    return text;
}

void CBkpRunDialog::SetDlgItemVisible(int id)
{
    if (CWnd* item = GetDlgItem(id)) {
        item->ShowWindow(SW_SHOW);
        Invalidate();
    }
}

void CBkpRunDialog::SetDlgItemInvisible(int id)
{
    if (CWnd* item = GetDlgItem(id)) {
        item->ShowWindow(SW_HIDE);
        // The dialog is repainted, not the control: a hidden control draws nothing, and the area
        // it covered has to be filled again.
        Invalidate();
    }
}

void CBkpRunDialog::SetDlgItemEnabled(int id)
{
    if (CWnd* item = GetDlgItem(id)) {
        item->EnableWindow(TRUE);
        item->Invalidate();
    }
}

void CBkpRunDialog::SetDlgItemDisabled(int id)
{
    if (CWnd* item = GetDlgItem(id)) {
        item->EnableWindow(FALSE);
        item->Invalidate();
    }
}

// Builds the window parts only. The slower reading of parameters waits for OnPostOpen at the first
// paint, so the dialog can show its "please wait" text meanwhile. An m_nAnimateId of 0 means the
// dialog has no clip.
BOOL CBkpRunDialog::OnInitDialog()
{
    CADODialog::OnInitDialog();
    CreateStatusBar(2);
    SetIdleMessage(0u);
    RepositionsCtrls();
    if (m_nAnimateId)
        m_Animate.SubclassDlgItem(static_cast<UINT>(m_nAnimateId), this);
    SetStatusText(GeneralText(171, "171, Αρχικές ρυθμίσεις. Παρακαλώ περιμένετε ..."));
    return TRUE;
}

// Second half of the set-up, sent once by WindowProc. Either the dialog becomes ready, or the user
// gets a message and the dialog closes with m_bReady not set.
void CBkpRunDialog::OnPostOpen()
{
    BeginWaitCursor();
    m_GenData.SetConnectionPtr(m_pConnection);
    m_GenData.m_bShowErrors = m_bShowErrors;
    CParam param;
    param.SetConnectionPtr(m_pConnection);
    CString error;
    // The first step that fails stops the rest. FillFields alone can supply an error text; for the
    // other two `error` stays empty and general message 172 is shown.
    const BOOL ready = InitMessages() && InitControls(&param) && FillFields(error);
    EndWaitCursor();
    if (ready) {
        SetStatusText(ReadyText());
        m_bReady = TRUE;
        return;
    }
    SetStatusText(CString());
    if (error.IsEmpty())
        error = GeneralText(172, "172, Σφάλμα κατά την ανάγνωση των παραμέτρων !\nΗ φόρμα θα κλείσει.");
    AfxMessageBox(error, MB_ICONERROR);
    SetStatusText(GeneralText(173, "173, Έξοδος, παρακαλώ περιμένετε . . ."));
    CloseFromCode();
}

// WindowProc turns this key message into EndDialog(IDCANCEL). It does not pass through OnCancel,
// so the m_bRunning test there does not hold it up.
void CBkpRunDialog::CloseFromCode()
{
    SendMessage(WM_KEYDOWN, VK_CANCEL, 0);
}

// Ignored during a run, because the worker is still using the dialog. DoWork clears m_bRunning
// when the run is over.
void CBkpRunDialog::OnCancel()
{
    if (m_bRunning)
        return;
    CADODialog::OnCancel();
}

void CBkpRunDialog::OnTimerTick(UINT_PTR id)
{
    if (id != static_cast<UINT_PTR>(m_nProgressTimer))
        return;
    if (auto* bar = static_cast<CProgressCtrl*>(GetDlgItem(m_nProgressId))) {
        // Shows activity, not an amount: two steps per tick, and after 98 and 100 the next value,
        // 102, wraps to 0.
        const int pos = bar->GetPos() + 2;
        bar->SetPos(pos > 100 ? 0 : pos);
    }
}

LRESULT CBkpRunDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        if (!m_bPostOpenSent) {
            // Set before the message is sent: OnPostOpen can open a message box, and a paint
            // arriving meanwhile would otherwise start the set-up again.
            m_bPostOpenSent = TRUE;
            SendMessage(WM_POSTOPEN, 0, 0);
        }
        break;
    case WM_POSTOPEN:
        OnPostOpen();
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_CANCEL) {
            EndDialog(IDCANCEL);
            return 0;
        }
        break;
    case WM_TIMER:
        OnTimerTick(static_cast<UINT_PTR>(wParam));
        break;
    default:
        break;
    }
    return CADODialog::WindowProc(message, wParam, lParam);
}

// Closes the connection if it is open and opens it with the given string. A failure is reported to
// the user and sets m_nResult to 3, replacing the result of the run.
BOOL CBkpRunDialog::Reconnect(const CString& connectionString)
{
    try {
        if (m_pConnection->GetState() == adStateOpen)
            m_pConnection->Close();
        m_pConnection->Open(_bstr_t(connectionString), _bstr_t(""), _bstr_t(""), adOptionUnspecified);
        return TRUE;
    } catch (const _com_error&) {
        m_nResult = 3;
        OnGui([this] { AfxMessageBox(Text(152, "152, Σφάλμα σύνδεσης με τη Βάση Δεδομένων !"), MB_ICONERROR); });
        return FALSE;
    }
}

void CBkpRunDialog::StartWorker()
{
    m_pWorker = AfxBeginThread(BkpWorkerProc, this);
    if (m_pWorker)
        m_pWorker->m_pMainWnd = CTVSession::m_pTVMainWnd;
}

// The run takes its drive, folder, database and server from the labels, so it works with exactly
// what the user sees.
void CBkpRunDialog::PrepareRun(BKP_PARAMS_REC& params, const CString& serverPath)
{
    SetDlgItemInvisible(IDC_BKP_VIEWLOG);
    SetDlgItemInvisible(IDC_BKP_CLEARLOG);
    SetDlgItemVisible(m_nProgressId);
    params.strDrive = LabelText(IDC_BKP_DRV);
    params.strWorkPath = LabelText(IDC_BKP_PATH);
    params.strDatabase = LabelText(IDC_BKP_DBNAME);
    params.strLogName = m_strLogFile;
    params.strServer = LabelText(IDC_BKP_SERVER);
    params.strServerPath = serverPath;
}

// Runs the engine with this dialog as its display for one direction; the engine tests the pointer
// before showing anything. Reconnect comes after m_nResult is stored, so that its failure code is
// not overwritten.
void CBkpRunDialog::RunEngine(CBkpCommon& engine, BOOL backup, const CString& connectionString)
{
    engine.m_pConnection = m_pConnection;
    (backup ? engine.m_pBackupDlg : engine.m_pRestoreDlg) = this;
    m_nResult = backup ? engine.DoBackupDB() : engine.DoRestoreDB();
    Animate(FALSE);
    if (m_pConnection)
        Reconnect(connectionString);
}

// Uses an engine of its own, just for the log, with the work path built from the labels. An id
// other than IDC_BKP_VIEWLOG deletes the log.
void CBkpRunDialog::OnLogButton(UINT id, CWnd* next)
{
    CBkpCommon engine;
    engine.m_Params.strWorkPath = engine.GetBkpPath(LabelText(IDC_BKP_DRV), LabelText(IDC_BKP_PATH));
    if (id == IDC_BKP_VIEWLOG)
        engine.LogFileView(m_strLogFile);
    else
        engine.LogFileDelete(m_strLogFile);
    if (next)
        next->SetFocus();
}

// Body of the worker thread. The command timeout is raised to 1800 seconds, half an hour, because
// a server backup or restore can run far longer than an ordinary command; the earlier value is put
// back afterwards.
void CBkpRunDialog::DoWork()
{
    long saved = 30;
    if (m_pConnection) {
        saved = m_pConnection->GetCommandTimeout();
        m_pConnection->PutCommandTimeout(1800);
    }
    StartRun();
    OnGui([this] {
        // Cleared before AfterRun, so the user can cancel the dialog again from here on.
        m_bRunning = FALSE;
        AfterRun();
    });
    if (m_pConnection)
        m_pConnection->PutCommandTimeout(saved);
    // Must stay the last step: once the dialog's loop ends the object may go, and nothing here may
    // touch it afterwards.
    OnGui([this] { CloseFromCode(); });
}

// ---- what the engine shows ----

void CBkpRunDialog::SetStatusMsg(const CString& text)
{
    OnGui([this, &text] { SetStatusText(text); });
}

// Begins a phase of unknown length, with the bar moved by the timer. Each call needs an EndWork,
// which kills the timer and closes the clip.
void CBkpRunDialog::StartWork()
{
    OnGui([this] {
        PlayClip();
        if (auto* bar = static_cast<CProgressCtrl*>(GetDlgItem(m_nProgressId))) {
            bar->SetRange32(0, 100);
            bar->SetPos(0);
        }
        SetTimer(static_cast<UINT_PTR>(m_nProgressTimer), 1000);
    });
}

void CBkpRunDialog::EndWork()
{
    OnGui([this] {
        KillTimer(static_cast<UINT_PTR>(m_nProgressTimer));
        if (auto* bar = static_cast<CProgressCtrl*>(GetDlgItem(m_nProgressId))) {
            // ShowProgress may have left the range at 0-1000; the timer counts in 0-100.
            bar->SetRange32(0, 100);
            bar->SetPos(99);
            bar->SetPos(0);
        }
        StopClip();
    });
}

// Pausing remembers the bar's position and resuming puts it back. The range is left alone, so the
// position is valid in either scale.
void CBkpRunDialog::PauseWork(BOOL pause)
{
    OnGui([this, pause] {
        auto* bar = static_cast<CProgressCtrl*>(GetDlgItem(m_nProgressId));
        if (pause) {
            KillTimer(static_cast<UINT_PTR>(m_nProgressTimer));
            m_nPausedPos = bar ? bar->GetPos() : 0;
            if (m_Animate.GetSafeHwnd())
                m_Animate.Stop();
            return;
        }
        PlayClip();
        if (bar)
            bar->SetPos(m_nPausedPos);
        SetTimer(static_cast<UINT_PTR>(m_nProgressTimer), 1000);
    });
}

void CBkpRunDialog::Animate(BOOL play)
{
    OnGui([this, play] {
        if (play)
            PlayClip();
        else
            StopClip();
    });
}

void CBkpRunDialog::PlayClip()
{
    if (!m_Animate.GetSafeHwnd())
        return;
    // The library's own clip: an application's resources may use the same number.
    m_Animate.SendMessage(ACM_OPEN, reinterpret_cast<WPARAM>(BkpModule()),
                          reinterpret_cast<LPARAM>(MAKEINTRESOURCE(IDR_BKP_COPY_AVI)));
    // From the first frame to the last (0xFFFF), repeated until StopClip.
    m_Animate.Play(0, 0xFFFF, static_cast<UINT>(-1));
}

void CBkpRunDialog::StopClip()
{
    if (!m_Animate.GetSafeHwnd())
        return;
    m_Animate.Stop();
    m_Animate.Close();
}

void CBkpRunDialog::ShowProgress(const CString& caption, LONGLONG done, LONGLONG total)
{
    OnGui([this, caption, done, total] {
        if (auto* bar = static_cast<CProgressCtrl*>(GetDlgItem(m_nProgressId))) {
            bar->SetRange32(0, 1000);
            // Thousandths of the total: 3 MB of 12 MB gives 250. The product is formed in 64 bits,
            // since in 32 bits it would overflow beyond about 2 MB. A total of 0 shows an empty
            // bar instead of dividing by zero.
            bar->SetPos(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
        }
        // An empty caption, as CopyPiece passes, leaves the status line as it is.
        if (!caption.IsEmpty())
            SetStatusText(caption);
    });
}

void CBkpRunDialog::SetNumberLabel(const CString& text, COLORREF textColour, COLORREF backColour)
{
    OnGui([=, this] {
        SetDlgItemText(IDC_BKP_DISKNO, text);
        ColourLabel(IDC_BKP_DISKNO, textColour, backColour);
    });
}

// `which` 0 is the zipped size; any other value is the original size.
void CBkpRunDialog::SetSizeLabel(int which, const CString& text, COLORREF textColour, COLORREF backColour)
{
    const int id = which == 0 ? IDC_BKP_ZIPSIZE : IDC_BKP_ORIGSIZE;
    OnGui([=, this] {
        SetDlgItemText(id, text);
        ColourLabel(id, textColour, backColour);
    });
}

// A dialog that does not override this offers no file. GetRestoreFileName takes FALSE as "nothing
// chosen", and the reassembly from a hard disk ends there.
BOOL CBkpRunDialog::ChooseRestoreFile(const CString&, const CString&, CString&)
{
    return FALSE;
}
