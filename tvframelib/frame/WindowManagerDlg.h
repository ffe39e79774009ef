// CWindowManagerDlg: the window manager of the main frame ("Παράθυρα"). It lists the MDI child
// windows of a frame's MDI client and activates, closes, minimises, cascades or tiles the
// selected ones.
//
// Invariants:
//  1. Every MDI message goes to the MDI client given at construction.
//  2. The list reflects the client's children at the last refill; each entry holds the child's
//     title and its handle; an entry whose window has gone is skipped by every action.
//  3. Buttons follow the selection count k: close and minimise need k > 0, activate k = 1,
//     cascade and the two tiles k > 1; the save button is always hidden and disabled.
#pragma once

#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialog.h"
#include "tvframelib/frame/Frame2Resource.h"

#include <vector>

class CMdiClient;

class CWindowManagerDlg : public CDialog {
    DECLARE_DYNAMIC(CWindowManagerDlg)

public:
    enum { IDD = IDD_WINDOW_MANAGER };

    // `client`: the MDI client whose children are managed; `parent` null: the client's frame.
    explicit CWindowManagerDlg(CMdiClient* client, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    // Runs on the library's own template, whatever template of the same number a program holds.
    INT_PTR DoModal() override;
    // The library's template 130; null when the library's resources are not loaded.
    static const tv::rc::DialogTemplate* LibraryTemplate();

    // The handles of the listed windows in list order (sorted by title).
    std::vector<HWND> ListedWindows() const;

protected:
    DECLARE_MESSAGE_MAP()

    void OnActivate();
    void OnSelChange();
    void OnCloseWindows();
    void OnMinimize();
    void OnCascade();
    void OnTileHorz();
    void OnTileVert();

protected:
    virtual void OnSave() {}
    // Enables the buttons for the selection.
    virtual void UpdateButtons();
    std::vector<int> SelectedEntries() const;
    HWND EntryWindow(int entry) const;

    CMdiClient* m_pMDIClient;

private:
    void FillWindowList();
    void SelActive();
    // Restores the selected windows and minimises the others, then sends `message`.
    void Arrange(UINT message, WPARAM wParam);

    CListBox m_wndList;
};

// CWindowsDialogEx: the windows dialog of the feature-pack main frame. The window manager's
// list and buttons, with these differences: Save saves the documents of the selected windows
// (enabled when one of them holds a document), and while the windows sit in tabbed groups the
// arrangements (cascade, tile, minimise) are hidden, as tabs are never arranged.
class CWindowsDialogEx : public CWindowManagerDlg {
    DECLARE_DYNAMIC(CWindowsDialogEx)

public:
    explicit CWindowsDialogEx(CMdiClient* client, CWnd* parent = nullptr) : CWindowManagerDlg(client, parent) {}
    BOOL OnInitDialog() override;

protected:
    void OnSave() override;
    void UpdateButtons() override;
};
