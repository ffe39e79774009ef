// The mode menu.
#include "orderdialer/OrderDialerMenu.h"

namespace {

// The menu's table names a control the template does not have; the engine skips it.
const AfxResizeMap kMenuMap[] = {{1036, kResizeMoveX | kResizeMoveY}, {-1, 0}};
constexpr COLORREF kHeadingBack = RGB(49, 79, 79);
constexpr COLORREF kHeadingText = RGB(255, 255, 255);

} // namespace

BEGIN_MESSAGE_MAP(COrderDialerMenu, CDialogResize)
    ON_COMMAND_RANGE(IDC_MODE_BUTTON1, IDC_MODE_BUTTON5, OnButton)
    ON_COMMAND(IDC_MODE_BUTTON6, OnNewVersion)
END_MESSAGE_MAP()

COrderDialerMenu::COrderDialerMenu(CWnd* parent) : CDialogResize(IDD, parent) {}

const AfxResizeMap* COrderDialerMenu::GetDlgResizeMap() const
{
    return kMenuMap;
}

COrderDialerMenu::Buttons COrderDialerMenu::ButtonsFor(int mode, BOOL productFileOnly, int energBtn1, int energBtn2)
{
    Buttons b;
    b[0] = {IDC_MODE_BUTTON1, CString("&1. Αποστολή/Λήψη Απάντησης/Αρχείου Μεταβολών Π/Φ"), true, true, energBtn1 ? 0 : 5};
    b[1] = {IDC_MODE_BUTTON2, CString("&2. Λήψη ΜΟΝΟ Απάντησης"), true, true, 1};
    b[2] = {IDC_MODE_BUTTON3, CString("&3. Λήψη ΜΟΝΟ Μεταβολών Αρχείου Π/Φ"), true, true, 2};
    b[3] = {IDC_MODE_BUTTON4, CString("&4. Λήψη ΜΟΝΟ Ολόκληρου του Αρχείου Π/Φ"), true, true, mode == 1 ? 3 : -1};
    b[4] = {IDC_MODE_BUTTON5, CString("&5. Έλεγχος Διαθεσιμότητας"), true, true, mode == 1 ? 4 : -1};
    b[5] = {IDC_MODE_BUTTON6, CString("&6. Νέα Έκδοση"), true, true, mode == 1 ? 6 : -1};
    if (mode == 2) {
        b[0].text = CString("&1. Αποστολή/Λήψη Απάντησης Εντολών");
        b[1].text = CString("&2. Παραλαβή Απαντήσεων");
        b[2].text = CString("&3. Παραλαβή Αρχείου Εξετάσεων");
        b[3].visible = b[4].visible = false;
        b[5].enabled = false;
        return b;
    }
    if (!energBtn1)
        b[0].text = CString("&1. Αποστολή/Λήψη Απάντησης");
    b[2].enabled = energBtn1 != 0;
    if (mode == 3) {
        b[3].visible = b[4].visible = false;
        b[5].enabled = false;
        return b;
    }
    b[3].enabled = energBtn2 != 0;
    if (productFileOnly) {
        b[0].enabled = b[1].enabled = b[4].enabled = false;
        b[2].enabled = b[3].enabled = true;
    }
    return b;
}

CString COrderDialerMenu::OperationText(const CString& buttonText)
{
    return buttonText.Mid(3);
}

BOOL COrderDialerMenu::OnInitDialog()
{
    CDialogResize::OnInitDialog();
    InitResizing(FALSE, FALSE, WS_CLIPCHILDREN);
    // White text on the heading's colour, without shadow.
    m_heading.SubclassDlgItem(IDC_MODE_HEADING, this);
    m_heading.SetColors(kHeadingText, kHeadingBack, static_cast<DWORD>(-1));
    m_buttons = ButtonsFor(m_nMode, m_bProductFileOnly, m_nEnergBtn1, m_nEnergBtn2);
    for (const Button& b : m_buttons) {
        CWnd* control = GetDlgItem(static_cast<int>(b.id));
        if (!control)
            continue;
        control->SetWindowText(b.text);
        control->ShowWindow(b.visible ? SW_SHOW : SW_HIDE);
        control->EnableWindow(b.enabled ? TRUE : FALSE);
    }
    if (m_nMode == 2 && m_nSubCommand >= 1 && m_nSubCommand <= 3)
        OnButton(m_buttons[static_cast<size_t>(m_nSubCommand - 1)].id);
    return TRUE;
}

void COrderDialerMenu::OnButton(UINT id)
{
    for (const Button& b : m_buttons) {
        if (b.id != id)
            continue;
        m_nChoice = b.choice;
        m_strChoiceText = b.choice == -1 ? CString() : b.text;
        if (CWnd* control = GetDlgItem(static_cast<int>(id)); control && b.choice != -1)
            control->GetWindowText(m_strChoiceText);
        break;
    }
    EndDialog(id == IDC_MODE_CANCEL ? IDCANCEL : IDOK);
}

void COrderDialerMenu::OnNewVersion()
{
    OnButton(IDC_MODE_BUTTON6);
}
