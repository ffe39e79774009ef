// CMFCColorButton: the feature pack's colour button: a push button that shows its colour and
// lets the user pick another one from a colour pop-up.
#pragma once

#include "platform/mfc/Controls.h"

class CMFCColorButton : public CButton {
    DECLARE_DYNAMIC(CMFCColorButton)

public:
    COLORREF GetColor() const { return m_color; }
    void SetColor(COLORREF color, BOOL redraw = TRUE);
    // Opens the colour pop-up (a colour dialog here); a chosen colour becomes the button's.
    virtual void OnShowColorPopup();

protected:
    void OnPaint();
    void OnClicked();
    DECLARE_MESSAGE_MAP()

private:
    COLORREF m_color = 0;
};
