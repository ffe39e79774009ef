// CXMsgBox: the library's message box with Greek button captions, built at run time: a
// read-only message (plain or rich text) sized to its text, an optional icon, and any number of
// push buttons, each with its own command id, caption, default and escape role.
//
//  1. Metrics 0-9 are dialog units of the box's font (margins, gaps, button padding, smallest
//     button width); 10-17 are pixels worked out when the box starts; 18 and 19 are the ids of
//     the default and escape buttons (-1: none). Set/GetMetric accept indexes 0-19 only.
//  2. Escape, Ctrl+Break and the close button end the box with the escape id unless it is -1;
//     Enter ends it with the default id, the focused button becoming the default first.
//  3. Help (id 9) sends ID_HELP to the session's main window, when there is one, and leaves the
//     box open; any other button ends the box with its id.
//  4. Run: a message-box responder (tests) answers from the text, title, style and the buttons
//     with their captions; otherwise the box runs modally from its template in memory.
#pragma once

#include "platform/mfc/Collections.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialog.h"
#include "platform/rc/Resources.h"

#include <memory>

// The system icons by their IDI_ numbers.
#ifndef IDI_APPLICATION
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
#define IDI_WINLOGO MAKEINTRESOURCE(32517)
#define IDI_ERROR IDI_HAND
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_INFORMATION IDI_ASTERISK
#endif

constexpr UINT MB_USERICON = 0x00000080;
constexpr UINT ID_HELP = 0xE146;

namespace tv::controls {
// The icon of a system icon name (IDI_HAND ...); null for other names.
HICON LoadStandardIcon(LPCTSTR name);
} // namespace tv::controls

// A button of the message box: owner-drawn (BS_OWNERDRAW), it paints its own face: the button
// face, a raised edge (sunk while pressed), a dark frame while it is the default or has the
// focus, the caption centred (shifted by a pixel while pressed) and a focus rectangle.
class CXMsgBoxButton : public CButton {
public:
    // The fill of the face in every state.
    static COLORREF FaceColour() { return GetSysColor(COLOR_BTNFACE); }

protected:
    void OnPaint();
    DECLARE_MESSAGE_MAP()
};

class CXMsgBox : public CDialog {
    DECLARE_DYNAMIC(CXMsgBox)

public:
    struct BTNDATA {
        UINT nID = 0;
        CString strCaption;
        CButton* pBtn = nullptr;
    };

    explicit CXMsgBox(CWnd* parent = nullptr);
    ~CXMsgBox() override;

    BOOL SetMsg(LPCTSTR text);
    BOOL SetMsg(const char* text) { return SetMsg(CString(text).GetString()); }
    BOOL SetMsg(const CString& text) { return SetMsg(text.GetString()); }
    // The string resource; FALSE (text unchanged) when it does not exist.
    BOOL SetMsg(UINT stringId);
    // The bytes (Windows-1253) of the custom resource of that name and type (a type of the
    // resource script's own, RCDATA or HTML, by name or number); FALSE when missing.
    BOOL SetMsgEx(LPCTSTR name, LPCTSTR type);
    // The formatted text (C runtime formats); from a string resource, FALSE when it is missing;
    // from a custom resource, FALSE when it is missing.
    template <class... Args>
    BOOL FormatMsg(const CString& format, const Args&... args)
    {
        const tv::FormatArg a[] = {tv::FormatArg(args)..., tv::FormatArg()};
        return FormatMsgV(format, a, static_cast<int>(sizeof...(Args)));
    }
    template <class... Args>
    BOOL FormatMsg(UINT stringId, const Args&... args)
    {
        CString format;
        if (!format.LoadString(stringId))
            return FALSE;
        return FormatMsg(format, args...);
    }
    template <class... Args>
    BOOL FormatMsgEx(LPCTSTR name, LPCTSTR type, const Args&... args)
    {
        CString format;
        if (!ReadCustomResource(name, type, format))
            return FALSE;
        return FormatMsg(format, args...);
    }
    BOOL FormatMsgV(const CString& format, const tv::FormatArg* args, int count);
    void SetRtf(BOOL rtf = TRUE) { m_bRtf = rtf; }
    void SetTitle(LPCTSTR title) { m_strTitle = CString(title); }
    void SetTitle(const char* title) { m_strTitle = CString(title); }
    void SetTitle(UINT stringId);
    // NULL: no icon (size 0 x 0).
    void SetIcon(HICON icon);
    void SetIcon(UINT iconId);
    void SetStandardIcon(LPCTSTR name);
    void SetUserIcon(UINT iconId) { m_nUserIcon = iconId; }
    void SetMetric(int index, int value);
    // 0 for an index outside 0-19.
    int GetMetric(int index) const;
    // Replaces the captions, in the order Abort, Cancel, Retry, Ignore, OK, Yes, No, Help.
    void SetMessageBoxButtons(const CString& abort, const CString& cancel, const CString& retry, const CString& ignore,
                              const CString& ok, const CString& yes, const CString& no, const CString& help);
    void AddButton(UINT id, BOOL isDefault, BOOL isEscape, LPCTSTR caption);
    void AddButton(UINT id, BOOL isDefault, BOOL isEscape, const char* caption)
    {
        AddButton(id, isDefault, isEscape, CString(caption).GetString());
    }
    // The caption from string resource `captionId`, or `id` when captionId is -1.
    void AddButton(UINT id, BOOL isDefault, BOOL isEscape, UINT captionId);
    // Fills the box from the system message box's style bits and runs it; the window handle is
    // not used (the owner is the constructor's parent). The id of the button that ended it.
    int MessageBoxInt(HWND hwnd, LPCTSTR text, LPCTSTR title, UINT style);
    int MessageBoxInt(HWND hwnd, const char* text, const char* title, UINT style)
    {
        return MessageBoxInt(hwnd, CString(text).GetString(), CString(title).GetString(), style);
    }
    INT_PTR DoModal() override;

    // For the box's owner and tests.
    CString GetMsg() const { return m_strMsg; }
    CString GetTitle() const { return m_strTitle; }
    BOOL IsRtf() const { return m_bRtf; }
    HICON GetIconHandle() const { return m_hIcon; }
    int GetButtonCount() const { return static_cast<int>(m_aBtns.GetSize()); }
    const BTNDATA& GetButton(int index) const { return m_aBtns[index]; }
    // The caption of a standard button id (IDOK ... IDCONTINUE, IDHELP); empty for others.
    CString GetStandardCaption(UINT id) const;
    CWnd* GetMessageCtrl() { return &m_wndMsg; }
    CWnd* GetIconCtrl() { return &m_wndIcon; }
    // The pixels the message needs at `width` (width asked, height): what the rich-edit control
    // answers to a resize request.
    CSize RequestSize(int width) const;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    static BOOL ReadCustomResource(LPCTSTR name, LPCTSTR type, CString& text);
    void CreateRtfCtrl();
    void CreateIcon();
    void CreateBtns();
    void UpdateLayout();
    int FromDlgX(int x) const;
    int FromDlgY(int y) const;
    void EndWith(int id);
    BTNDATA* FindButton(UINT id);

    CString m_strAbort, m_strCancel, m_strRetry, m_strIgnore, m_strOK, m_strHelp, m_strYes, m_strNo, m_strTryAgain,
        m_strContinue;
    UINT m_nUserIcon = 0;
    int m_aMetrics[20] = {};
    CStatic m_wndIcon;
    CEdit m_wndMsg;
    CArray<BTNDATA, const BTNDATA&> m_aBtns;
    BOOL m_bRtf = FALSE;
    HICON m_hIcon = nullptr;
    CSize m_iconSize;
    CString m_strMsg;
    CString m_strTitle;
    UINT m_nStyle = 0;
    CWnd* m_pOwnerWnd = nullptr;
    std::unique_ptr<tv::rc::DialogTemplate> m_template;
};
