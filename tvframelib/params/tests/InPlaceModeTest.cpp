// The code-entry field inside an in-place lookup panel: Esc ends the edit, a completed leave
// ends it with the exit code of its key, a failed check keeps the field.
#include "tvframelib/params/GetPrmEditCtrl.h"

#include "platform/mfc/Controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class HostWindow : public CWnd {
public:
    std::vector<UINT> received;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PRM_INPLACE_END || message == WM_PRM_INPLACE_CLOSE)
            received.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class Panel : public CPrmInPlacePanel {
public:
    CWnd* host = nullptr;
    int kind = 0;
    BOOL leaveEnds = TRUE;
    int exitCode = -1;
    CWnd* GetHostWnd() override { return host; }
    int GetKind() const override { return kind; }
    BOOL LeaveEndsEdit() const override { return leaveEnds; }
    void MarkEnded(int code) override { exitCode = code; }
};

// A field whose check passes for "100" only.
class Field : public CGetPrmEditCtrl {
public:
    void CheckValueNoList() override
    {
        CString text;
        GetWindowText(text);
        if (text == CString("100"))
            MoveOut();
    }
};

TEST(InPlaceMode, KeysEndTheEditWithTheirExitCodes)
{
    HostWindow host;
    host.CreateEx(0, u"", u"Γραμμές παραγγελίας", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 120, nullptr, nullptr);
    CEdit next;
    Field field;
    field.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 200, 32), &host, 101);
    next.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, CRect(10, 40, 200, 62), &host, 102);
    Panel panel;
    panel.host = &host;
    field.m_bMdiMode = TRUE;
    field.m_pMdiPanel = &panel;

    const std::vector<UINT> ended = {WM_PRM_INPLACE_END, WM_PRM_INPLACE_CLOSE};
    struct Case {
        const char* text;
        UINT key;
        UINT mods;
        int kind;
        int exitCode;   // -1: the panel was not marked
        bool endMessages;
    };
    const Case cases[] = {
        {"100", VK_RETURN, 0, 0, 0, true},
        {"100", VK_TAB, 0, 0, 0, true},
        {"100", VK_DOWN, 0, 4, 0, true},
        {"100", VK_UP, 0, 0, 1, true},
        {"100", VK_UP, MK_CONTROL, 4, 2, true},
        {"100", VK_UP, MK_CONTROL, 0, 1, true},     // Ctrl+Up only counts on a lookup column
        {"100", VK_DOWN, MK_CONTROL, 4, 3, true},
        {"999", VK_RETURN, 0, 0, -1, false},         // the check failed: the edit goes on
        {"999", VK_ESCAPE, 0, 0, -1, true},          // Esc ends it without a code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " key " << c.key << " mods " << c.mods << " kind " << c.kind);
        host.received.clear();
        panel.exitCode = -1;
        panel.kind = c.kind;
        field.SetWindowText(CString(c.text));
        field.SetFocus();
        tv::SendKey(c.key, c.mods);
        EXPECT_EQ(panel.exitCode, c.exitCode);
        EXPECT_EQ(host.received, c.endMessages ? ended : std::vector<UINT>());
    }

    // A panel whose leave does not end the edit only moves on.
    panel.leaveEnds = FALSE;
    host.received.clear();
    field.SetWindowText(CString("100"));
    field.SetFocus();
    tv::SendKey(VK_RETURN);
    EXPECT_TRUE(host.received.empty());
    field.m_pMdiPanel = nullptr;
    host.DestroyWindow();
}

} // namespace
