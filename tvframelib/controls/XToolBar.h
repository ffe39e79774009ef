// CXToolBar: the toolbar of the main frames, form views and dialogs. The framework's toolbar
// with a three-state image list, labels and tool tips from the message catalogue, a find box
// in place of the ID_TARVO_FIND placeholder, and buttons added at run time.
//
//  1. Images come from the bar's CXImageList: its normal, hot and disabled lists are the
//     images of the buttons in those states (one list in the 16-colour mode).
//  2. Labels and tool tips are catalogue texts (group "GENERAL", message number = command id)
//     with the built-in defaults; a form bar gets no standard labels. 60685 always reads "F10".
//  3. The find box exists from InitFind until the bar is destroyed; it keeps the command id
//     60691 and may always be left (its WM_CTRLLOSTFOCUS is answered TRUE).
//  4. Update-UI skips separators; only on a form bar does the find box follow the enable
//     state of 60691.
#pragma once

#include "platform/mfc/Bars.h"
#include "platform/mfc/ToolTip.h"
#include "tvframelib/controls/XImageList.h"

#include <string>

class CXEdit;
class CXToolBar;

constexpr UINT ID_TARVO_NEW = 60672;
constexpr UINT ID_TARVO_OPEN = 60673;
constexpr UINT ID_TARVO_VIEW = 60674;
constexpr UINT ID_TARVO_REFRESH = 60675;
constexpr UINT ID_TARVO_DELETE = 60679;
constexpr UINT ID_TARVO_DELETEALL = 60680;
constexpr UINT ID_TARVO_PRINT = 60684;
constexpr UINT ID_TARVO_F10 = 60685;
constexpr UINT ID_TARVO_FIND = 60691;
constexpr UINT ID_TARVO_ALTE = 60705;
constexpr UINT ID_TARVO_F11 = 60706;
constexpr UINT ID_TARVO_FILTER = 60721;

// A window that holds a toolbar in a member of its own (the dialog base and the form mixin);
// AddToolBarBtn builds that toolbar on demand. The host owns the bar it stores.
class IXToolBarHost {
public:
    virtual ~IXToolBarHost() = default;
    virtual CXToolBar*& XToolBarSlot() = 0;
};

// How a bar makes and aims its find box. The box is the code-entry field of the parameters
// subsystem, which registers this when the library is loaded (InstallToolBarFindBox in
// GetPrmEditCtrl.h); without a registration a bar has no find box.
class IXToolBarFindBox {
public:
    virtual ~IXToolBarFindBox() = default;
    // A new find box created as `bar`'s child `id` in `box`, without its browse button, in the
    // GUI font; null when it cannot be created. The bar owns it.
    virtual CXEdit* Create(CWnd* bar, const CRect& box, UINT id) = 0;
    // The box searches the list window at `target` among `root` and its descendants; no list
    // when none is there (the address is compared only, never followed).
    virtual void SetList(CXEdit* findBox, CWnd* root, const void* target) = 0;
};

// The command-UI object of the bar's buttons: the bar in m_pOther, the button in m_nIndex.
class CToolCmdUI : public CCmdUI {
public:
    void Enable(BOOL on = TRUE) override;
    void SetCheck(int check = 1) override;
    // Button texts are not changed by update handlers.
    void SetText(LPCTSTR) override {}
};

class CXToolBar : public CToolBar {
    DECLARE_DYNAMIC(CXToolBar)

public:
    CXToolBar() = default;
    ~CXToolBar() override;

    // The bar with the library's styles and id AFX_IDW_TOOLBAR; FALSE when it cannot be made.
    BOOL Create(CWnd* parent);
    // Buttons from toolbar resource `id`, images from the bitmap of that id (mask
    // RGB(192,192,192)); mode 1 three high-colour lists, else one 16-colour list. FALSE when the
    // resource is missing or the images cannot be added.
    BOOL LoadToolBar(UINT id, int imageMode);
    // Standard labels (not on a form bar), then the find box. Always 0.
    int Initialize();
    // Hands the find box its search target (when both exist) and enables it; always TRUE.
    BOOL SetUpFind(void* target, BOOL enable);
    void SelectFindEdit();
    // Empties the bar for building by hand with size x size images; FALSE when the image
    // list cannot be made.
    BOOL PrepareToolbar(int size);
    // At `index`, or appended for a negative one; FALSE when the control refuses.
    BOOL AddSeparator(int index);
    // Type 1: icons (normal, hot, disabled names); type 0: a bitmap with the mask colour; any
    // other type FALSE. FALSE when the image cannot be loaded or the control refuses.
    BOOL AddButton(int index, UINT command, LPCTSTR text, UINT type, LPCTSTR image, LPCTSTR hotImage,
                   LPCTSTR disabledImage, DWORD maskColour);
    BOOL AddButton(int index, UINT command, LPCTSTR text, UINT type, LPCTSTR image, DWORD maskColour);
    BOOL AddButton(int index, UINT command, LPCTSTR text, UINT type, UINT image, UINT hotImage, UINT disabledImage,
                   DWORD maskColour);
    BOOL AddButton(int index, UINT command, LPCTSTR text, UINT type, UINT image, DWORD maskColour);
    // A separator or a button on the host's toolbar, made when the host has none; nothing for
    // a host that holds no toolbar (see IXToolBarHost).
    static void AddToolBarBtn(CWnd* host, BOOL separator, UINT command, CString text, UINT bitmapId,
                              COLORREF maskColour);
    CXImageList* GetXImageList() { return &m_xImageList; }
    BOOL CtrlLostFocus(CWnd*, BOOL) { return TRUE; }
    void OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler) override;

    // The tool tip of a command: the catalogue's tool-tip text, else its status text, label
    // or prompt (trimmed); empty when the catalogue has none (the string resource serves).
    static CString ToolTipText(UINT command);
    // The label the bar gives a command of the standard table; FALSE for other commands.
    static BOOL StandardLabel(UINT command, CString& label);
    // Registers how bars make their find box; returns the previous registration.
    static IXToolBarFindBox* SetFindBox(IXToolBarFindBox* findBox);

    CXEdit* m_pFindEdit = nullptr; // a CGetPrmEditCtrl (IXToolBarFindBox)
    BOOL m_bFindEdit = FALSE;
    BOOL m_bFormBar = FALSE;
    BOOL m_bNoSysMenu = FALSE;
    // The search target handed over by SetUpFind (a list window), null until then.
    void* GetFindTarget() const { return m_pFindTarget; }

protected:
    void InitFind();
    int AddIcon(LPCTSTR normal, LPCTSTR hot, LPCTSTR disabled);
    int AddBitmap(LPCTSTR bitmap, COLORREF maskColour);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Takes the system menu off the floating window once per float.
    void DropFloatingSysMenu();
    // A tool-tip request about a button is answered from the catalogue (ToolTipText); an empty
    // text, and every other notification, goes to the base (and so to the owner).
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    CXImageList m_xImageList;

private:
    void AttachImageLists();
    std::u16string m_tipText;   // the answer of the last tool-tip request
    void* m_pFindTarget = nullptr;
};
