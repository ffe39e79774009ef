// The drop-down month calendar of a date field, and the spin button that binds itself to an
// edit.
//
// The calendar lives in a bordered pop-up without caption (CTVMonthCalWnd) that holds a
// month-calendar control (CTVMonthCalCtrl). Towards the edit's parent the drop-down behaves
// as a date-time picker: DTN_DROPDOWN when it opens, DTN_DATETIMECHANGE for each selection,
// DTN_CLOSEUP when it closes.
//
//  1. At most one calendar per edit, from CXEdit::CreateCalendar to CXEdit::DestroyCalendar;
//     the edit owns it and keeps the keyboard focus while it is open.
//  2. It closes on a day picked, Esc, Tab or Enter, a click outside it, the application losing
//     activation, and the browse button or Ctrl+"." pressed again. Clicks outside and the
//     deactivation post WM_CLOSECALENDAR to the edit; Esc sends it.
#pragma once

#include "tvframelib/controls/ControlMessages.h"

#include "platform/mfc/CalendarControls.h"
#include "platform/mfc/Wnd.h"

class CXEdit;
class QObject;

class CTVMonthCalCtrl : public CMonthCalCtrl {
    DECLARE_DYNAMIC(CTVMonthCalCtrl)

public:
    CTVMonthCalCtrl();
    ~CTVMonthCalCtrl() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Starts watching the mouse outside the calendar (the capture of the common control).
    void TakeCapture();
    void ReleaseCapture();

    UINT m_nPassThroughMsg = 0;

private:
    QObject* m_watcher = nullptr;
};

class CTVMonthCalWnd : public CWnd {
    DECLARE_DYNAMIC(CTVMonthCalWnd)

public:
    CTVMonthCalWnd(CXEdit* edit, DWORD calendarStyle);
    ~CTVMonthCalWnd() override;
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, void* context);
    BOOL DestroyWindow() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    CTVMonthCalCtrl* GetCalendar() { return m_pCalendar; }
    CXEdit* GetEdit() const { return m_pEdit; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    LRESULT OnActivateApp(WPARAM active, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    CTVMonthCalCtrl* m_pCalendar = nullptr;
    CXEdit* m_pEdit;
    DWORD m_dwCalendarStyle;
};

class CXSpinButtonCtrl : public CSpinButtonCtrl {
    DECLARE_DYNCREATE(CXSpinButtonCtrl)

public:
    CXSpinButtonCtrl() = default;
    // Destroys the window of its buddy first.
    ~CXSpinButtonCtrl() override;
    // Makes the edit the buddy (none for null) and attaches itself to it.
    void SetBuddy(CXEdit* edit);
};
