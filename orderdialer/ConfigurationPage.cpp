// The settings page.
#include "orderdialer/ConfigurationPage.h"

#include "orderdialer/DialUpSetupDlg.h"

#include "platform/mfc/MsgBox.h"
#include "platform/ras/Ras.h"

#include <vector>

namespace {

const AfxResizeMap kPageMap[] = {{IDC_CFG_SAVE, kResizeMoveX | kResizeMoveY}, {-1, 0}};

} // namespace

BEGIN_MESSAGE_MAP(CConfigurationPage, CDialogResize)
    ON_WM_DESTROY()
    ON_COMMAND(IDC_CFG_SAVE, OnSave)
    ON_UPDATE_COMMAND_UI(IDC_CFG_SAVE, OnUpdateSave)
    ON_COMMAND(IDC_CFG_ADD, OnAdd)
    ON_BN_CLICKED(IDC_CFG_ADSL, OnAdslClicked)
    ON_CONTROL_RANGE(EN_CHANGE, IDC_CFG_DUPUSERNAME, IDC_CFG_PWD, OnChanged)
    ON_CONTROL_RANGE(CBN_SELCHANGE, IDC_CFG_CONNECTION, IDC_CFG_CONNECTION, OnChanged)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_CFG_ENERG_BTN1, IDC_CFG_ENERG_BTN3, OnChanged)
    ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

CConfigurationPage::CConfigurationPage() : CDialogResize(IDD) {}

const AfxResizeMap* CConfigurationPage::GetDlgResizeMap() const
{
    return kPageMap;
}

void CConfigurationPage::SetStart(const CString& iniPath, const COrderDialerSettings& settings)
{
    m_strIniPath = iniPath;
    m_settings = settings;
}

CString CConfigurationPage::AddressText(const CString& text)
{
    const CString trimmed = CString(text.qt().trimmed());
    return trimmed.IsEmpty() ? CString("0.0.0.0") : trimmed;
}

CString CConfigurationPage::Text(UINT id) const
{
    CString text;
    GetDlgItemText(static_cast<int>(id), text);
    return text;
}

BOOL CConfigurationPage::OnInitDialog()
{
    CDialogResize::OnInitDialog();
    InitResizing(FALSE, FALSE, WS_CLIPCHILDREN);
    SubclassControls();
    FillPhonebook();
    ApplyAdslRule(m_settings.m_nConnectAdsl != 0);
    return TRUE;
}

void CConfigurationPage::SubclassControls()
{
    const std::pair<CWnd*, UINT> controls[] = {
        {&m_adsl, IDC_CFG_ADSL},
        {&m_dupUserName, IDC_CFG_DUPUSERNAME},
        {&m_dupPassword, IDC_CFG_DUPPWD},
        {&m_connections, IDC_CFG_CONNECTION},
        {&m_userName, IDC_CFG_USERNAME},
        {&m_password, IDC_CFG_PWD},
        {&m_serverIp, IDC_CFG_SERVERIP},
        {&m_serverPort, IDC_CFG_SERVERPORT},
        {&m_pathParaggel, IDC_CFG_PATHPARAGGEL},
        {&m_pathApantisi, IDC_CFG_PATHAPANTISI},
        {&m_pathSite, IDC_CFG_PATHSITE},
        {&m_energBtn[0], IDC_CFG_ENERG_BTN1},
        {&m_energBtn[1], IDC_CFG_ENERG_BTN2},
        {&m_energBtn[2], IDC_CFG_ENERG_BTN3},
    };
    for (const auto& [control, id] : controls)
        control->SubclassDlgItem(id, this);
}

void CConfigurationPage::FillPhonebook()
{
    m_connections.ResetContent();
    m_connections.AddString(CString());
    DWORD bytes = sizeof(RASENTRYNAME);
    DWORD count = 0;
    std::vector<RASENTRYNAME> entries(1);
    DWORD error = RasEnumEntries(nullptr, nullptr, entries.data(), &bytes, &count);
    if (error == ERROR_BUFFER_TOO_SMALL) {
        entries.resize(bytes / sizeof(RASENTRYNAME) + 1);
        bytes = static_cast<DWORD>(entries.size() * sizeof(RASENTRYNAME));
        if (RasEnumEntries(nullptr, nullptr, entries.data(), &bytes, &count) != 0)
            count = 0;
    } else if (error != 0) {
        TCHAR text[256] = {};
        const CString message = RasGetErrorString(error, text, 256) == 0 ? CString(text)
                                                                          : CString("Undefined RasEnumEntries Error.");
        AfxMessageBox(message, MB_ICONERROR);
        count = 0;
    }
    for (DWORD i = 0; i < count; ++i)
        m_connections.AddString(CString(entries[i].szEntryName));
    m_connections.SetCurSel(0);
}

void CConfigurationPage::ApplyAdslRule(BOOL adsl)
{
    for (UINT id : {IDC_CFG_DUPUSERNAME, IDC_CFG_DUPPWD, IDC_CFG_CONNECTION, IDC_CFG_ADD})
        if (CWnd* w = GetDlgItem(static_cast<int>(id)))
            w->EnableWindow(!adsl);
    if (CWnd* w = GetDlgItem(IDC_CFG_SERVERIP))
        w->EnableWindow(adsl);
}

void CConfigurationPage::LoadControls()
{
    const COrderDialerSettings& s = m_settings;
    CheckDlgButton(IDC_CFG_ADSL, s.m_nConnectAdsl ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(IDC_CFG_DUPUSERNAME, s.m_strDupUserName);
    SetDlgItemText(IDC_CFG_DUPPWD, s.m_strDupPassword);
    m_connections.SetCurSel(s.m_strConnection.IsEmpty() ? 0 : -1);
    const int count = m_connections.GetCount();
    for (int i = 1; i < count && !s.m_strConnection.IsEmpty(); ++i) {
        CString name;
        m_connections.GetLBText(i, name);
        if (name.CompareNoCase(s.m_strConnection) == 0) {
            m_connections.SetCurSel(i);
            break;
        }
    }
    SetDlgItemText(IDC_CFG_USERNAME, s.m_strUserName);
    SetDlgItemText(IDC_CFG_PWD, s.m_strPassword);
    SetDlgItemText(IDC_CFG_SERVERIP, s.m_strServerIpAddress);
    SetDlgItemText(IDC_CFG_SERVERPORT, s.m_strServerPort);
    SetDlgItemText(IDC_CFG_PATHPARAGGEL, s.m_strPathParaggel);
    SetDlgItemText(IDC_CFG_PATHAPANTISI, s.m_strPathApantisi);
    SetDlgItemText(IDC_CFG_PATHSITE, s.m_strPathSite);
    CheckDlgButton(IDC_CFG_ENERG_BTN1, s.m_nEnergBtn1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CFG_ENERG_BTN2, s.m_nEnergBtn2 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CFG_ENERG_BTN3, s.m_nEnergBtn3 ? BST_CHECKED : BST_UNCHECKED);
    ApplyAdslRule(s.m_nConnectAdsl != 0);
    SetModified(FALSE);
    m_bDupPasswordEdited = FALSE;
    m_bPasswordEdited = FALSE;
}

BOOL CConfigurationPage::SaveSettings()
{
    COrderDialerSettings s = m_settings;
    s.m_nConnectAdsl = IsDlgButtonChecked(IDC_CFG_ADSL) == BST_CHECKED ? 1 : 0;
    s.m_strDupUserName = Text(IDC_CFG_DUPUSERNAME);
    s.m_strDupPassword = Text(IDC_CFG_DUPPWD);
    if (m_bDupPasswordEdited)
        s.m_strDupPasswordUnopened.Empty();
    const int selected = m_connections.GetCurSel();
    if (selected >= 0) {
        m_connections.GetLBText(selected, s.m_strConnection);
        s.m_nConnectionId = selected;
    }
    s.m_strUserName = Text(IDC_CFG_USERNAME);
    s.m_strPassword = Text(IDC_CFG_PWD);
    if (m_bPasswordEdited)
        s.m_strPasswordUnopened.Empty();
    s.m_strServerIpAddress = AddressText(Text(IDC_CFG_SERVERIP));
    s.m_strServerPort = Text(IDC_CFG_SERVERPORT);
    s.m_strPathParaggel = Text(IDC_CFG_PATHPARAGGEL);
    s.m_strPathApantisi = Text(IDC_CFG_PATHAPANTISI);
    s.m_strPathSite = Text(IDC_CFG_PATHSITE);
    s.m_nEnergBtn1 = IsDlgButtonChecked(IDC_CFG_ENERG_BTN1) == BST_CHECKED ? 1 : 0;
    s.m_nEnergBtn2 = IsDlgButtonChecked(IDC_CFG_ENERG_BTN2) == BST_CHECKED ? 1 : 0;
    s.m_nEnergBtn3 = IsDlgButtonChecked(IDC_CFG_ENERG_BTN3) == BST_CHECKED ? 1 : 0;
    m_settings = s;
    return m_settings.Write(m_strIniPath);
}

void CConfigurationPage::SetModified(BOOL modified)
{
    m_bModified = modified;
    if (CWnd* save = GetDlgItem(IDC_CFG_SAVE))
        save->EnableWindow(modified);
}

void CConfigurationPage::OnSave()
{
    if (!m_bModified)
        return;
    SetModified(FALSE);
    if (!SaveSettings() && m_trace)
        m_trace(m_settings.LastError());
}

void CConfigurationPage::OnUpdateSave(CCmdUI* ui)
{
    ui->Enable(m_bModified);
}

LRESULT CConfigurationPage::OnKickIdle(WPARAM, LPARAM)
{
    if (CWnd* save = GetDlgItem(IDC_CFG_SAVE))
        save->EnableWindow(m_bModified);
    return 0;
}

void CConfigurationPage::OnAdd()
{
    CDialUpSetupDlg wizard;
    wizard.DoModal();
    if (wizard.m_strNewEntry.IsEmpty())
        return;
    m_connections.AddString(wizard.m_strNewEntry);
    const int count = m_connections.GetCount();
    for (int i = 0; i < count; ++i) {
        CString text;
        m_connections.GetLBText(i, text);
        if (text.CompareNoCase(wizard.m_strNewEntry) == 0) {
            m_connections.SetCurSel(i);
            break;
        }
    }
    SetModified(TRUE);
}

void CConfigurationPage::OnAdslClicked()
{
    ApplyAdslRule(IsDlgButtonChecked(IDC_CFG_ADSL) == BST_CHECKED);
    SetModified(TRUE);
}

void CConfigurationPage::OnChanged(UINT id)
{
    if (id == IDC_CFG_DUPPWD)
        m_bDupPasswordEdited = TRUE;
    else if (id == IDC_CFG_PWD)
        m_bPasswordEdited = TRUE;
    SetModified(TRUE);
}

void CConfigurationPage::OnDestroy()
{
    // The file is written at every end, whether or not anything changed: plain passwords of
    // an installer's file become protected, and missing keys are created.
    if (!SaveSettings() && m_trace)
        m_trace(m_settings.LastError());
    CDialogResize::OnDestroy();
}
