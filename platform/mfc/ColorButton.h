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

    // The pop-up's palette: the automatic button, the other-colour button and the columns.
    void EnableAutomaticButton(const CString& label, COLORREF automatic, BOOL enable = TRUE)
    {
        m_strAutoLabel = label;
        m_colorAuto = automatic;
        m_bAutoEnabled = enable;
    }
    void EnableOtherButton(const CString& label, BOOL altColorDlg = TRUE, BOOL enable = TRUE)
    {
        m_strOtherLabel = label;
        m_bAltColorDlg = altColorDlg;
        m_bOtherEnabled = enable;
    }
    void SetColumnsNumber(int columns) { m_nColumns = columns; }
    CString GetAutomaticLabel() const { return m_bAutoEnabled ? m_strAutoLabel : CString(); }
    COLORREF GetAutomaticColor() const { return m_colorAuto; }
    CString GetOtherLabel() const { return m_bOtherEnabled ? m_strOtherLabel : CString(); }
    BOOL IsAltColorDlg() const { return m_bAltColorDlg; }
    int GetColumnsNumber() const { return m_nColumns; }

protected:
    void OnPaint();
    void OnClicked();
    DECLARE_MESSAGE_MAP()

private:
    COLORREF m_color = 0;
    CString m_strAutoLabel;
    COLORREF m_colorAuto = 0;
    BOOL m_bAutoEnabled = FALSE;
    CString m_strOtherLabel;
    BOOL m_bAltColorDlg = FALSE;
    BOOL m_bOtherEnabled = FALSE;
    int m_nColumns = 0;
};
