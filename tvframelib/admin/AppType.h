// The application types of the framework's family and the editor of their subsystem catalogue.
//
// CAppType is the fixed table of the application types, keyed by the three-digit application
// code; the session turns the installation's code into the title text through it. Each type's
// type number is also the catalogue key of its subsystems in PP_YPOSYS and PP_YPOSYS_KATHG.
//
// CAppTypeDlg edits that catalogue for one type: the subsystems of the type and, for the focused
// subsystem, its menu entries, both edited in place.
//  1. Every value from a cell or a row reaches SQL as a bound parameter, or, where the edited row
//     is opened as an updatable result, as a number or a text literal with its quotes doubled;
//     the catalogue key comes from the table.
//  2. The flags FL_ACTIVE and FL_STD are stored "1"/"0" and shown "N"/"O"; a yes letter (Latin
//     or Greek N) stores "1", any other "0".
//  3. Menu entries are added only in the entry list, always for the type's key and the focused
//     subsystem's RESOURCE_ID; the subsystem list adds nothing.
#pragma once

#include "tvframelib/controls/Validators.h"
#include "tvframelib/frame/ADODialog.h"
#include "tvframelib/lists/XListCtrl.h"

#include "platform/mfc/Collections.h"
#include "platform/mfc/Controls.h"

class CAppType {
public:
    struct struct_APP_TYPES {
        int nType = -1;         // also the catalogue key
        int nIndex = -1;        // the row's position, 0 first
        CString strCaption;     // "%02d - %s - " with the index plus 1 and the code, then the short name
        CString strName;
        CString strName2;       // the text for the title
        CString strExitText;    // the command that leaves the company or fiscal year
    };

    CAppType();
    virtual ~CAppType();

    // The four outputs of the code's record; FALSE, with 0 and empty texts, for an unknown code.
    BOOL GetAppTypeInfo(const CString& code, int& type, CString& name, CString& name2, CString& exitText) const;
    // The second display name of the code's record; FALSE for an unknown code.
    BOOL GetAppTypeStatBarText(const CString& code, CString& text) const;
    // The records in table order.
    std::vector<std::pair<CString, struct_APP_TYPES>> Rows() const;

    CString m_strCurrentCode = CString("101");
    int m_nReserved = 0;

private:
    CMap<CString, const CString&, struct_APP_TYPES, const struct_APP_TYPES&> m_map{10};
    std::vector<CString> m_order;
};

class CAppTypeDlg : public CADODialog {
    DECLARE_DYNAMIC(CAppTypeDlg)

public:
    explicit CAppTypeDlg(CWnd* parent = nullptr);
    ~CAppTypeDlg() override;

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override { CADODialog::OnOK(); }
    BOOL InitControls() override;
    // Fills the entry list with the menu entries of the focused subsystem.
    void LoadDtlItems();
    // Reloads the subsystems of the type chosen in the combo.
    void LoadSubsystems();

    CComboBox m_cbAppType;
    CXListCtrl m_lstSubsystems;
    CXListCtrl m_lstEntries;
    CString m_strKey;           // the chosen type's catalogue key
    int m_nSubsystemRow = -1;   // the subsystem row whose entries are shown
    CFilterValidator m_flagChars{CString("NOΝΟ")};   // Latin and Greek N and O

protected:
    void OnTarvoNew();
    void OnTarvoOpen();
    void OnSelChangeAppType();
    LRESULT OnLoadValues(WPARAM wParam, LPARAM lParam);
    LRESULT OnGrdCtrlInit(WPARAM wParam, LPARAM lParam);
    LRESULT OnOpenRec(WPARAM wParam, LPARAM lParam);
    LRESULT OnSaveField(WPARAM wParam, LPARAM lParam);
    LRESULT OnInsertRec(WPARAM wParam, LPARAM lParam);
    LRESULT OnUpdateRec(WPARAM wParam, LPARAM lParam);
    LRESULT OnCloseRec(WPARAM wParam, LPARAM lParam);
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    DECLARE_MESSAGE_MAP()

private:
    // The list that has the focus (an editor's list counts), the subsystem list otherwise.
    CXListCtrl* FocusedList();
    CString FocusedResourceId();
};
