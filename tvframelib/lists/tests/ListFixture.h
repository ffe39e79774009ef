// A report list on a parent window that records what the list tells it and answers as told.
#pragma once

#include "tvframelib/lists/GLListCtrl.h"

#include "platform/mfc/MsgBox.h"
#include "platform/mfc/Wnd.h"

#include <map>
#include <string>
#include <vector>

namespace tv::test {

// Answers every message box with `answer` and keeps the texts.
struct Boxes {
    // The responder captures `this`, so the object has to stay where it is for as long as boxes
    // can appear. `answer` is captured by value.
    explicit Boxes(int answer)
    {
        tv::SetMessageBoxResponder([this, answer](const tv::MessageBoxRequest& r) {
            texts.push_back(r.text);
            return answer;
        });
    }
    // Removes the responder so that no later box calls into a destroyed object. A responder
    // installed earlier is not put back.
    ~Boxes() { tv::SetMessageBoxResponder({}); }
    std::vector<CString> texts;
};

class RecordingParent : public CWnd {
public:
    // The parameters are kept as raw numbers; if lParam was a pointer, the log does not own what
    // it points to.
    struct Sent {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Sent> log;
    // Replies by message number; a message without an entry is answered with 0. WM_GLL_ROWCOLOR
    // does not use this map but rowColours.
    std::map<UINT, LRESULT> answers;
    // Row colours: the answer to WM_APP+0x49 for a row (absent: 0).
    std::map<int, LRESULT> rowColours;
    int rowColourQuestions = 0;
    // -1 until the list asks about a row.
    int highestRowAsked = -1;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Covers 0x100 message numbers from WM_APP upwards, which includes the row colour
        // question.
        const bool listMessage = message >= WM_APP && message < WM_APP + 0x100;
        if (message == WM_COMMAND || message == NM_CUSTOMDRAW || listMessage) {
            // These three stay out of the log. Row colour questions are counted below instead, and
            // the other two still get their reply from `answers`.
            if (message != WM_GLL_ROWCOLOR && message != NM_CUSTOMDRAW && message != WM_GLL_ITEMCHANGED)
                log.push_back({message, wParam, lParam});
            if (message == WM_GLL_ROWCOLOR) {
                ++rowColourQuestions;
                highestRowAsked = std::max(highestRowAsked, static_cast<int>(wParam));
                const auto it = rowColours.find(static_cast<int>(wParam));
                return it == rowColours.end() ? 0 : it->second;
            }
            const auto it = answers.find(message);
            return it == answers.end() ? 0 : it->second;
        }
        // Everything else gets the ordinary window handling and leaves no trace in the log.
        return CWnd::WindowProc(message, wParam, lParam);
    }

    // The log as short texts: "cmd:60679", "key:46", "done:46", "page:34/1".
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        // Key messages other than WM_GLL_KEYDONE give no text, though the log itself still holds
        // them. A page request with wParam 34 and lParam 1 becomes "page:34/1".
        for (const Sent& s : log) {
            if (s.message == WM_COMMAND)
                out.push_back("cmd:" + std::to_string(s.wParam));
            else if (s.message == WM_GLL_KEYFIRST || s.message == WM_GLL_KEY)
                continue;
            else if (s.message == WM_GLL_KEYDONE)
                out.push_back("done:" + std::to_string(s.wParam));
            else if (s.message == WM_GLL_LOADPAGE)
                out.push_back("page:" + std::to_string(s.wParam) + "/" + std::to_string(s.lParam));
            else
                out.push_back("msg:" + std::to_string(s.message));
        }
        return out;
    }
};

// A shown parent with a report list of `columns` columns ("Στήλη 0", ...), 100 pixels each.
struct ListOnParent {
    // Declared before the list, so it is constructed first and destroyed last.
    RecordingParent parent;
    CGLListCtrl list;

    // With `columns` 0 the list starts without columns and a test adds its own. A width of 400
    // makes the parent 440 wide and puts the list from x = 10 to 410.
    explicit ListOnParent(int columns = 3, DWORD style = LVS_REPORT | LVS_EDITLABELS, int width = 400)
    {
        parent.CreateEx(0, u"", u"Κατάλογος ειδών", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width + 40, 300, nullptr, nullptr);
        list.Create(WS_CHILD | WS_VISIBLE | style, CRect(10, 10, 10 + width, 260), &parent, 1001);
        list.OnInit(TRUE, FALSE, FALSE);
        for (int i = 0; i < columns; ++i) {
            CString title;
            title.Format("Στήλη %d", i);
            list.m_Columns.AddColumn(title, CString(), 100, 20, 0, CString(), 1, 1, CString(), 0, CString(), 0, CString(), CString());
            list.InsertColumnEx(i, title, LVCFMT_LEFT, 100);
        }
    }
    // Destroys the child window before its parent, so the list is closed by its own call and not
    // by the parent's destruction.
    ~ListOnParent()
    {
        list.DestroyWindow();
        parent.DestroyWindow();
    }
};

} // namespace tv::test
