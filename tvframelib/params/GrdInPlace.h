// The grid editors of the editable list: small borderless pop-up dialogs that the list runs
// modally over the cell being edited (CGrdInPlaceCombo, CGrdInPlaceEdit), on the common base
// CGrdInPlaceCommon, and the F8 table of codes that they share with the editors that sit
// directly on a list (GrdInPlaceMdi.h).
//
// One edit, step by step:
//   list: new editor(list) -> m_nMode, m_rcCell, SetCtrlData -> DoModal
//   editor OnInitDialog: placed over the cell -> WM_APP+0x12 to the list (the list fills it)
//   user leaves the control (Tab, Enter, Up, Down): CtrlLostFocus -> WM_CTRLLOSTFOCUS to the
//     list; nonzero closes with IDOK (the list then reads m_bForward and GetCtrlData)
//   Esc: WM_CLOSE -> IDCANCEL; GetCtrlData hands back the value handed in
//   F8: the codes of m_strPopUpTable for the user's group as a pop-up menu; the chosen command
//     goes to m_pOwnerWnd. F10: WM_APP+0x37 (editor, field name) to m_pOwnerWnd.
//
// Invariants:
//  1. While the dialog cancels (m_bClosing) a leave request is answered without asking the list.
//  2. The F8 table name is an identifier that names a table of the database; anything else
//     shows no menu. The user's group is compared in code, never sent as SQL text.
//  3. After DoModal the window is gone; GetCtrlData answers the stored value.
#pragma once

#include "tvframelib/controls/XComboBox.h"
#include "tvframelib/controls/XEdit.h"
#include "tvframelib/frame/MDIDialog.h"
#include "tvframelib/params/GrdInPlaceResource.h"
#include "tvframelib/lists/ListsIds.h"
#include "tvframelib/lists/XListCellEditor.h"

#include "platform/ado/Ado.h"

#include <vector>

// The codes of the F8 pop-up menu: read from a table per user group, shown at a corner of the
// editor, the chosen command sent to the owner window.
class CGrdPopUpCodes {
public:
    struct POPUP_MSG {
        int nID = 0;
        CString strText;
    };

    virtual ~CGrdPopUpCodes();

    // The session's user group and main connection.
    void InitMainFrameVars();
    // Refills m_arrPopUpMsgs from m_strPopUpTable (rows of the user's group or of no group, in
    // MENU_ORDER). Nothing without an owner, a table name, a connection, or when the name is
    // not a table of the database; a failed query is reported by the data layer.
    void InitPopUpMessages(CWnd* owner);
    // Shows the entries ("&1 text", ...) at the lower right corner of `anchor` with `owner` as
    // the menu's owner; 0.
    int GetPrintOutMode(CWnd* anchor, CWnd* owner);
    // F8 as a whole: empties, refills and shows.
    void ShowPopUpCodes(CWnd* anchor, CWnd* owner);
    // F10: WM_APP+0x37 (editor window, field name) to `owner`; nothing without one.
    static void HandOffField(CWnd* editor, CWnd* owner, const CString& field);

    CString m_strPopUpTable;
    std::vector<POPUP_MSG> m_arrPopUpMsgs;
    _ConnectionPtr m_pConnection;
    CString m_strUserGroup;
};

// The base of the dialog editors.
class CGrdInPlaceCommon : public CMDIDialog, public CGrdPopUpCodes, public CXListCellEditor {
    DECLARE_DYNAMIC(CGrdInPlaceCommon)

public:
    CGrdInPlaceCommon(UINT templateId, CWnd* list);
    ~CGrdInPlaceCommon() override;

    // Runs the dialog from the library's own template of that id.
    INT_PTR DoModal() override;
    // The library's editor template `id`; null when the library's resources are not loaded.
    static const tv::rc::DialogTemplate* EditorTemplate(UINT id);
    BOOL OnInitDialog() override;

    // ---- the list's view of the editor (m_rcCell in screen coordinates) ----------------------------
    CWnd* GetEditorWnd() override { return GetSafeHwnd() ? this : nullptr; }
    BOOL IsCancelling() const override { return m_bClosing; }
    void AddMsgRedirect(UINT message, HWND target) override { CMDIDialog::AddMsgRedirect(message, target); }

    CWnd* m_pList = nullptr;

protected:
    // Places the editor over the cell (the cell's size, 10 pixels higher) and shows it.
    void PlaceOverCell();
    // Asks the list whether `control` may be left; TRUE without a list.
    BOOL AskList(CWnd* control, BOOL forward);
    void OnTarvoF8();
    void OnTarvoF10();
    DECLARE_MESSAGE_MAP()
};

class CGrdInPlaceCombo : public CGrdInPlaceCommon {
    DECLARE_DYNAMIC(CGrdInPlaceCombo)

public:
    explicit CGrdInPlaceCombo(CWnd* list = nullptr);

    CString GetCtrlData() override;
    void SetCtrlData(const CString& value) override { m_strData = value; }
    CXComboBox* GetComboCtrl() override { return &m_cbCombo; }
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Refused while no item is selected; otherwise the list's answer, closing on consent.
    BOOL CtrlLostFocus(CWnd* control, BOOL forward) override;

    CXComboBox m_cbCombo;
    CString m_strData;
};

class CGrdInPlaceEdit : public CGrdInPlaceCommon {
    DECLARE_DYNAMIC(CGrdInPlaceEdit)

public:
    explicit CGrdInPlaceEdit(CWnd* list = nullptr);

    CString GetCtrlData() override;
    void SetCtrlData(const CString& value) override { m_strData = value; }
    CXEdit* GetEditCtrl() override { return &m_edEdit; }
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL CtrlLostFocus(CWnd* control, BOOL forward) override;

    // Loads m_strData into `edit` as a number, a date or a text (shared with the editor that
    // sits on the list).
    static void LoadValue(CXEdit& edit, CString& data, BOOL number, BOOL date, int mode);

    CXEdit m_edEdit;
    BOOL m_bFilter = FALSE;   // standalone filter entry: no list notices, filter colours
    CString m_strData;
};

// Registers these editors (and the lookup and MDI ones) as the editable list's grid editors
// (CXListCtrl::SetCellEditors); the library does this when it is loaded.
void InstallGridEditors();
