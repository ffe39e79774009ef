// The frame application of the tests: a customer card (a record dialog over the table PELATES
// with navigation, new, change and delete, toolbar, menu, status bar and two sub-forms that
// follow the current customer) and the main window whose command opens it.
//
// Tables (company database): PELATES (KOD key, EPONYMIA, POLI), PEL_TEL (KOD, TEL) and
// PEL_NOTES (KOD, NOTE).
#pragma once

#include "tvframelib/frame/ADODialog.h"
#include "tvframelib/frame/SubFormCollection.h"

#include <vector>

namespace frameapp {

// Creates the application's tables on the connection (raises _com_error on failure).
void CreateTables(const _ConnectionPtr& connection);

// A sub-form that shows the details of one customer.
class CDetailForm : public CADODialog {
public:
    explicit CDetailForm(UINT templateId) : CADODialog(templateId, nullptr) {}
    // Shows the details of customer `code` read on the form's connection.
    virtual void ShowFor(const CString& code) = 0;
    CString ShownCode() const { return m_strShownCode; }

protected:
    CString m_strShownCode;
};

class CPhonesForm : public CDetailForm {
public:
    CPhonesForm();
    void ShowFor(const CString& code) override;
    std::vector<CString> Phones() const;
};

class CNotesForm : public CDetailForm {
public:
    CNotesForm();
    void ShowFor(const CString& code) override;
};

class CCustomerCard : public CADODialog {
public:
    struct Row {
        CString code;
        CString name;
        CString city;
    };

    explicit CCustomerCard(_ConnectionPtr connection, CWnd* parent = nullptr);
    ~CCustomerCard() override;

    BOOL OnInitDialog() override;
    BOOL UpdateRecord() override;
    BOOL DeleteRecord() override;
    // A new record is written only by UpdateRecord: declining it leaves nothing to remove.
    BOOL DeleteNewRecord() override { return TRUE; }

    int CurrentRow() const { return m_nRow; }
    CString CurrentCode() const;
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    CSubFormCollection& SubForms() { return m_subForms; }
    CDetailForm* ActiveSubForm() const;
    // Moves to `row` after saving or discarding a change (FALSE when the user stays).
    BOOL MoveTo(int row);

protected:
    void OnFirst();
    void OnPrev();
    void OnNext();
    void OnLast();
    void OnNew();
    void OnDelete();
    void OnShowPhones();
    void OnShowNotes();
    void OnUpdatePrev(CCmdUI* cmdUI);
    void OnUpdateNext(CCmdUI* cmdUI);
    void OnUpdateDelete(CCmdUI* cmdUI);
    void OnEditChange(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    void LoadRows();
    void ShowRow();
    int FindRow(const CString& code) const;
    BOOL InsertRow(const Row& row);
    BOOL ChangeRow(const Row& row);
    Row EditedRow();
    void ShowSubForm(int index);

    std::vector<Row> m_rows;
    int m_nRow = -1;
    bool m_bLoading = false;
    BOOL m_bDeleted = FALSE;
    CSubFormCollection m_subForms;
};

// The application's main window: its command ID_FA_OPEN_CUSTOMERS opens the customer card
// modally, as a menu command would.
class CFrameAppMain : public CWnd {
public:
    explicit CFrameAppMain(_ConnectionPtr connection);
    INT_PTR LastResult() const { return m_nLastResult; }

protected:
    void OnOpenCustomers();
    DECLARE_MESSAGE_MAP()

private:
    _ConnectionPtr m_pConnection;
    INT_PTR m_nLastResult = 0;
};

} // namespace frameapp
