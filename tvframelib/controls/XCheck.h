// CXCheck: the check box or radio button of the data-entry family. Highlighted while focused,
// it leaves by Tab, Enter, Up and Down with the owner's consent, and reports a check state that
// differs from the one at focus time with WM_CTRLCHANGED (wParam 1) when it is left or on Esc.
//
//  1. m_nCheckAtFocus is taken at every focus of a check or radio style; a control of another
//     style becomes the default push button while focused.
//  2. Space toggles through the button's own handling (the owner learns of the click by the
//     button's own notice); toggled twice before leaving, nothing is reported.
#pragma once

#include "platform/mfc/Controls.h"
#include "tvframelib/controls/InitXCtrls.h"

class CXCheck : public CButton, public CInitXCtrls {
    DECLARE_DYNAMIC(CXCheck)

public:
    CXCheck();
    ~CXCheck() override;

    // The button state has a check bit.
    BOOL IsChecked() const;
    UINT GetLastKey() const { return m_nLastKey; }

    // The reflected colour request: a new button-face brush; highlight colours with the focus.
    HBRUSH CtlColor(CDC* dc, UINT ctlColor);

    // While set the control gets every key before the dialog manager, else the arrows only.
    BOOL m_bWantAllKeys = FALSE;

protected:
    BOOL IsCheck() const;
    BOOL IsRadio() const;
    BOOL Is3State() const;
    BOOL IsAuto() const;
    LRESULT ValidateMsgs();

    void OnSetFocus(CWnd* oldWnd);
    void OnKillFocus(CWnd* newWnd);
    void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    UINT OnGetDlgCode();
    void OnPaint();
    void OnLButtonUp(UINT flags, CPoint point);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    DECLARE_MESSAGE_MAP()

    int m_nCheckAtFocus = 0;
    CBrush m_hBrush;
    int m_bBackward = 0;
    UINT m_nLastKey = 0;

private:
    void ApplyColours();

    BOOL m_bCheckStyle = FALSE;
};
