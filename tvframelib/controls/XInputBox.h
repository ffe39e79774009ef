// CXInputBox: a small modal dialog that asks for one line of text, optionally through an edit
// mask or behind a password character, optionally with a choice from a short list.
//
//  1. The caller fills the public fields, runs DoModal and reads m_strText and m_nChoice back;
//     Cancel leaves both as they were.
//  2. The dialog takes the choices out of m_lstChoices as it starts (the list ends empty);
//     without choices the list box is hidden, disabled and out of the tab order, and
//     m_nChoice keeps its value.
#pragma once

#include "platform/mfc/Dialog.h"
#include "tvframelib/controls/XComboBox.h"
#include "tvframelib/controls/XEdit.h"
#include "tvframelib/controls/XStatic.h"

class CXInputBox : public CDialog {
    DECLARE_DYNAMIC(CXInputBox)

public:
    explicit CXInputBox(CWnd* parent = nullptr);
    ~CXInputBox() override;

    CXStatic m_stcPrompt;
    CXComboBox m_cbChoice;
    CXEdit m_edText;
    CString m_strCaption;
    CString m_strPrompt;
    CString m_strText;
    CString m_strMask;
    CStringList m_lstChoices;
    int m_bPassword = 0;
    int m_nChoice = 0;
    TCHAR m_chPassword = u'*';
    int m_bEnterNext = 1;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};
