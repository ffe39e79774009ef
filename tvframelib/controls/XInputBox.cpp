// CXInputBox (see XInputBox.h).
#include "tvframelib/controls/XInputBox.h"

#include "tvframelib/controls/ControlsResource.h"

IMPLEMENT_DYNAMIC(CXInputBox, CDialog)

CXInputBox::CXInputBox(CWnd* parent)
    : CDialog(IDD_INPUTBOX, parent)
{
}

CXInputBox::~CXInputBox()
{
    m_lstChoices.RemoveAll();
}

BOOL CXInputBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The base call comes first; the template's controls exist by now and are attached to the
    // members before anything is set on them.
    m_stcPrompt.SubclassDlgItem(IDC_INPUT_PROMPT, this);
    m_cbChoice.SubclassDlgItem(IDC_INPUT_CHOICE, this);
    m_edText.SubclassDlgItem(IDC_INPUT_TEXT, this);

    SetWindowText(m_strCaption.GetString());
    m_stcPrompt.SetWindowText(m_strPrompt.GetString());
    if (!m_strMask.IsEmpty())
        m_edText.SetMask(m_strMask);
    if (m_bPassword)
        m_edText.SetPasswordChar(m_chPassword);
    m_edText.SetWindowText(m_strText.GetString());

    if (m_lstChoices.IsEmpty()) {
        m_cbChoice.EnableWindow(FALSE);
        m_cbChoice.ShowWindow(SW_HIDE);
        m_cbChoice.ModifyStyle(WS_TABSTOP, 0);
    } else {
        while (!m_lstChoices.IsEmpty())
            m_cbChoice.AddString(m_lstChoices.RemoveHead());
        // The selection is an index into the list, so the choices have to be in it first.
        m_cbChoice.SetCurSel(m_nChoice);
    }
    m_edText.m_bEnterNext = m_bEnterNext;
    return TRUE;
}

void CXInputBox::OnOK()
{
    m_edText.GetWindowText(m_strText);
    // m_lstChoices is empty by now in either case; the enabled state left by OnInitDialog is what
    // still tells whether there were choices.
    if (m_cbChoice.IsWindowEnabled())
        m_nChoice = m_cbChoice.GetCurSel();
    // The base call ends the dialog, so the controls are read before it.
    CDialog::OnOK();
}
