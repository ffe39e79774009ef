// CXDateTimeCtrl and CXListBox: the date-time picker and the list box of the data-entry
// family (see InitXCtrls.h for the protocol towards the owner dialog).
//
//  1. Each remembers its value when it takes the focus (the picker its text, the list box its
//     selection) and, when it is left with another value, tells the owner dialog: the picker
//     with WM_CTRLCHANGED (1, 0), the list box with WM_SETMODIFIED (1, 0).
//  2. Tab, Enter (and in the picker Up and Down) ask the owner with WM_CTRLLOSTFOCUS before the
//     focus moves; Up and Down never change the picker's date. Esc reports a change and closes
//     the owner dialog; the list box takes the Cancel key (code 3) as Esc too.
#pragma once

#include "platform/mfc/Controls.h"
#include "tvframelib/controls/InitXCtrls.h"

class CXDateTimeCtrl : public CDateTimeCtrl, public CInitXCtrls {
    DECLARE_DYNAMIC(CXDateTimeCtrl)

public:
    CXDateTimeCtrl();
    ~CXDateTimeCtrl() override;
    // The date with the time of day cleared.
    SYSTEMTIME GetDate() const;
    // Asks the owner dialog whether the control may be left (forward unless Shift was held).
    LRESULT ValidateMsgs();

    CString m_strTextAtFocus;
    int m_bBackward = 0;
    BOOL m_bWantAllKeys = TRUE;

protected:
    UINT OnGetDlgCode();
    void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    void OnSetFocus(CWnd* oldWnd);
    void OnKillFocus(CWnd* newWnd);
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CString Text() const;
};

class CXListBox : public CListBox, public CInitXCtrls {
    DECLARE_DYNAMIC(CXListBox)

public:
    CXListBox();
    ~CXListBox() override;
    LRESULT ValidateMsgs();

    int m_nSelAtFocus = 0;
    int m_bBackward = 0;
    BOOL m_bWantAllKeys = TRUE;

protected:
    UINT OnGetDlgCode();
    void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    void OnSetFocus(CWnd* oldWnd);
    void OnKillFocus(CWnd* newWnd);
    DECLARE_MESSAGE_MAP()
};
