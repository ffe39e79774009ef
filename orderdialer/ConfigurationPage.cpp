// The settings page.
#include "orderdialer/ConfigurationPage.h"

#include "orderdialer/DialUpSetupDlg.h"

#include "platform/dpapi/DataProtection.h"
#include "platform/mfc/MsgBox.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"
#include "platform/ras/Ras.h"

#include <QtCore/QFile>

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
}

BOOL CConfigurationPage::SaveSettings()
{
    COrderDialerSettings s = m_settings;
    s.m_nConnectAdsl = IsDlgButtonChecked(IDC_CFG_ADSL) == BST_CHECKED ? 1 : 0;
    s.m_strDupUserName = Text(IDC_CFG_DUPUSERNAME);
    s.m_strDupPassword = Text(IDC_CFG_DUPPWD);
    const int selected = m_connections.GetCurSel();
    if (selected >= 0) {
        m_connections.GetLBText(selected, s.m_strConnection);
        s.m_nConnectionId = selected;
    }
    s.m_strUserName = Text(IDC_CFG_USERNAME);
    s.m_strPassword = Text(IDC_CFG_PWD);
    s.m_strServerIpAddress = AddressText(Text(IDC_CFG_SERVERIP));
    s.m_strServerPort = Text(IDC_CFG_SERVERPORT);
    s.m_strPathParaggel = Text(IDC_CFG_PATHPARAGGEL);
    s.m_strPathApantisi = Text(IDC_CFG_PATHAPANTISI);
    s.m_strPathSite = Text(IDC_CFG_PATHSITE);
    s.m_nEnergBtn1 = IsDlgButtonChecked(IDC_CFG_ENERG_BTN1) == BST_CHECKED ? 1 : 0;
    s.m_nEnergBtn2 = IsDlgButtonChecked(IDC_CFG_ENERG_BTN2) == BST_CHECKED ? 1 : 0;
    s.m_nEnergBtn3 = IsDlgButtonChecked(IDC_CFG_ENERG_BTN3) == BST_CHECKED ? 1 : 0;
    m_settings = s;
    return WriteSettings(m_strIniPath, m_settings);
}

QByteArray CConfigurationPage::SetSettingsInFile(const QByteArray& file,
                                                 const std::vector<std::pair<CString, CString>>& keys)
{
    QList<QByteArray> lines = file.isEmpty() ? QList<QByteArray>() : file.split('\n');
    const bool endsWithLine = file.endsWith('\n');
    if (endsWithLine)
        lines.removeLast();
    bool added = false;
    const QByteArray section = ToAnsi(CString(tv::Format("[%s]", CString(COrderDialerSettings::kSection))));
    qsizetype begin = -1;  // the section's heading
    qsizetype end = lines.size(); // the line after the section's last key
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (begin < 0) {
            if (line == section)
                begin = i;
            continue;
        }
        if (line.startsWith('[')) {
            end = i;
            break;
        }
    }
    if (begin < 0) {
        // The section goes at the end, after a line end for a last line that had none.
        if (!endsWithLine && !lines.isEmpty() && !lines.last().isEmpty())
            lines.last() += '\r';
        lines.append(section + '\r');
        begin = lines.size() - 1;
        lines.append(QByteArray("\r"));
        end = lines.size();
        added = true;
    }
    // The line after the section's last non-blank line: missing keys go there.
    qsizetype insertAt = end;
    while (insertAt - 1 > begin && lines.at(insertAt - 1).trimmed().isEmpty())
        --insertAt;
    for (const auto& [key, value] : keys) {
        const QByteArray name = ToAnsi(key) + '=';
        const QByteArray text = name + ToAnsi(value);
        bool found = false;
        for (qsizetype i = begin + 1; i < insertAt; ++i) {
            if (!lines.at(i).startsWith(name))
                continue;
            lines[i] = text + (lines.at(i).endsWith('\r') ? "\r" : "");
            found = true;
            break;
        }
        if (!found)
            lines.insert(insertAt++, text + "\r");
    }
    QByteArray out = lines.join('\n');
    if (endsWithLine || added)
        out += '\n';
    return out;
}

BOOL CConfigurationPage::WriteSettings(const CString& iniPath, const COrderDialerSettings& s, QString* error)
{
    QString why;
    const CString dupPassword = tv::ProtectSecret(s.m_strDupPassword, &why);
    const CString password = tv::ProtectSecret(s.m_strPassword, &why);
    if ((dupPassword.IsEmpty() && !s.m_strDupPassword.IsEmpty()) || (password.IsEmpty() && !s.m_strPassword.IsEmpty())) {
        if (error)
            *error = QStringLiteral("the passwords cannot be protected: ") + why;
        return FALSE;
    }
    const auto number = [](int value) { return CString(tv::Format("%d", value)); };
    const std::vector<std::pair<CString, CString>> keys = {
        {CString("CONNECT_ADSL"), number(s.m_nConnectAdsl)}, {CString("DUPUSERNAME"), s.m_strDupUserName},
        {CString("DUPPWD"), dupPassword},                    {CString("CONNECTION"), s.m_strConnection},
        {CString("CONNECTIONID"), number(s.m_nConnectionId)}, {CString("USERNAME"), s.m_strUserName},
        {CString("PWD"), password},                          {CString("SERVERIPADDRESS"), s.m_strServerIpAddress},
        {CString("SERVERPORT"), s.m_strServerPort},          {CString("PATHPARAGGEL"), s.m_strPathParaggel},
        {CString("PATHAPANTISI"), s.m_strPathApantisi},      {CString("PATHSITE"), s.m_strPathSite},
        {CString("ENERG_BTN1"), number(s.m_nEnergBtn1)},     {CString("ENERG_BTN2"), number(s.m_nEnergBtn2)},
        {CString("ENERG_BTN3"), number(s.m_nEnergBtn3)}};
    const QString path = tv::NativePath(iniPath);
    QFile file(path);
    QByteArray bytes;
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("%1 cannot be read").arg(path);
            return FALSE;
        }
        bytes = file.readAll();
        file.close();
    }
    return tv::AtomicWriteFile(path, SetSettingsInFile(bytes, keys), error) ? TRUE : FALSE;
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
    SaveSettings();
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

void CConfigurationPage::OnChanged(UINT)
{
    SetModified(TRUE);
}

void CConfigurationPage::OnDestroy()
{
    if (m_bModified)
        SaveSettings();
    CDialogResize::OnDestroy();
}
