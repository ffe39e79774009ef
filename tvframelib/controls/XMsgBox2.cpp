// CXMsgBox2 (see XMsgBox2.h).
#include "tvframelib/controls/XMsgBox2.h"

#include "platform/mfc/Controls.h"
#include "platform/mfc/MsgBox.h"
#include "platform/win32/System.h"
#include "tvframelib/controls/XMsgBox.h"

#include <mutex>

namespace {

// Shows the system message box with its captions and icon replaced through a CBT hook on the
// calling thread. The constructor fills one process-wide state and installs the hook, and the
// setters then edit that state. MsgBoxEx copies it and runs the box; while the box is being
// activated, HookProc calls Relabel, which writes the stored icon and captions into its controls.
// The state is read and written only under its mutex, which is not held while the box is open.
constexpr int kIconControl = 20;   // the system box's icon

struct BoxState {
    std::mutex mutex;
    HWND owner = nullptr;
    CString text;
    CString title;
    DWORD style = 0;
    HICON icon = nullptr;
    CStringArray captions;
    HHOOK hook = nullptr;
};

BoxState& State()
{
    static BoxState s;
    return s;
}

} // namespace

IMPLEMENT_DYNAMIC(CXMsgBox2, CWnd)

CXMsgBox2::CXMsgBox2(CWnd* owner, LPCTSTR text, LPCTSTR title, DWORD style)
{
    BoxState& s = State();
    {
        // The inner scope frees the mutex before InstallHook takes it again; std::mutex is not
        // recursive, so holding it here would deadlock.
        std::lock_guard<std::mutex> lock(s.mutex);
        s.owner = owner ? owner->GetSafeHwnd() : nullptr;
        s.text = CString(text);
        s.title = CString(title);
        s.style = style;
        s.icon = nullptr;
        s.captions.RemoveAll();
    }
    InstallHook();
}

CXMsgBox2::~CXMsgBox2() = default;

void CXMsgBox2::SetCaptions(UINT id, const CString& caption)
{
    BoxState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Sized before the id test, so slots 0-7 exist from the first call on; captions already set
    // are kept.
    s.captions.SetSize(8);
    if (id <= 7)
        s.captions[static_cast<INT_PTR>(id)] = caption;
}

void CXMsgBox2::SetDefaultCaptions()
{
    DWORD style = 0;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        // Clears bits 4-15 (icon, default button, modality) and keeps the button type and the high
        // bits. For example 0x124, yes/no with a question icon and second default button, becomes
        // 4, MB_YESNO.
        style = State().style & ~0x0000FFF0u;
    }
    const CString ok("ΟΚ"), cancel("Άκυρο"), abort("&Ματαίωση"), retry("&Επανάληψη"), ignore("Πα&ράβλεψη"),
        yes("&Ναι"), no("Ό&χι"), cont("&Συνέχεια");
    switch (style) {
    case MB_OK: SetCaptions(IDOK, ok); break;
    case MB_OKCANCEL: SetCaptions(IDOK, ok), SetCaptions(IDCANCEL, cancel); break;
    case MB_ABORTRETRYIGNORE: SetCaptions(IDABORT, abort), SetCaptions(IDRETRY, retry), SetCaptions(IDIGNORE, ignore); break;
    case MB_YESNOCANCEL: SetCaptions(IDYES, yes), SetCaptions(IDNO, no), SetCaptions(IDCANCEL, cancel); break;
    case MB_YESNO: SetCaptions(IDYES, yes), SetCaptions(IDNO, no); break;
    case MB_RETRYCANCEL: SetCaptions(IDRETRY, retry), SetCaptions(IDCANCEL, cancel); break;
    case MB_CANCELTRYCONTINUE: SetCaptions(IDCANCEL, cancel), SetCaptions(IDRETRY, retry), SetCaptions(IDCONTINUE, cont); break;
    case 7: SetCaptions(IDCANCEL, cancel); break;
    default: break;
    }
}

void CXMsgBox2::SetMsgIcon(HICON icon)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().icon = icon;
}

void CXMsgBox2::SetStandardIcon(LPCTSTR name)
{
    SetMsgIcon(tv::controls::LoadStandardIcon(name));
}

CString CXMsgBox2::GetCaption(UINT id)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    if (id > 7 || static_cast<INT_PTR>(id) >= State().captions.GetSize())
        return CString();
    return State().captions[static_cast<INT_PTR>(id)];
}

HICON CXMsgBox2::GetMsgIcon()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().icon;
}

HHOOK CXMsgBox2::InstallHook()
{
    BoxState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The constructor and MsgBoxEx both come here; the second call finds the handle and adds no
    // second hook. The hook covers only the thread that installed it, so the box must be shown
    // from that thread.
    if (!s.hook)
        s.hook = SetWindowsHookEx(WH_CBT, &CXMsgBox2::HookProc, nullptr, GetCurrentThreadId());
    return s.hook;
}

void CXMsgBox2::RemoveHook()
{
    BoxState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.hook)
        UnhookWindowsHookEx(s.hook);
    // Cleared so that the next InstallHook hooks again.
    s.hook = nullptr;
}

void CXMsgBox2::Relabel(HWND box)
{
    if (HICON icon = GetMsgIcon()) {
        if (HWND image = ::GetDlgItem(box, kIconControl))
            ::SendMessage(image, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    }
    for (UINT id = 1; id <= 7; ++id) {
        const CString caption = GetCaption(id);
        // An empty caption means none was set, and the button keeps the system's label.
        if (caption.IsEmpty())
            continue;
        if (HWND button = ::GetDlgItem(box, static_cast<int>(id)))
            ::SetWindowText(button, caption.GetString());
    }
}

LRESULT CXMsgBox2::HookProc(int code, WPARAM wParam, LPARAM lParam)
{
    HHOOK hook = nullptr;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        hook = State().hook;
    }
    // At activation the box's controls already exist, so they can be found by id.
    if (code == HCBT_ACTIVATE)
        Relabel(reinterpret_cast<HWND>(wParam));
    return CallNextHookEx(hook, code, wParam, lParam);
}

int CXMsgBox2::MsgBoxEx()
{
    HWND owner = nullptr;
    CString text, title;
    DWORD style = 0;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        owner = State().owner;
        text = State().text;
        title = State().title;
        style = State().style;
    }
    // Does nothing for the first box, whose hook the constructor installed; a second call on the
    // same object needs a new one.
    InstallHook();
    const int result = ::MessageBox(owner, text.GetString(), title.GetString(), style);
    RemoveHook();
    return result;
}
