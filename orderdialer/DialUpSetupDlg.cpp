// The phonebook-entry wizard.
#include "orderdialer/DialUpSetupDlg.h"

#include "platform/mfc/MsgBox.h"
#include "platform/rc/Resources.h"

#include <QtCore/QStringList>

#include <cstring>
#include <vector>

namespace {

enum { kUser, kPhone, kDevice, kTcpIp, kOptions };

constexpr const char* kInvalidEntryName =
    "Μη αποδεκτό Όνομα Σύνδεσης!\nΕπιτρέπονται μόνο γράμματα, ψηφία, κενά και οι χαρακτήρες . - _ "
    "(στην αρχή γράμμα ή ψηφίο, στο τέλος όχι τελεία ή κενό).";

template <size_t N>
void Put(TCHAR (&field)[N], const CString& text)
{
    const int n = std::min(text.GetLength(), static_cast<int>(N) - 1);
    std::copy(text.GetString(), text.GetString() + n, field);
    field[n] = 0;
}

void EnableItem(CWnd* page, UINT id, BOOL enable)
{
    if (CWnd* w = page->GetDlgItem(static_cast<int>(id)))
        w->EnableWindow(enable);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CDialUpRasEntry

DWORD CDialUpRasEntry::GetCountryInfo(DWORD countryId, RASCTRYINFO* info, CString* name) const
{
    std::vector<char> buffer(sizeof(RASCTRYINFO));
    auto* record = reinterpret_cast<RASCTRYINFO*>(buffer.data());
    record->dwSize = sizeof(RASCTRYINFO);
    record->dwCountryID = countryId;
    DWORD size = static_cast<DWORD>(buffer.size());
    DWORD error = RasGetCountryInfo(record, &size);
    if (error == ERROR_BUFFER_TOO_SMALL) {
        buffer.assign(size, 0);
        record = reinterpret_cast<RASCTRYINFO*>(buffer.data());
        record->dwSize = sizeof(RASCTRYINFO);
        record->dwCountryID = countryId;
        error = RasGetCountryInfo(record, &size);
    }
    if (error != 0)
        return 0;
    if (info)
        *info = *record;
    if (name)
        *name = CString(reinterpret_cast<const TCHAR*>(buffer.data() + record->dwCountryNameOffset));
    return record->dwCountryID;
}

int CDialUpRasEntry::EnumDevices(const CString& type, CStringArray* names) const
{
    DWORD bytes = sizeof(RASDEVINFO);
    DWORD count = 0;
    std::vector<RASDEVINFO> devices(1);
    DWORD error = RasEnumDevices(devices.data(), &bytes, &count);
    if (error == ERROR_BUFFER_TOO_SMALL) {
        devices.assign(bytes / sizeof(RASDEVINFO) + 1, RASDEVINFO{});
        bytes = static_cast<DWORD>(devices.size() * sizeof(RASDEVINFO));
        error = RasEnumDevices(devices.data(), &bytes, &count);
    }
    if (error != 0)
        return 0;
    int added = 0;
    for (DWORD i = 0; i < count; ++i) {
        if (CString(devices[i].szDeviceType).CompareNoCase(type) != 0)
            continue;
        names->Add(CString(devices[i].szDeviceName));
        ++added;
    }
    return added > 0 ? 1 : 0;
}

RASIPADDR CDialUpRasEntry::ParseAddress(const CString& text)
{
    RASIPADDR a;
    const QStringList parts = text.qt().trimmed().split(u'.');
    if (parts.size() != 4)
        return a;
    BYTE bytes[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int v = parts.at(i).toInt(&ok);
        if (!ok || v < 0 || v > 255)
            return RASIPADDR{};
        bytes[i] = static_cast<BYTE>(v);
    }
    a.a = bytes[0];
    a.b = bytes[1];
    a.c = bytes[2];
    a.d = bytes[3];
    return a;
}

RASENTRY CDialUpRasEntry::BuildEntry(const CDialUpEntryData& d, DWORD countryId, DWORD countryCode)
{
    RASENTRY e;
    const std::pair<BOOL, DWORD> options[] = {
        {d.useCountryAndArea, RASEO_UseCountryAndAreaCodes}, {d.specificIp, RASEO_SpecificIpAddr},
        {d.specificNameServers, RASEO_SpecificNameServers}, {d.headerCompression, RASEO_IpHeaderCompression},
        {d.remoteGateway, RASEO_RemoteDefaultGateway}, {d.modemLights, RASEO_ModemLights},
        {d.swCompression, RASEO_SwCompression}, {d.logonCredentials, RASEO_UseLogonCredentials}};
    for (const auto& [on, bit] : options)
        if (on)
            e.dwfOptions |= bit;
    e.dwCountryID = countryId;
    e.dwCountryCode = countryCode;
    Put(e.szAreaCode, d.areaCode);
    Put(e.szLocalPhoneNumber, d.phoneNumber);
    e.ipaddr = ParseAddress(d.ip);
    e.ipaddrDns = ParseAddress(d.dns);
    e.ipaddrDnsAlt = ParseAddress(d.dns2);
    e.ipaddrWins = ParseAddress(d.wins);
    e.ipaddrWinsAlt = ParseAddress(d.wins2);
    e.dwfNetProtocols = RASNP_Ip;
    e.dwFramingProtocol = RASFP_Ppp;
    Put(e.szDeviceType, CString("modem"));
    Put(e.szDeviceName, d.modem);
    return e;
}

int CDialUpRasEntry::CreateEntry(const CString& name, const RASENTRY& entry) const
{
    DWORD size = 0;
    RasGetEntryProperties(nullptr, nullptr, nullptr, &size, nullptr, nullptr);
    if (size == 0)
        return 0;
    return RasSetEntryProperties(nullptr, name.GetString(), &entry, size, nullptr, 0) == 0 ? 1 : 0;
}

BOOL CDialUpRasEntry::SetDialParams(const CString& name, const CString& user, const CString& password,
                                    BOOL removePassword) const
{
    RASDIALPARAMS params;
    Put(params.szEntryName, name);
    Put(params.szUserName, user);
    Put(params.szPassword, password);
    return RasSetEntryDialParams(nullptr, &params, removePassword) == 0 ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------------
// Pages

void CDialUpPage::ApplyBoxes()
{
    const BOOL country = IsDlgButtonChecked(IDC_WIZ_USE_COUNTRY) == BST_CHECKED;
    const BOOL ip = IsDlgButtonChecked(IDC_WIZ_SPECIFIC_IP) == BST_CHECKED;
    const BOOL ns = IsDlgButtonChecked(IDC_WIZ_SPECIFIC_NS) == BST_CHECKED;
    if (m_nTemplateId == IDD_DIALUP_PHONE) {
        EnableItem(this, IDC_WIZ_AREA, country);
        EnableItem(this, IDC_WIZ_COUNTRY, country);
    } else if (m_nTemplateId == IDD_DIALUP_TCPIP) {
        EnableItem(this, IDC_WIZ_IP, ip);
        for (UINT id : {IDC_WIZ_DNS, IDC_WIZ_DNS2, IDC_WIZ_WINS, IDC_WIZ_WINS2})
            EnableItem(this, id, ns);
    }
}

BOOL CDialUpPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED &&
        (id == IDC_WIZ_USE_COUNTRY || id == IDC_WIZ_SPECIFIC_IP || id == IDC_WIZ_SPECIFIC_NS)) {
        ApplyBoxes();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// The wizard

BEGIN_MESSAGE_MAP(CDialUpSetupDlg, CDialog)
    ON_NOTIFY(TCN_SELCHANGE, IDC_WIZ_TAB, OnTabChange)
END_MESSAGE_MAP()

CDialUpSetupDlg::CDialUpSetupDlg(CWnd* parent) : CDialog(IDD, parent)
{
    m_pages[kUser] = std::make_unique<CDialUpUser>();
    m_pages[kPhone] = std::make_unique<CDialUpPhoneNumber>();
    m_pages[kDevice] = std::make_unique<CDialUpDevice>();
    m_pages[kTcpIp] = std::make_unique<CDialUpTcpIp>();
    m_pages[kOptions] = std::make_unique<CDialUpOptions>();
}

CDialUpSetupDlg::~CDialUpSetupDlg() = default;

BOOL CDialUpSetupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (HICON icon = AfxLoadIcon(IDR_MAINFRAME)) {
        SetIcon(icon, TRUE);
        SetIcon(icon, FALSE);
    }
    m_tab.SubclassDlgItem(IDC_WIZ_TAB, this);
    static const char* const titles[] = {"Χρήστης", "Τηλέφωνο", "Συσκευή Modem", "TCP/IP", "Ρυθμίσεις"};
    for (int i = 0; i < 5; ++i)
        m_tab.InsertItem(i, CString(titles[i]));
    CRect tab;
    m_tab.GetClientRect(&tab);
    for (auto& page : m_pages) {
        page->Create(page->m_nTemplateId, this);
        page->MoveWindow(30, 70, tab.Width() - 31, tab.Height() - 71);
        page->ShowWindow(SW_HIDE);
    }
    FillCountries();
    FillModems();
    ShowTab(0);
    return TRUE;
}

void CDialUpSetupDlg::FillCountries()
{
    auto* list = static_cast<CComboBox*>(Page(kPhone).GetDlgItem(IDC_WIZ_COUNTRY));
    if (!list)
        return;
    DWORD id = 1;
    RASCTRYINFO info;
    CString name;
    while (id != 0 && m_rasEntry.GetCountryInfo(id, &info, &name) != 0) {
        list->AddString(CString(tv::Format("%s (%ld)", name, static_cast<long>(info.dwCountryID))));
        id = info.dwNextCountryID;
    }
    const int count = list->GetCount();
    for (int i = 0; i < count; ++i) {
        CString text;
        list->GetLBText(i, text);
        if (text.CompareNoCase(CString("Greece (30)")) == 0) {
            list->SetCurSel(i);
            break;
        }
    }
}

void CDialUpSetupDlg::FillModems()
{
    auto* list = static_cast<CListBox*>(Page(kDevice).GetDlgItem(IDC_WIZ_MODEM));
    CStringArray names;
    if (!list || !m_rasEntry.EnumDevices(CString("modem"), &names))
        return;
    for (int i = 0; i < names.GetSize(); ++i)
        list->AddString(names[i]);
    list->SetCurSel(0);
}

void CDialUpSetupDlg::ShowTab(int index)
{
    if (index < 0 || index > 4)
        return;
    for (auto& page : m_pages)
        page->ShowWindow(SW_HIDE);
    m_pages[static_cast<size_t>(index)]->ShowWindow(SW_SHOW);
    m_nCurrentTab = index;
    if (m_tab.GetSafeHwnd() && m_tab.GetCurSel() != index)
        m_tab.SetCurSel(index);
}

void CDialUpSetupDlg::OnTabChange(NMHDR*, LRESULT* result)
{
    const int selected = m_tab.GetCurSel();
    if (selected != m_nCurrentTab)
        ShowTab(selected);
    if (result)
        *result = 0;
}

CString CDialUpSetupDlg::PageText(int page, UINT id)
{
    CString text;
    Page(page).GetDlgItemText(static_cast<int>(id), text);
    return text;
}

BOOL CDialUpSetupDlg::PageCheck(int page, UINT id)
{
    return Page(page).IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED;
}

CDialUpEntryData CDialUpSetupDlg::TakeValues()
{
    GetDlgItemText(IDC_WIZ_ENTRYNAME, m_strEntryName);
    CDialUpEntryData d;
    d.userName = PageText(kUser, IDC_WIZ_USER);
    d.password = PageText(kUser, IDC_WIZ_PASSWORD);
    d.savePassword = PageCheck(kUser, IDC_WIZ_SAVEPWD);
    d.useCountryAndArea = PageCheck(kPhone, IDC_WIZ_USE_COUNTRY);
    d.areaCode = PageText(kPhone, IDC_WIZ_AREA);
    d.phoneNumber = PageText(kPhone, IDC_WIZ_PHONE);
    d.country = PageText(kPhone, IDC_WIZ_COUNTRY);
    if (auto* modems = static_cast<CListBox*>(Page(kDevice).GetDlgItem(IDC_WIZ_MODEM)); modems && modems->GetCurSel() >= 0)
        modems->GetText(modems->GetCurSel(), d.modem);
    d.specificIp = PageCheck(kTcpIp, IDC_WIZ_SPECIFIC_IP);
    d.specificNameServers = PageCheck(kTcpIp, IDC_WIZ_SPECIFIC_NS);
    d.ip = PageText(kTcpIp, IDC_WIZ_IP);
    d.dns = PageText(kTcpIp, IDC_WIZ_DNS);
    d.dns2 = PageText(kTcpIp, IDC_WIZ_DNS2);
    d.wins = PageText(kTcpIp, IDC_WIZ_WINS);
    d.wins2 = PageText(kTcpIp, IDC_WIZ_WINS2);
    d.headerCompression = PageCheck(kOptions, IDC_WIZ_OPT_HEADERCOMP);
    d.remoteGateway = PageCheck(kOptions, IDC_WIZ_OPT_GATEWAY);
    d.modemLights = PageCheck(kOptions, IDC_WIZ_OPT_LIGHTS);
    d.swCompression = PageCheck(kOptions, IDC_WIZ_OPT_SWCOMP);
    d.logonCredentials = PageCheck(kOptions, IDC_WIZ_OPT_LOGON);
    return d;
}

void CDialUpSetupDlg::OnOK()
{
    const CDialUpEntryData d = TakeValues();
    // The country id is the number after the first "(" of the chosen country's text.
    const int open = d.country.Find(u'(');
    DWORD wanted = 0;
    for (int i = open + 1; open >= 0 && i < d.country.GetLength() && d.country[i] >= u'0' && d.country[i] <= u'9'; ++i)
        wanted = wanted * 10 + static_cast<DWORD>(d.country[i] - u'0');
    RASCTRYINFO info;
    const DWORD countryId = m_rasEntry.GetCountryInfo(wanted, &info, nullptr);
    if (m_strEntryName.IsEmpty()) {
        AfxMessageBox(CString("Εισάγετε το Όνομα Σύνδεσης!"), MB_OK);
        return;
    }
    // The name becomes file names and a word of pppd's lines: only a safe set of characters.
    if (!tv::ras::IsValidEntryName(m_strEntryName.qt())) {
        AfxMessageBox(CString(kInvalidEntryName), MB_OK);
        return;
    }
    const RASENTRY entry = CDialUpRasEntry::BuildEntry(d, countryId, countryId ? info.dwCountryCode : 0);
    if (!m_rasEntry.CreateEntry(m_strEntryName, entry)) {
        AfxMessageBox(CString("Παρουσιάστηκε κάποιο πρόβλημα στη δημιουργία της νέας Σύνδεσης!"));
        EndDialog(IDCANCEL);
        return;
    }
    if (!m_rasEntry.SetDialParams(m_strEntryName, d.userName, d.password, !d.savePassword))
        return;
    AfxMessageBox(CString("Η νέα Σύνδεση δημιουργήθηκε επιτυχώς."));
    m_strNewEntry = m_strEntryName;
    EndDialog(IDOK);
}
