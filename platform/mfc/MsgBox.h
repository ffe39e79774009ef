// Message boxes with Windows' style bits and results, and the test responder.
//
//  1. Every box (AfxMessageBox, CWnd::MessageBox, ::MessageBox) is shown on the GUI thread; a
//     box opened on another thread is served there while the caller waits (its thread keeps
//     handling messages sent to it).
//  2. AfxMessageBox goes through CWinApp::DoMessageBox when an application object exists.
//  3. When a responder is installed it answers instead of a real window: it gets the text,
//     caption, style and owner and returns the button id. Without a responder on the
//     offscreen platform (tests) the box answers its default button and says so on stderr,
//     so that nothing ever waits for a user who is not there. A program without a QApplication
//     (a console tool on a QCoreApplication) answers every box, the library's own boxes too,
//     with its cautious answer (MessageBoxCautiousAnswer: No, Cancel, Abort; OK only for a box
//     of OK alone), never with a default chosen for a person in front of it: nothing is
//     deleted, replaced or tried again on nobody's word. Its text and the answer go to stderr,
//     no window is made, and the program goes on.
//  4. Buttons show the texts set per button id (SetMessageBoxButtonText); the defaults are the
//     ones a Greek Windows shows.
//  5. When the asking thread has a WH_CBT hook (Hooks.h), the box is first made as a window of
//     that thread: a "#32770" window captioned with the title, holding the prompt (static
//     0xFFFF), its icon (static 20) and one "Button" child per button id. Its hooks get
//     HCBT_CREATEWND for the box and then HCBT_ACTIVATE (wParam the box); the caption, button
//     texts and icon they leave are the ones shown (and given to the responder). The window is destroyed when the box is answered.
#pragma once

#include "platform/mfc/String.h"

#include <functional>
#include <utility>
#include <vector>

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_CANCELTRYCONTINUE = 0x00000006;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONSTOP = 0x00000010;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFBUTTON4 = 0x00000300;
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_HELP = 0x00004000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;
constexpr UINT MB_RIGHT = 0x00080000;

namespace tv {

struct MessageBoxRequest {
    CString text;
    CString caption;
    UINT type = 0;
    HWND owner = nullptr;
    DWORD threadId = 0;   // the thread that asked
    // The buttons in display order with the texts they show.
    std::vector<std::pair<int, CString>> buttons;
    // An icon set in place of the style's (by a hook, on the box's icon control 20); null when
    // the style's own icon is shown.
    HICON icon = nullptr;
    // The button a box nobody can see answers; 0: the style's default (MessageBoxDefault).
    int defaultButton = 0;
};

// What a responder answers for a box it leaves to the user (or, offscreen, to its default).
constexpr int kNotAnswered = -1;
// Answers a box with a button id, or kNotAnswered. Runs on the GUI thread.
using MessageBoxResponder = std::function<int(const MessageBoxRequest&)>;
// Installs (or, with an empty function, removes) the responder.
void SetMessageBoxResponder(MessageBoxResponder responder);

// The button ids of a style, in display order (MB_OK: IDOK; MB_YESNOCANCEL: IDYES, IDNO,
// IDCANCEL; ...); an unknown type counts as MB_OK.
std::vector<int> MessageBoxButtons(UINT type);
// The default button of a style (MB_DEFBUTTONn picks the n-th, past the last: the first).
int MessageBoxDefault(UINT type);
// The answer of a box in a program without a screen, among its buttons (req.buttons, else
// its style's): Cancel where it has one, else No, else Abort (Abort/Retry/Ignore), OK only
// for a box of OK alone; a box of the caller's own buttons with none of these: its default.
int MessageBoxCautiousAnswer(const MessageBoxRequest& req);
// Text of a button id (IDOK..IDCONTINUE); empty for other ids.
CString MessageBoxButtonText(int id);
void SetMessageBoxButtonText(int id, const CString& text);

// Shows the box (responder, or a real modal box on the GUI thread); the chosen button id.
// A box closed without a choice answers IDCANCEL when it has a Cancel button, else its
// default (as Windows answers Esc/close).
int ShowMessageBox(HWND owner, const CString& text, const CString& caption, UINT type);

// A box that its caller draws itself (a library box with its own buttons and ids): the
// installed responder answers it from `req` (on the GUI thread) and `answer` receives the
// button id. In a program without a QApplication a box the responder leaves is answered as
// point 3 says (stderr, the default button). False when no responder is installed or it leaves
// the box to the user (kNotAnswered) and windows can be shown, so that the caller shows its own.
bool AskMessageBoxResponder(const MessageBoxRequest& req, int& answer);

// Whether the last box the calling thread asked (ShowMessageBox, AfxMessageBox, ::MessageBox,
// AskMessageBoxResponder) was answered by nobody: no responder answered it in a program
// without a screen, so its answer is the cautious one. A loop that would ask again ends.
bool LastMessageBoxUnanswered();

} // namespace tv

// The application's box (CWinApp::DoMessageBox), caption the program's name.
int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(const CString& text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);
// The text of string resource `promptId` (empty when it does not exist).
int AfxMessageBox(UINT promptId, UINT type = MB_OK, UINT helpId = static_cast<UINT>(-1));
// A null caption shows "Σφάλμα" as Windows' default caption ("Error").
int MessageBox(HWND owner, LPCTSTR text, LPCTSTR caption, UINT type);
BOOL MessageBeep(UINT type);
