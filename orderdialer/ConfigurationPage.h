// CConfigurationPage: the "Ρυθμίσεις" page: the fifteen settings in their controls, the
// phonebook-entry wizard, and the write-back of the settings file.
//
// Invariants:
//  1. m_settings are the settings every exchange uses: the values read at start until
//     "Αποθήκευση" replaces them from the controls; unsaved edits never reach an exchange.
//  2. The file is written only when something changed: on "Αποθήκευση", and when the page is
//     destroyed with edits not yet saved. Writing sets the section's keys on the file's
//     current contents (other sections, keys and comments stay) and keeps the passwords
//     protected (COrderDialerSettings::Write).
//  3. The dial-up entry is found by its name (without regard to case), not by its position,
//     so entries added or removed since the last save never change the connection; a name
//     that is no longer listed is kept as it was when the page is saved.
#pragma once

#include "orderdialer/DialogResize.h"
#include "orderdialer/OrderDialerIds.h"
#include "orderdialer/OrderDialerSettings.h"

#include "tvframelib/controls/XCheck.h"
#include "tvframelib/controls/XComboBox.h"
#include "tvframelib/controls/XEdit.h"

#include "platform/mfc/Controls.h"
#include "platform/mfc/IPAddressCtrl.h"

#include <array>
#include <utility>
#include <vector>

class CConfigurationPage : public CDialogResize {
public:
    enum { IDD = IDD_CONFIGURATION_PAGE };

    CConfigurationPage();
    const AfxResizeMap* GetDlgResizeMap() const override;

    // The settings file and the values read at start, before the window is created.
    void SetStart(const CString& iniPath, const COrderDialerSettings& settings);
    // Puts every setting into its control, clears the modified flag, applies the ADSL rule.
    void LoadControls();
    // Reads the controls into m_settings and writes the file; FALSE when it cannot be written.
    BOOL SaveSettings();
    BOOL IsModified() const { return m_bModified; }
    // "0.0.0.0" for a blank address text, else the text.
    static CString AddressText(const CString& text);
    // Sets the fifteen keys in the section "ORDER_DIALER" of the file's bytes (Windows-1253,
    // CR LF): a key's line keeps its place and only its value changes, missing keys follow the
    // section's last key, a missing section is added at the end; every other byte stays.
    static QByteArray SetSettingsInFile(const QByteArray& file, const std::vector<std::pair<CString, CString>>& keys);
    // Writes the settings into the file that way, the passwords protected, the file replaced
    // atomically. FALSE (with *error) when a password cannot be protected or the file cannot
    // be written; the file then stays as it was.
    static BOOL WriteSettings(const CString& iniPath, const COrderDialerSettings& settings, QString* error = nullptr);

    COrderDialerSettings m_settings;
    CString m_strIniPath;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnDestroy();
    void OnSave();
    void OnUpdateSave(CCmdUI* ui);
    void OnAdd();
    void OnAdslClicked();
    void OnChanged(UINT id);
    LRESULT OnCtrlLostFocus(WPARAM, LPARAM) { return 1; }
    LRESULT OnKickIdle(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void ApplyAdslRule(BOOL adsl);
    void FillPhonebook();
    void SetModified(BOOL modified);
    CString Text(UINT id) const;

    void SubclassControls();

    CXCheck m_adsl;
    CXEdit m_dupUserName;
    CXEdit m_dupPassword;
    CXComboBox m_connections;
    CXEdit m_userName;
    CXEdit m_password;
    CIPAddressCtrl m_serverIp;
    CXEdit m_serverPort;
    CXEdit m_pathParaggel;
    CXEdit m_pathApantisi;
    CXEdit m_pathSite;
    std::array<CXCheck, 3> m_energBtn;
    BOOL m_bModified = FALSE;
};
