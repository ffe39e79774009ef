// CTabPageGrd: the list page of a tab card, a lookup dialog (its grid, toolbar and record
// commands) living as a child of the card's tab control.
//
// Invariants:
//  1. A list page is never filled from the record source and takes no part in the card's save;
//     EnableWindow switches its list commands (new, delete, delete all) instead of the window.
//  2. A card opened for a new record gets no list pages.
//  3. The page's set-up (InitDlg) runs when the lookup dialog's grid is ready (WM_APP+0x12);
//     OK on the grid then keeps the page open (the lookup's close-on-OK is cleared).
#pragma once

#include "tvframelib/cards/TabDlg.h"
#include "tvframelib/params/GetPrmDlg.h"

class CTabPageGrd : public CGetPrmDlg, public CTabPageCommon {
    DECLARE_DYNAMIC(CTabPageGrd)

public:
    // Template 155 (the lookup dialog's) when `templateId` is 0.
    explicit CTabPageGrd(CWnd* parent = nullptr, UINT templateId = 0);

    BOOL FillFields() override { return TRUE; }
    BOOL UpdateRecord() override { return TRUE; }
    BOOL CheckAllValues() override { return TRUE; }
    void SetMode(DWORD mode) override { m_nDlgMode = static_cast<int>(mode); }
    BOOL EnableWindow(BOOL enable) override;
    LRESULT OnInitDlg(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
