// CDikaiomataTree: the menu-rights editor. It shows the menu of one window as a tree with check
// boxes (CTreeMenu) and keeps, for one user group, the commands of that window the group may not
// use in dbo.USER_DENY: a ticked item is a denied command.
//
//  1. A row of USER_DENY is (USRGRPCODE, ENTITYCODE, MENUID, OBJCODE), all four as text; the
//     menu id is "0" for the entity codes 30, 32 and below 30 (DenyMenuId). Every value reaches
//     SQL as a bound parameter; the id list of the save holds only numbers of the tree itself.
//  2. The denials are read once, at the first paint (m_bRightsLoaded).
//  3. A save replaces the rows of the commands its tree shows with the ticked ones; rows of
//     commands the tree does not show (items grayed in the window's menu) stay. Pop-ups and the
//     exit and close commands (2, 8, 57665) are never stored. The deletion and the insertions
//     run in one transaction: a save that fails anywhere is rolled back whole, so the group
//     keeps exactly the denials it had (a half-written save would grant what was denied).
//  4. The editor is in modify mode and marked modified from its initialisation, so closing it
//     always asks whether to save.
#pragma once

#include "tvframelib/admin/TreeMenu.h"
#include "tvframelib/frame/ADODialog.h"
#include "tvframelib/print/Print2Txt.h"

#include "platform/mfc/Gdi.h"

#include <vector>

class CDikaiomataTree : public CADODialog {
    DECLARE_DYNAMIC(CDikaiomataTree)

public:
    explicit CDikaiomataTree(CWnd* parent = nullptr);
    ~CDikaiomataTree() override;

    // The stored menu id of a window: "0" for the entity codes 30, 32 and below 30.
    static CString DenyMenuId(int entity, int menuID);
    // Whether a ticked command is ever stored (not a pop-up, exit or close).
    static BOOL IsDeniable(long commandID);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Writes the denials (invariant 3). FALSE, with the stored rows unchanged and the reason
    // shown, when the transaction cannot start or the deletion or an insertion fails.
    BOOL UpdateRecord() override;
    // Reads the group's denials into the tree (invariant 2 calls it at the first paint).
    void LoadRights();

    CMenu* m_pMenu = nullptr;          // the window's menu; not owned
    CString m_strUsrGrpCode;
    int m_nEntityCode = 0;
    int m_nMenuID = 0;
    BOOL m_bRightsLoaded = FALSE;
    // Where the print command sends the rights printout: the text preview unless told
    // otherwise; with a file mode, the file it writes.
    UINT m_nPrintMode = ID_PRINTOUT_PREVIEW;
    CString m_strPrintFile;
    CTreeMenu m_wndTree;
    CImageList m_imgState;

protected:
    void OnPaint();
    void OnDenyAll();
    void OnAllowAll();
    void OnExpandAll();
    void OnCollapseAll();
    void OnClearGroupRights();
    void OnClearAllRights();
    void OnTarvoPrint();
    DECLARE_MESSAGE_MAP()

private:
    // The deletion and insertions of a save, inside its transaction; FALSE at the first failure.
    BOOL WriteRights();
    // The group's code as it is stored: NULL when empty.
    _variant_t GroupValue() const;
    // The two questions of a general deletion; TRUE on two Yes answers.
    BOOL ConfirmClear();
    void ClearRights(BOOL allGroups);
    CString DbErrorText();
    void ShowDbError();
    void TickAll(BOOL check);
};
