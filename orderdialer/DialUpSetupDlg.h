// The phonebook-entry wizard (CDialUpSetupDlg) and its thin layer over the phonebook
// (CDialUpRasEntry): a new dial-up entry with its telephone, modem, TCP/IP and options, and
// its user name and password.
//
// Invariants:
//  1. Nothing is written before OK with an entry name; the entry is written first, then its
//     dial parameters; m_strNewEntry is set only when both were stored.
//  2. The options word follows the boxes of the table (BuildEntry); an address control that
//     is not blank fills its address whether or not its box is ticked.
#pragma once

#include "orderdialer/OrderDialerIds.h"

#include "platform/mfc/Collections.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialog.h"
#include "platform/ras/Ras.h"

#include <array>
#include <memory>

// What the wizard's pages hold when OK is pressed.
struct CDialUpEntryData {
    CString userName, password;
    BOOL savePassword = FALSE;
    BOOL useCountryAndArea = FALSE;
    CString areaCode, phoneNumber, country;   // country: "<name> (<id>)"
    CString modem;
    BOOL specificIp = FALSE, specificNameServers = FALSE;
    CString ip, dns, dns2, wins, wins2;       // texts of the address controls ("" when blank)
    BOOL headerCompression = FALSE, remoteGateway = FALSE, modemLights = FALSE, swCompression = FALSE,
         logonCredentials = FALSE;
};

class CDialUpRasEntry {
public:
    // The country record of countryId (header words into *info, name into *name); the id, or 0.
    DWORD GetCountryInfo(DWORD countryId, RASCTRYINFO* info, CString* name) const;
    // Appends the names of the devices of `type` (compared without regard to case); 1 when one
    // was added.
    int EnumDevices(const CString& type, CStringArray* names) const;
    // Writes the entry to the default phonebook; 1 on success.
    int CreateEntry(const CString& name, const RASENTRY& entry) const;
    BOOL SetDialParams(const CString& name, const CString& user, const CString& password, BOOL removePassword) const;
    // The entry record of the wizard's data.
    static RASENTRY BuildEntry(const CDialUpEntryData& data, DWORD countryId, DWORD countryCode);
    // Four parts of a dotted address; all zero for a blank or malformed text.
    static RASIPADDR ParseAddress(const CString& text);
};

// A page of the wizard: a child dialog on its template that enables the fields its boxes
// govern (1001: area code and country; 1005: the IP address; 1006: the four name servers).
class CDialUpPage : public CDialog {
public:
    explicit CDialUpPage(UINT templateId) : CDialog(templateId) {}
    // Enables the fields that follow the box's state.
    void ApplyBoxes();

protected:
    void OnOK() override {}
    void OnCancel() override {}
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CDialUpUser : public CDialUpPage { public: CDialUpUser() : CDialUpPage(IDD_DIALUP_USER) {} };
class CDialUpPhoneNumber : public CDialUpPage { public: CDialUpPhoneNumber() : CDialUpPage(IDD_DIALUP_PHONE) {} };
class CDialUpDevice : public CDialUpPage { public: CDialUpDevice() : CDialUpPage(IDD_DIALUP_DEVICE) {} };
class CDialUpTcpIp : public CDialUpPage { public: CDialUpTcpIp() : CDialUpPage(IDD_DIALUP_TCPIP) {} };
class CDialUpOptions : public CDialUpPage { public: CDialUpOptions() : CDialUpPage(IDD_DIALUP_OPTIONS) {} };

class CDialUpSetupDlg : public CDialog {
public:
    enum { IDD = IDD_DIALUP_SETUP };

    CDialUpSetupDlg(CWnd* parent = nullptr);
    ~CDialUpSetupDlg() override;

    CString m_strEntryName;
    CString m_strNewEntry;
    int m_nCurrentTab = 0;
    CDialUpRasEntry m_rasEntry;

    // The values of the pages (after OnInitDialog).
    CDialUpEntryData TakeValues();
    CDialUpPage& Page(int index) { return *m_pages[static_cast<size_t>(index)]; }
    void ShowTab(int index);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnTabChange(NMHDR*, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void FillCountries();
    void FillModems();
    CString PageText(int page, UINT id);
    BOOL PageCheck(int page, UINT id);

    CTabCtrl m_tab;
    std::array<std::unique_ptr<CDialUpPage>, 5> m_pages;
};
