// CConfigurationPage: the "Ρυθμίσεις" page: the fifteen settings in their controls, the
// phonebook-entry wizard, and the write-back of the settings file.
//
// Invariants:
//  1. m_settings are the settings every exchange uses: the values read at start until
//     "Αποθήκευση" replaces them from the controls; unsaved edits never reach an exchange.
//  2. The file is written on "Αποθήκευση" and whenever the page is destroyed (every end of the
//     program), whether or not anything changed, through COrderDialerSettings::Write: the
//     fifteen keys set on the file's current contents, the passwords protected, the file
//     replaced atomically. A write that fails goes to m_trace and changes nothing.
//  3. The dial-up entry is found by its name (without regard to case), not by its position,
//     so entries added or removed since the last save never change the connection; a name
//     that is no longer listed is kept as it was when the page is saved.
//  4. A password that could not be opened at start shows as empty and is written back as it
//     was stored, until the user edits its field: from then on the field's text is the
//     password, even an empty one.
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
#include <functional>

class CConfigurationPage : public CDialogResize {
public:
    enum { IDD = IDD_CONFIGURATION_PAGE };

    CConfigurationPage();
    const AfxResizeMap* GetDlgResizeMap() const override;

    // The settings file and the values read at start, before the window is created.
    void SetStart(const CString& iniPath, const COrderDialerSettings& settings);
    // Puts every setting into its control, clears the modified flag, applies the ADSL rule.
    void LoadControls();
    // Reads the controls into m_settings and writes the file (COrderDialerSettings::Write);
    // FALSE when it cannot be written (m_settings.LastError() says why).
    BOOL SaveSettings();
    BOOL IsModified() const { return m_bModified; }
    // "0.0.0.0" for a blank address text, else the text.
    static CString AddressText(const CString& text);

    COrderDialerSettings m_settings;
    CString m_strIniPath;
    // Where a write that fails is reported (the trace); may be empty.
    std::function<void(const CString&)> m_trace;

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
    // The user has edited the field since LoadControls (4).
    BOOL m_bDupPasswordEdited = FALSE;
    BOOL m_bPasswordEdited = FALSE;
};
