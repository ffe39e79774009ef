// CXTabCtrl: a tab control that holds one page window per tab, shows the page of the selected
// tab and hides the others, keeps an enabled flag per tab and finds tabs by page id.
// CColourPicker: the colour button of the data-entry family, its colour written as six
// hexadecimal digits (red, green, blue). CStackableGroupBox: collapses and expands a group box
// of a dialog, moving the windows below it and resizing the dialog.
//
//  1. The enabled flags stay in tab order; a position outside them is refused with FALSE and
//     nothing changes (no half-made change, no exception).
//  2. Pages are never destroyed by the tab control.
#pragma once

#include "platform/mfc/ColorButton.h"
#include "platform/mfc/Controls.h"
#include "tvframelib/controls/InitXCtrls.h"

#include <map>
#include <vector>

class CXTabCtrl : public CTabCtrl, public CInitXCtrls {
    DECLARE_DYNAMIC(CXTabCtrl)

public:
    CXTabCtrl();
    ~CXTabCtrl() override;

    // The new tab's position, -1 when the control refuses it; position -1 appends.
    int AddTab(CWnd* page, LPCTSTR caption, UINT pageId, int image = -1, int position = -1);
    // FALSE for a position outside the tabs (nothing changes).
    BOOL ChangeTab(int position, CWnd* page, LPCTSTR caption, int image = -1);
    BOOL DeleteTab(int position);
    void DeleteAllTabs();
    CWnd* GetTabPage(int position) const;
    UINT GetTabPageID(int position) const;
    BOOL GetIndexByTabPageID(UINT pageId, int& position) const;
    // FALSE for a position outside the tabs.
    BOOL EnableTab(int position, BOOL enable = TRUE);
    BOOL IsTabEnabled(int position) const;
    int GetEnabledCount() const;
    int GetFirstEnabled(BOOL fromStart = TRUE) const;
    BOOL SelectTab(int position, BOOL onlyEnabled = TRUE);
    BOOL SelectNextTab(BOOL forward = TRUE, BOOL wrap = TRUE);
    BOOL SelectTabByName(LPCTSTR caption);
    BOOL ShowTab(int position);
    CString GetSelectedTabName() const;
    void SetTopLeftCorner(CPoint point) { m_ptTopLeft = point; }
    // The page id a page window was given by AddTab or ChangeTab (0 for none).
    static UINT PageIdOf(const CWnd* page);

    std::vector<int> m_arrTabEnabled;
    int m_nPrevSel = 0;
    CPoint m_ptTopLeft{4, 28};

protected:
    virtual void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    void OnSelChanging(NMHDR*, LRESULT* result);
    void OnSelChange(NMHDR*, LRESULT* result);
    void OnSetFocus(CWnd* oldWnd);
    DECLARE_MESSAGE_MAP()

private:
    CString Caption(int position) const;
    void SetPage(int position, CWnd* page, UINT pageId);
};

class CColourPicker : public CMFCColorButton, public CInitXCtrls {
    DECLARE_DYNCREATE(CColourPicker)

public:
    CColourPicker();
    ~CColourPicker() override;

    CString GetStrColor() const { return GetStrColorFromRGB(GetColor()); }
    void SetStrColor(const CString& text) { SetColor(HexToRGB(text)); }
    static CString GetStrColorFromRGB(COLORREF colour);
    static COLORREF GetRGBColorFromStr(const CString& text) { return HexToRGB(text); }
    // Red from characters 0-1, green from 2-3, blue from the last two.
    static COLORREF HexToRGB(const CString& text);
    // The value of up to two hexadecimal digits (after an optional "0X"); 0 for none.
    static int _httoi(const CString& text);
    LRESULT ValidateMsgs();

    int m_bBackward = 0;
    COLORREF m_crAtFocus = 0;
    int m_bFocusSeen = 0;
    BOOL m_bWantAllKeys = TRUE;

protected:
    UINT OnGetDlgCode();
    void OnSetFocus(CWnd* oldWnd);
    void OnKillFocus(CWnd* newWnd);
    void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    void OnEnable(BOOL enable);
    BOOL PreTranslateMessage(MSG* msg) override;
    DECLARE_MESSAGE_MAP()
};

class CStackableGroupBox {
public:
    void init_group(CWnd* dialog, int headerId, int groupId);
    void show_group_expand_dialog(BOOL expand, CWnd* dialog);

    std::vector<HWND> m_arrMembers;
    std::vector<HWND> m_arrBelow;
    BYTE m_bExpanded = 1;
    int m_nHeight = 0;
    HWND m_hHeader = nullptr;
};
