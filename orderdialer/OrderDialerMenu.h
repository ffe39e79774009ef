// COrderDialerMenu: the mode menu, the small modal dialog in which the user picks the
// operation of the next exchange (the choice sent with "MOD %d").
//
// Invariants:
//  1. The buttons' texts, states and choices follow the mode alone (ButtonsFor), so the rules
//     are checked without a window.
//  2. In mode 2 a sub-command 1, 2 or 3 presses button 1, 2 or 3 before the menu is shown.
//  3. "&7. Άκυρο" leaves the choice as it was (-1 for a fresh menu) and the text empty.
#pragma once

#include "orderdialer/DialogResize.h"
#include "orderdialer/OrderDialerIds.h"

#include "tvframelib/controls/XStatic.h"

#include <array>

class COrderDialerMenu : public CDialogResize {
public:
    enum { IDD = IDD_MODE_MENU };

    // One button of the menu as the mode prepares it.
    struct Button {
        UINT id = 0;
        CString text;
        bool visible = true;
        bool enabled = true;
        int choice = -1;
    };
    // The six choosing buttons (1000, 1001, 1002, 1003, 1005, 1015), in that order.
    using Buttons = std::array<Button, 6>;
    static Buttons ButtonsFor(int mode, BOOL productFileOnly, int energBtn1, int energBtn2);
    // The operation's text of a chosen button's text: without its first three characters.
    static CString OperationText(const CString& buttonText);

    COrderDialerMenu(CWnd* parent = nullptr);
    const AfxResizeMap* GetDlgResizeMap() const override;

    // Inputs, set before DoModal.
    int m_nMode = 1;
    int m_nSubCommand = 0;
    BOOL m_bProductFileOnly = FALSE;
    int m_nEnergBtn1 = 0;
    int m_nEnergBtn2 = 0;
    // Outputs.
    int m_nChoice = -1;
    CString m_strChoiceText;

protected:
    BOOL OnInitDialog() override;
    void OnButton(UINT id);
    void OnNewVersion();
    LRESULT OnCtrlLostFocus(WPARAM, LPARAM) { return 1; }
    DECLARE_MESSAGE_MAP()

private:
    Buttons m_buttons;
    CXStatic m_heading;
};
