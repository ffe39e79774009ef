// CInitMDI: the record-editing mixin of windows that are not dialogs (form views, property
// pages). It gives its owner window what CMDIDialog and CADODialog give dialogs: record mode and
// mode text, modified flag, the validation chain with the save and delete questions, deletion of
// the current record, status and tip texts from the message catalogue, a toolbar and
// accelerators, disabled and forced-enabled commands, redirections and the registry identity.
//
// The host sets the owner window after construction and routes its focus, key, command and
// redirection messages through the mixin's members. The mixin is also the registration part
// the session's registry sees for a form (ISessionRegistrant).
//
// Invariants:
//  1. As in the record dialog: a delete without a current record, or one the database refused,
//     answers FALSE; a save that did not reach the database answers FALSE.
//  2. The toolbar is owned by the mixin; the menu bar belongs to the host frame.
//  3. Values of the record source reach SQL as bound parameters.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/Bars.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/controls/XToolBar.h"
#include "tvframelib/data/SessionWindows.h"
#include "tvframelib/frame/CommandLists.h"
#include "tvframelib/frame/FrameIds.h"
#include "tvframelib/lists/XListCtrl.h"

#include <memory>
#include <vector>

class CWnd;
class CMenu;

// The data dictionary as the mixin's dictionary-built grid uses it (CInitMDI::InitSimpleGrid).
// It is the parameters subsystem's, which registers it when the library is loaded
// (InstallGridDictionary in Param.h); without a registration such a grid gets nothing from it.
class IGridDictionary {
public:
    virtual ~IGridDictionary() = default;
    // One table opened in the dictionary; it is closed again when the object goes.
    class Table {
    public:
        virtual ~Table() = default;
        virtual CString Title() = 0;
        virtual CString SQL() = 0;
        // Adds the table's fields named in `fields` (comma-separated) to `columns`.
        virtual void AddColumns(CColumn& columns, const CString& fields) = 0;
    };
    virtual std::unique_ptr<Table> Open(_ConnectionPtr connection, const CString& table) = 0;
};

class CInitMDI : public ISessionRegistrant, public IXToolBarHost {
public:
    CInitMDI();
    ~CInitMDI() override;
    CInitMDI(const CInitMDI&) = delete;
    CInitMDI& operator=(const CInitMDI&) = delete;

    // ---- overridables ---------------------------------------------------------------------------
    virtual BOOL ToolbarDropDown(UINT command);
    virtual CString GetTipText(UINT id);
    virtual CString GetStatusText(UINT id, CString defaultText);
    virtual BOOL Validate(CString savePrompt, CString deletePrompt);
    virtual BOOL DoDelete(CString prompt);
    virtual BOOL DoSave(CString prompt);
    virtual BOOL CtrlLostFocus(CWnd* control, BOOL forward);
    virtual void DlgClose(int how);
    virtual void ExecuteMode(DWORD mode);
    virtual BOOL DeleteRecord();
    virtual BOOL DeleteNewRecord();
    virtual BOOL UpdateRecord();
    virtual BOOL ValidDelete();
    virtual BOOL IsValidSave(UINT answer);
    virtual void RemoveWndAnchor(UINT id);
    virtual void AddWndAnchor(UINT id, UINT topLeft, UINT bottomRight);

    // ---- ISessionRegistrant ----------------------------------------------------------------------
    void SetUID(UINT uid) override { m_nUID = uid; }
    UINT GetUID() const { return m_nUID; }
    void SetActiveProg(int program) override { m_nActiveProg = program; }
    int GetActiveProg() const { return m_nActiveProg; }
    UINT GetCaller() override { return m_nCaller; }
    void SetCaller(UINT caller) { m_nCaller = caller; }
    BOOL GetModality() override { return m_bModality; }
    void SetModality(BOOL modal) { m_bModality = modal; }
    BOOL IsAutoMenu() override { return m_bAutoMenu; }
    void SetAutoMenu(BOOL autoMenu) { m_bAutoMenu = autoMenu; }

    // ---- settings ---------------------------------------------------------------------------------
    void SetOwnerWnd(CWnd* owner) { m_pOwnerWnd = owner; }
    CWnd* GetOwnerWnd() const { return m_pOwnerWnd; }
    void SetDefCaption(CString caption);
    CString GetDefCaption() const { return m_strDefCaption; }
    void SetMenuID(UINT id) { m_nMenuID = id; }
    UINT GetMenuID() const { return m_nMenuID; }
    void SetToolBarID(UINT id) { m_nToolBarID = id; }
    UINT GetToolBarID() const { return m_nToolBarID; }
    void SetAccelID(UINT id) { m_nAccelID = id; }
    // TRUE: menu 5010 and toolbar 5041.
    void SetDefMenuBar(BOOL useDefault);
    void SetResourceID(UINT id) { m_nResourceID = id; }
    void ShowStatusBar(BOOL show) { m_bShowStatusBar = show; }
    void SetDlgMode(int mode) { m_nDlgMode = mode; }
    int GetDlgMode_() const { return m_nDlgMode; }
    void SetModified(BOOL modified) { m_bModified = modified; }
    BOOL IsModified() const { return m_bModified; }
    void SetTemplateID(UINT id) { m_nTemplateID = id; }
    UINT GetTemplateID() const { return m_nTemplateID; }
    void SetTabPageID(int id) { m_nTabPageID = id; }
    int GetTabPageID() const { return m_nTabPageID; }
    UINT SetIdleMessage(UINT id);
    UINT SetIdleMessage(CString text);
    UINT GetIdleMessage() const { return m_nIdleMsgID; }
    UINT GetIdleMessage(CString& text) const;

    // ---- commands -----------------------------------------------------------------------------------
    BOOL EnableCommand(UINT id, BOOL enable = TRUE);
    BOOL DisableCommand(UINT id, BOOL disable = TRUE);
    void SetEnabledCommand(UINT id, BOOL enable = TRUE);
    CCommandLists& Commands() { return m_commands; }
    void AddMsgRedirect(UINT message, HWND target) { m_commands.AddMsgRedirect(message, target); }
    BOOL GetMsgRedirect(UINT message, HWND& target) const { return m_commands.GetMsgRedirect(message, target); }
    void AddCmdRedirect(UINT command, HWND target) { m_commands.AddCmdRedirect(command, target); }
    BOOL GetCmdRedirect(UINT command, HWND& target) const { return m_commands.GetCmdRedirect(command, target); }
    void SetXtraAccel(UINT command, UINT virtualKey, BOOL ctrl, BOOL shift, BOOL alt)
    {
        m_commands.AddXtraAccel(command, virtualKey, ctrl, shift, alt);
    }
    // TRUE at once when a table is loaded; FALSE for id 0 or a missing table.
    BOOL CreateAccelerators(UINT id);
    HACCEL GetAccelerators() const { return m_hAccel; }
    // TRUE at once for id 0 or an existing toolbar; the bar goes into the owner's parent frame.
    BOOL CreateToolBar(UINT id);
    CXToolBar* GetToolBar() const { return m_pToolBar; }
    CXToolBar*& XToolBarSlot() override { return m_pToolBar; }
    // Brings the toolbar and the status bar in use up to date and resends the idle text.
    void UpdateUICmds();
    void SetStatusBar(CStatusBar* bar) { m_pStatusBarInUse = bar; }
    CStatusBar* GetStatusBar() const { return m_pStatusBarInUse; }

    // ---- record helpers (as the record dialog's) ------------------------------------------------------
    CString GetDlgMode() const;
    CString GetEditText(int id);
    CString GetField(CString name);
    void FillAndSetEditStyle(int controlId, CString fieldName, BOOL disable);
    CString GetProviderError();
    CString GetComError(const _com_error& error);
    void AddRecordSourceParam(const _variant_t& value) { m_recordSourceParams.push_back(value); }

    // Column widths after a width change of `extra` per column (proportional with the flag).
    static std::vector<int> GrownColumnWidths(const std::vector<int>& widths, long extra, BOOL proportional);

    // ---- the database grid -----------------------------------------------------------------------
    // Loads the grid and finishes its set-up once the host's window exists: the find box, the
    // message group, the idle text, the second grid and the pick or close answers.
    virtual void InitGridControl();
    // Paged loading unless all rows are kept, the columns, the rows of the grid's SQL text and the
    // focused first row.
    virtual void InitialGrid();
    // The host adds or changes the grid's columns before the rows are loaded; empty here.
    virtual void InitialColumns() {}
    // A grid holding all its rows sorts again by its sort column; the first row gets the focus.
    virtual void SetInitFocusedItem();
    // The grid's columns, SQL text and caption from the data dictionary of the table name.
    void InitSimpleGrid();
    // Registers the data dictionary of InitSimpleGrid (null: none); answers the previous one.
    static IGridDictionary* SetGridDictionary(IGridDictionary* dictionary);
    // The narrow grid at the grid's left that scrolls and selects with it.
    void InitSynchroGrid();
    void ReInitGrid();
    // Adds `extra` to the width of every column of the grid (`id`), proportionally with the flag.
    void GridWidthChng(UINT id, long extra);
    UINT GetGridID() const { return m_nGridID != 0 ? m_nGridID : TV_GRID_ID; }
    UINT GetSynchroGridID() const { return m_nSynchroGridID != 0 ? m_nSynchroGridID : TV_SYNCHRO_GRID_ID; }

    static constexpr UINT TV_GRID_ID = 34012;
    static constexpr UINT TV_SYNCHRO_GRID_ID = 1011;
    static constexpr UINT WM_INITGRIDENDED = WM_APP + 0x12;

    CXListCtrl m_wndGrid;
    CGLListCtrl m_wndSynchroGrid;
    UINT m_nGridID = 0;
    UINT m_nSynchroGridID = 0;
    CString m_strGridFields;
    CString m_strTableName;
    CString m_strGridSQL;
    CString m_strSavedSQL;
    int m_nListOption1 = 1;
    int m_nListOption2 = 0;
    BOOL m_bPick = TRUE;
    BOOL m_bKeepAllRows = FALSE;
    BOOL m_bReInitGrid = FALSE;
    // The toolbar's find box is off for the grid, and so is the find command (60691).
    BOOL m_bFindOff = FALSE;
    BOOL m_bPickSingleRow = FALSE;
    BOOL m_bCloseWhenEmpty = FALSE;
    BOOL m_bSynchroGrid = FALSE;
    int m_nLastConfirmedRows = 0;
    // The column offset by which a grid holding all its rows sorts again.
    int m_nSortColumnOffset = 0;

    _ConnectionPtr m_pConnection;
    _RecordsetPtr m_pRecordset;
    CGenData m_GenData;
    CString m_strConnection;
    CString m_strRecordSource;
    CString m_strDialogName;
    CString m_strUserName;
    CString m_strUsrEponymia;
    CString m_strUserGroup;
    int m_nLangID = 0;
    int m_nAppType = 0;
    UINT m_nOpenCmdID = 0;
    BOOL m_bOpenedFromMenu = TRUE;
    BOOL m_bConfirm = TRUE;
    BOOL m_bClosing = FALSE;
    int m_nToolBarImageMode = 0;
    BOOL m_bProportionalWidths = FALSE;
    CStringList m_strList{10};

protected:
    void ShowComError(const _com_error& error);

    CWnd* m_pOwnerWnd = nullptr;
    CString m_strDefCaption;
    UINT m_nMenuID = 0;
    UINT m_nToolBarID = 0;
    UINT m_nAccelID = 0;
    UINT m_nResourceID = IDI_TVDIALOG;
    BOOL m_bShowStatusBar = TRUE;
    int m_nDlgMode = 0;
    BOOL m_bModified = FALSE;
    UINT m_nTemplateID = 0;
    int m_nTabPageID = 0;
    UINT m_nIdleMsgID = AFX_IDS_IDLEMESSAGE;
    CString m_strIdleText;
    HACCEL m_hAccel = nullptr;
    CXToolBar* m_pToolBar = nullptr; // owned
    CStatusBar* m_pStatusBarInUse = nullptr;

private:
    UINT m_nUID = 0;
    UINT m_nCaller = 0;
    BOOL m_bModality = FALSE;
    BOOL m_bAutoMenu = TRUE;
    int m_nActiveProg = 0;
    CCommandLists m_commands;
    std::vector<_variant_t> m_recordSourceParams;
};
