// CInitXCtrls: the mixin every data-entry control of the library takes as its second base.
//
// It gives each control the same behaviour towards the dialog that holds it: it finds the
// owner dialog, highlights the control's labels while the control has the focus, puts the
// control's prompt on the owner's status line, shows the control's balloon tip, samples the
// modifier keys, moves the focus to the next or previous control and opens the field
// dictionary of the control's field (Ctrl+F2). The messages it sends are in ControlMessages.h.
//
//  1. m_pOwner is the control itself (the control's constructor sets it); with a null owner the
//     mixin sends nothing and shows nothing.
//  2. The owner dialog is resolved at each use (ControlMessages.h, invariant 1).
//  3. Every message is sent synchronously; the idle id the owner returns on focus is kept in
//     m_nPrevIdleID and handed back when the control is left.
//  4. The tip window is created on the first ShowTip and reused; the mixin owns it.
#pragma once

#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/controls/XInfoTip.h"
#include "tvframelib/data/RootConnection.h"

#include "platform/mfc/String.h"

#include <memory>
#include <vector>

// The field-dictionary editor that Ctrl+F2 opens. The parameters subsystem registers its
// dialog here; until one is registered the command shows nothing.
class CFieldInfoEditor {
public:
    virtual ~CFieldInfoEditor() = default;
    // TRUE when users of `userGroup` may open the dictionary editor.
    virtual BOOL MayEdit(const CString& userGroup) = 0;
    // Runs the editor modally for one field in record mode `mode`, on the dictionary
    // connection and the connection of the site's own messages.
    virtual void Run(_ConnectionPtr connection, _ConnectionPtr customConnection, int mode, const CString& field,
                     const CString& table) = 0;
};

class CInitXCtrls {
public:
    CInitXCtrls() = default;
    virtual ~CInitXCtrls();
    CInitXCtrls(const CInitXCtrls&) = delete;
    CInitXCtrls& operator=(const CInitXCtrls&) = delete;

    // Registers the editor of Ctrl+F2 (not owned; null removes it). Returns the previous one.
    static CFieldInfoEditor* SetFieldInfoEditor(CFieldInfoEditor* editor);

    void SetOwner(CWnd* owner) { m_pOwner = owner; }
    void SetMessageID(UINT id) { m_nMessageID = id; }
    void SetMessageStr(const CString& text) { m_strMessage = text; }
    CString GetMessageStr() const { return m_strMessage; }
    void SetStatusBarID(UINT id) { m_nStatusBarID = id; }
    // Keeps one label id in place of the stored ones.
    void SetLabelID(UINT id);
    // Keeps `count` label ids taken from the arguments after `count`.
    void SetLabelID(UINT count, UINT id, ...);
    UINT GetLabelCount() const { return m_nLabelCount; }
    UINT GetLabelID(UINT index) const { return index < m_nLabelCount ? m_pLabelIDs[index] : 0; }

    // Samples Shift (1), Ctrl (2) and Alt (4) into m_nKeyState.
    void TVGetKeyState();
    DWORD IsKeyState(DWORD mask) const { return m_nKeyState & mask; }

    // TRUE when the tip exists or was created on `parent`; FALSE for an empty tip text or a
    // parent that is no window.
    BOOL CreateTip(CWnd* parent);
    void ShowTip(CWnd* parent);
    void HideTip();
    // Opens the field dictionary of the control's field (Ctrl+F2). Shows nothing when no
    // editor is registered or the user's group may not edit the dictionary.
    void ShowFldInfo();

    // The owner dialog by the rule of m_bOwnerIsParent; null without an owner window.
    CWnd* GetOwnerDlg() const;
    CXInfoTip& GetInfoTip() { return m_InfoTip; }

    CString m_strTipText;
    CString m_strTableName;
    CString m_strFieldName;
    CXInfoTip m_InfoTip;
    BOOL m_bOwnerIsParent = TRUE;
    BOOL m_bNoLabelPaint = FALSE;
    UINT m_nPrevIdleID = 0;
    CCmRootConnection m_RootConn;
    BOOL m_bTipCreated = FALSE;
    DWORD m_nKeyState = 0;
    CWnd* m_pOwner = nullptr;
    UINT m_nMessageID = 0;
    CString m_strMessage;

protected:
    // TRUE paints the labels in the highlight colours; FALSE gives them their own look back.
    void ShowSpecial(BOOL highlight);
    // On focus: the idle id, the prompt on the status line and the status text.
    void SendStatusBarMessage();
    // On leaving: hands the idle id kept on focus back to the owner dialog.
    void RestoreIdleMessage();
    // Moves the focus to the next (previous when TRUE) tab-stop control of the owner dialog.
    void SetNextDlgTabItem(BOOL previous);
    // Sends to the owner dialog; 0 when there is none.
    LRESULT SendToOwnerDlg(UINT message, WPARAM wParam, LPARAM lParam) const;
    // WM_CTRLLOSTFOCUS to the owner dialog: lParam 1 forward, 0 backward; nonzero: may leave.
    LRESULT AskToLeave(int backward) const;
    // The last steps of losing the focus: tip hidden, labels plain, WM_CTRLFOCUSISLOST to the
    // direct parent with the backward flag, repaint.
    void FinishLeaving(int backward);
    // The first steps after taking the focus: tip over the parent, status-bar prompt, repaint
    // (the labels are the caller's).
    void AnnounceFocus();

    std::unique_ptr<UINT[]> m_pLabelIDs;
    UINT m_nLabelCount = 0;
    UINT m_nStatusBarID = 0;

private:
    void StoreLabels(const std::vector<UINT>& ids);
};

namespace tv {
// TRUE when the object's class, or one of its bases, has the given class name. Lets the
// controls recognise the dialog, view and page bases that are built above them.
BOOL IsKindOfName(const CObject* object, const char* className);
// TRUE while the label window is painted in the highlight colours of a focused control.
BOOL IsLabelHighlighted(const CWnd* label);
} // namespace tv
