// Message boxes: style bits and answers, the responder, boxes opened by worker threads.
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/WinThread.h"
#include "platform/mfc/Wnd.h"
#include "tests/support/GuiHelpers.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

TEST(MessageBoxes, StylesGiveButtonsAndDefaults)
{
    struct Case {
        UINT type;
        std::vector<int> buttons;
        int def;
    } cases[] = {
        {MB_OK, {IDOK}, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE},
        {MB_YESNOCANCEL | MB_ICONQUESTION, {IDYES, IDNO, IDCANCEL}, IDYES},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO},
        {MB_RETRYCANCEL | MB_DEFBUTTON4, {IDRETRY, IDCANCEL}, IDRETRY},   // past the last: the first
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, IDCONTINUE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tv::MessageBoxButtons(c.type), c.buttons) << c.type;
        EXPECT_EQ(tv::MessageBoxDefault(c.type), c.def) << c.type;
    }
    EXPECT_EQ(tv::MessageBoxButtonText(IDYES), CString("&Ναι"));
    tv::SetMessageBoxButtonText(IDYES, CString("Ναι!"));
    EXPECT_EQ(tv::MessageBoxButtonText(IDYES), CString("Ναι!"));
    tv::SetMessageBoxButtonText(IDYES, CString("&Ναι"));
    EXPECT_EQ(tv::MessageBoxButtonText(42), CString());
}

class App : public CWinApp {
public:
    App() : CWinApp(u"OrderDialer") {}
    int boxes = 0;
    int DoMessageBox(LPCTSTR prompt, UINT type, UINT id) override
    {
        ++boxes;
        return CWinApp::DoMessageBox(prompt, type, id);
    }
};

TEST(MessageBoxes, AfxMessageBoxGoesThroughTheApplicationAndTheResponder)
{
    App app;
    tv::test::MessageBoxAnswers answers({IDNO});
    EXPECT_EQ(AfxMessageBox(CString("Είστε βέβαιος για την έξοδο από την εφαρμογή;"), MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(AfxMessageBox("Τέλος"), IDOK);   // queue empty: the default button
    EXPECT_EQ(app.boxes, 2);
    const auto shown = answers.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, CString("Είστε βέβαιος για την έξοδο από την εφαρμογή;"));
    EXPECT_EQ(shown[0].caption, CString("OrderDialer"));
    EXPECT_EQ(shown[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(shown[0].threadId, GetCurrentThreadId());
}

UINT workerShowsBox(LPVOID p)
{
    auto* counter = static_cast<std::atomic<int>*>(p);
    const int answer = MessageBox(nullptr, u"OnReceive error: 10054", u"OrderDialer", MB_RETRYCANCEL);
    counter->fetch_add(1);
    return static_cast<UINT>(answer);
}

TEST(MessageBoxes, WorkerBoxIsAnsweredOnTheGuiThreadWhileItKeepsRunning)
{
    tv::test::MessageBoxAnswers answers({IDRETRY});
    std::atomic<int> done{0};
    // The GUI thread keeps running timers while the worker waits for its answer.
    CWnd timerWnd;
    ASSERT_TRUE(timerWnd.CreateEx(0, u"", u"t", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
    CWinThread* worker = AfxBeginThread(workerShowsBox, &done, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(worker, nullptr);
    const DWORD workerId = worker->m_nThreadID;
    const HANDLE handle = tv::test::ResumeKeepingHandle(worker);
    EXPECT_EQ(tv::WaitWithMessageLoop(handle, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(handle, &code));
    EXPECT_EQ(code, static_cast<DWORD>(IDRETRY));
    EXPECT_EQ(done.load(), 1);
    const auto shown = answers.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, CString("OnReceive error: 10054"));
    EXPECT_EQ(shown[0].threadId, workerId);
    CloseHandle(handle);
    timerWnd.DestroyWindow();
}

} // namespace
