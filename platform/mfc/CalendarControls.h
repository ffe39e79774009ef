// The month calendar and the up-down (spin) control of the common controls.
//
//  1. CMonthCalCtrl shows one month; a day the user picks, or a month the user scrolls to,
//     becomes the selection and is reported to the parent as WM_NOTIFY MCN_SELCHANGE; a day
//     clicked is then reported as MCN_SELECT. Changes made through SetCurSel do not notify.
//  2. CSpinButtonCtrl steps an integer position within its range; with UDS_SETBUDDYINT the
//     buddy window shows the position. Each step is reported to the parent as WM_VSCROLL.
#pragma once

#include "platform/mfc/Wnd.h"

constexpr UINT MCN_FIRST = 0u - 746u;
constexpr UINT MCN_SELECT = MCN_FIRST;
constexpr UINT MCN_GETDAYSTATE = MCN_FIRST - 1;
constexpr UINT MCN_SELCHANGE = MCN_FIRST - 3;
constexpr UINT DTN_CLOSEUP = 0u - 753u;
constexpr UINT DTN_DROPDOWN = 0u - 754u;

struct NMSELCHANGE {
    NMHDR nmhdr;
    SYSTEMTIME stSelStart;
    SYSTEMTIME stSelEnd;
};

class CMonthCalCtrl : public CWnd {
    DECLARE_DYNAMIC(CMonthCalCtrl)

public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The smallest rectangle that shows a whole month; FALSE without a window.
    BOOL GetMinReqRect(RECT* rect) const;
    BOOL SetCurSel(const SYSTEMTIME& date);
    BOOL GetCurSel(SYSTEMTIME& date) const;
};

constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_ARROWKEYS = 0x0020;

class CSpinButtonCtrl : public CWnd {
    DECLARE_DYNAMIC(CSpinButtonCtrl)

public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The previous buddy; null for none.
    CWnd* SetBuddy(CWnd* buddy);
    CWnd* GetBuddy() const;
    void SetRange32(int lower, int upper);
    void GetRange32(int& lower, int& upper) const;
    int SetPos32(int pos);
    int GetPos32() const;
    // One step up (positive) or down, as a click on an arrow.
    void Step(int delta);

private:
    HWND m_buddy = nullptr;
    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
};
