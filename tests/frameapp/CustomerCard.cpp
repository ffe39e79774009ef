// The customer card of the frame application: navigation, new, change and delete over PELATES,
// its toolbar, menu, status bar and sub-forms.
#include "tests/frameapp/CustomerCard.h"

#include "platform/mfc/Controls.h"
#include "platform/mfc/MsgBox.h"
#include "tests/frameapp/FrameAppIds.h"
#include "tests/frameapp/FrameAppSql.h"

#include <algorithm>

namespace frameapp {

// These are plain CREATE statements, so a table that already exists raises an error and stops the
// rest. The key of PEL_TEL is the pair of code and number, which allows several phones for one
// customer, while PEL_NOTES holds at most one note for each code.
void CreateTables(const _ConnectionPtr& connection)
{
    for (const char* sql : {"CREATE TABLE dbo.PELATES (KOD varchar(10) NOT NULL PRIMARY KEY, EPONYMIA varchar(100) NULL, "
                            "POLI varchar(50) NULL)",
                            "CREATE TABLE dbo.PEL_TEL (KOD varchar(10) NOT NULL, TEL varchar(20) NOT NULL, PRIMARY KEY (KOD, TEL))",
                            "CREATE TABLE dbo.PEL_NOTES (KOD varchar(10) NOT NULL PRIMARY KEY, NOTE varchar(200) NULL)"})
        connection->Execute(_bstr_t(sql), nullptr, adCmdText);
}

// ---- sub-forms ----------------------------------------------------------------------------------

CPhonesForm::CPhonesForm() : CDetailForm(IDD_FRAMEAPP_PHONES) {}

// The code is recorded before the early return, so m_strShownCode tells what was asked for even
// when nothing could be loaded. Old entries are cleared before the query, so a failed read does
// not leave another customer's phones on view.
void CPhonesForm::ShowFor(const CString& code)
{
    m_strShownCode = code;
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_FA_PHONES));
    if (!list || !m_pConnection)
        return;
    list->ResetContent();
    _RecordsetPtr rows = Run(m_pConnection, "SELECT TEL FROM PEL_TEL WHERE KOD = ? ORDER BY TEL", {code});
    for (; !rows->GetEOF(); rows->MoveNext())
        list->AddString(Text(rows, "TEL"));
}

std::vector<CString> CPhonesForm::Phones() const
{
    std::vector<CString> phones;
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_FA_PHONES));
    for (int i = 0; list && i < list->GetCount(); ++i) {
        CString text;
        list->GetText(i, text);
        phones.push_back(text);
    }
    return phones;
}

CNotesForm::CNotesForm() : CDetailForm(IDD_FRAMEAPP_NOTES) {}

void CNotesForm::ShowFor(const CString& code)
{
    m_strShownCode = code;
    if (!m_pConnection)
        return;
    _RecordsetPtr rows = Run(m_pConnection, "SELECT NOTE FROM PEL_NOTES WHERE KOD = ?", {code});
    // Without a note row the field is cleared, so the previous customer's note does not stay on
    // view.
    SetDlgItemText(IDC_FA_NOTES, rows->GetEOF() ? CString() : Text(rows, "NOTE"));
}

// ---- the card -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCustomerCard, CADODialog)
    ON_COMMAND(ID_FA_FIRST, OnFirst)
    ON_COMMAND(ID_FA_PREV, OnPrev)
    ON_COMMAND(ID_FA_NEXT, OnNext)
    ON_COMMAND(ID_FA_LAST, OnLast)
    ON_COMMAND(ID_TARVO_NEW, OnNew)
    ON_COMMAND(ID_TARVO_DELETE, OnDelete)
    ON_COMMAND(ID_FA_SHOW_PHONES, OnShowPhones)
    ON_COMMAND(ID_FA_SHOW_NOTES, OnShowNotes)
    ON_UPDATE_COMMAND_UI(ID_FA_FIRST, OnUpdatePrev)
    ON_UPDATE_COMMAND_UI(ID_FA_PREV, OnUpdatePrev)
    ON_UPDATE_COMMAND_UI(ID_FA_NEXT, OnUpdateNext)
    ON_UPDATE_COMMAND_UI(ID_FA_LAST, OnUpdateNext)
    ON_UPDATE_COMMAND_UI(ID_TARVO_DELETE, OnUpdateDelete)
    ON_CONTROL_RANGE(EN_CHANGE, IDC_FA_CODE, IDC_FA_CITY, OnEditChange)
END_MESSAGE_MAP()

CCustomerCard::CCustomerCard(_ConnectionPtr connection, CWnd* parent) : CADODialog(IDD_FRAMEAPP_CUSTOMER, parent)
{
    m_pConnection = connection;
    m_nDlgMode = TV_MODE_MODIFY;
    SetMenuID(IDR_FRAMEAPP_CUSTOMER);
}

CCustomerCard::~CCustomerCard() = default;

// Builds the bars and sub-forms first, then loads the rows and shows the first one; ShowRow
// updates both the bars and the active sub-form, so they have to exist by then.
BOOL CCustomerCard::OnInitDialog()
{
    if (!CADODialog::OnInitDialog())
        return FALSE;
    CreateToolBar(IDR_FRAMEAPP_CUSTOMER);
    CreateStatusBar(2);
    RepositionsCtrls();
    SetXtraAccel(ID_FA_NEXT, VK_NEXT, TRUE, FALSE, FALSE);
    SetXtraAccel(ID_FA_PREV, VK_PRIOR, TRUE, FALSE, FALSE);

    CRect area;
    GetDlgItem(IDC_FA_SUBAREA)->GetWindowRect(&area);
    ScreenToClient(&area);
    m_subForms.m_pConnection = m_pConnection;
    // The order fixes the indexes ShowSubForm takes: 0 for phones, 1 for notes. A form is added
    // before its window is created, so one that fails there does not shift the other's index.
    for (CDetailForm* form : {static_cast<CDetailForm*>(new CPhonesForm), static_cast<CDetailForm*>(new CNotesForm)}) {
        m_subForms.AddForm(form);
        if (!form->Create(form->GetTemplateID(), this))
            continue;
        form->SetWindowPos(nullptr, area.left, area.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    LoadRows();
    MoveTo(m_rows.empty() ? -1 : 0);
    ShowSubForm(0);
    return TRUE;
}

// Empty while a new record is being entered or the table has no rows, since m_nRow is then -1;
// OnDelete relies on this to do nothing.
CString CCustomerCard::CurrentCode() const
{
    return m_nRow >= 0 && m_nRow < RowCount() ? m_rows[static_cast<size_t>(m_nRow)].code : CString();
}

CDetailForm* CCustomerCard::ActiveSubForm() const
{
    return static_cast<CDetailForm*>(m_subForms.GetForm(m_subForms.GetActive()));
}

void CCustomerCard::LoadRows()
{
    m_rows.clear();
    _RecordsetPtr rows = Run(m_pConnection, "SELECT KOD, EPONYMIA, POLI FROM PELATES ORDER BY KOD", {});
    for (; !rows->GetEOF(); rows->MoveNext())
        m_rows.push_back({Text(rows, "KOD").Trim(), Text(rows, "EPONYMIA"), Text(rows, "POLI")});
}

int CCustomerCard::FindRow(const CString& code) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].code == code)
            return static_cast<int>(i);
    }
    return -1;
}

// Puts the row at m_nRow on the screen; -1 gives blank fields and, with five rows loaded, the
// position "0 / 5". The change flag is cleared only after the fields are filled, and the sub-form
// is given the same code.
void CCustomerCard::ShowRow()
{
    m_bLoading = true;
    const Row row = m_nRow >= 0 ? m_rows[static_cast<size_t>(m_nRow)] : Row{};
    SetDlgItemText(IDC_FA_CODE, row.code);
    SetDlgItemText(IDC_FA_NAME, row.name);
    SetDlgItemText(IDC_FA_CITY, row.city);
    CString position;
    position.Format("%d / %d", m_nRow + 1, RowCount());
    SetDlgItemText(IDC_FA_POSITION, position);
    if (CWnd* code = GetDlgItem(IDC_FA_CODE))
        code->EnableWindow(m_nDlgMode == TV_MODE_NEW);
    m_bLoading = false;
    SetModified(FALSE);
    if (CDetailForm* form = ActiveSubForm())
        form->ShowFor(row.code);
    UpdateBarsState();
}

BOOL CCustomerCard::MoveTo(int row)
{
    if (IsModified() && !Validate(CString(), CString()))
        return FALSE;
    // The code is read from the fields before ShowRow overwrites them. With rows A and C loaded
    // and B just stored, MoveTo(0) reloads A, B, C, finds B at 1 and shows it. If the typed code
    // is not found, the requested row stands.
    if (m_nDlgMode == TV_MODE_NEW) {
        // A new record that was stored is where the card goes on from.
        const CString code = EditedRow().code;
        m_nDlgMode = TV_MODE_MODIFY;
        LoadRows();
        if (const int saved = FindRow(code); saved >= 0)
            row = saved;
    }
    // Requests past either end are pulled in: with five rows, 5 becomes 4 and -1 becomes 0. An
    // empty table is handled apart, because std::clamp needs a lower bound that is not above the
    // upper one.
    m_nRow = m_rows.empty() ? -1 : std::clamp(row, 0, RowCount() - 1);
    ShowRow();
    return TRUE;
}

void CCustomerCard::OnFirst()
{
    MoveTo(0);
}

void CCustomerCard::OnPrev()
{
    MoveTo(m_nRow - 1);
}

void CCustomerCard::OnNext()
{
    MoveTo(m_nRow + 1);
}

void CCustomerCard::OnLast()
{
    MoveTo(RowCount() - 1);
}

void CCustomerCard::OnNew()
{
    if (IsModified() && !Validate(CString(), CString()))
        return;
    // The mode is set before ShowRow, which enables the code field by it; a disabled field could
    // not take the focus below.
    m_nDlgMode = TV_MODE_NEW;
    m_nRow = -1;
    ShowRow();
    GetDlgItem(IDC_FA_CODE)->SetFocus();
}

void CCustomerCard::OnDelete()
{
    const CString code = CurrentCode();
    if (code.IsEmpty())
        return;
    m_strRecordSource = "SELECT KOD, EPONYMIA, POLI FROM PELATES WHERE KOD = ?";
    ClearRecordSourceParams();
    AddRecordSourceParam(_variant_t(code));
    // Reset first, so that the flag reports this attempt only; DeleteRecord sets it, and the rows
    // are reloaded only if it did.
    m_bDeleted = FALSE;
    if (!DoDelete(CString()) || !m_bDeleted)
        return;
    const int row = m_nRow;
    LoadRows();
    // The same index now holds the next customer: after deleting index 1 of five, index 1 is shown
    // again, and after deleting index 4 it becomes 3. MoveTo is not used, since it would first
    // validate pending edits to the record just removed.
    m_nRow = m_rows.empty() ? -1 : std::min(row, RowCount() - 1);
    ShowRow();
}

BOOL CCustomerCard::DeleteRecord()
{
    m_bDeleted = CADODialog::DeleteRecord();
    return m_bDeleted;
}

void CCustomerCard::ShowSubForm(int index)
{
    if (!m_subForms.ShowSubForm(index))
        return;
    if (CDetailForm* form = ActiveSubForm())
        form->ShowFor(CurrentCode());
}

void CCustomerCard::OnShowPhones()
{
    ShowSubForm(0);
}

void CCustomerCard::OnShowNotes()
{
    ShowSubForm(1);
}

void CCustomerCard::OnUpdatePrev(CCmdUI* cmdUI)
{
    cmdUI->Enable(m_nRow > 0);
}

void CCustomerCard::OnUpdateNext(CCmdUI* cmdUI)
{
    // Off at the last row, and also at -1, where a new record is being entered.
    cmdUI->Enable(m_nRow >= 0 && m_nRow + 1 < RowCount());
}

void CCustomerCard::OnUpdateDelete(CCmdUI* cmdUI)
{
    cmdUI->Enable(m_nRow >= 0);
}

void CCustomerCard::OnEditChange(UINT)
{
    if (!m_bLoading)
        SetModified(TRUE);
}

// ---- saving ------------------------------------------------------------------------------------------

CCustomerCard::Row CCustomerCard::EditedRow()
{
    Row row;
    row.code = GetEditText(IDC_FA_CODE).Trim();
    row.name = GetEditText(IDC_FA_NAME).Trim();
    row.city = GetEditText(IDC_FA_CITY).Trim();
    return row;
}

BOOL CCustomerCard::UpdateRecord()
{
    const Row row = EditedRow();
    if (row.code.IsEmpty() || row.name.IsEmpty()) {
        MessageBox(CString(row.code.IsEmpty() ? "Ο κωδικός είναι υποχρεωτικός." : "Η επωνυμία είναι υποχρεωτική."),
                   CString(), MB_OK | MB_ICONEXCLAMATION);
        GetDlgItem(row.code.IsEmpty() ? IDC_FA_CODE : IDC_FA_NAME)->SetFocus();
        return FALSE;
    }
    try {
        const BOOL stored = m_nDlgMode == TV_MODE_NEW ? InsertRow(row) : ChangeRow(row);
        // After a change the loaded row takes the new values, so the next save compares with what
        // is now stored. A new record has no loaded row yet; MoveTo sees the mode left unchanged
        // here, reloads and looks it up.
        if (stored && m_nDlgMode != TV_MODE_NEW) {
            m_rows[static_cast<size_t>(m_nRow)] = row;
            SetModified(FALSE);
        }
        return stored;
    } catch (const _com_error& error) {
        ShowComError(error);
        return FALSE;
    }
}

BOOL CCustomerCard::InsertRow(const Row& row)
{
    // Checked first to give a clear message. If another user adds the same code after this test,
    // the primary key makes the INSERT fail, and UpdateRecord shows that error.
    _RecordsetPtr existing = Run(m_pConnection, "SELECT KOD FROM PELATES WHERE KOD = ?", {row.code});
    if (!existing->GetEOF()) {
        MessageBox(CString("Ο κωδικός υπάρχει ήδη."), CString(), MB_OK | MB_ICONEXCLAMATION);
        GetDlgItem(IDC_FA_CODE)->SetFocus();
        return FALSE;
    }
    long affected = 0;
    Run(m_pConnection, "INSERT INTO PELATES (KOD, EPONYMIA, POLI) VALUES (?, ?, ?)", {row.code, row.name, row.city},
        &affected);
    return affected == 1;
}

BOOL CCustomerCard::ChangeRow(const Row& row)
{
    if (m_nRow < 0)
        return FALSE;
    // The row is written only as it was read: another user's change in between is a conflict.
    const Row& original = m_rows[static_cast<size_t>(m_nRow)];
    long affected = 0;
    // The values follow the markers: two new ones, the code, then the two old ones. If the city
    // was read as X and someone has since stored Y, no row matches and the change is refused.
    // COALESCE lets a NULL column match an empty text.
    Run(m_pConnection,
        "UPDATE PELATES SET EPONYMIA = ?, POLI = ? WHERE KOD = ? AND COALESCE(EPONYMIA, '') = ? AND COALESCE(POLI, '') = ?",
        {row.name, row.city, original.code, original.name, original.city}, &affected);
    if (affected == 1)
        return TRUE;
    MessageBox(CString("Η εγγραφή άλλαξε από άλλο χρήστη. Οι αλλαγές σας δεν καταχωρήθηκαν."), CString(),
               MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

// ---- main window ---------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFrameAppMain, CWnd)
    ON_COMMAND(ID_FA_OPEN_CUSTOMERS, OnOpenCustomers)
END_MESSAGE_MAP()

CFrameAppMain::CFrameAppMain(_ConnectionPtr connection) : m_pConnection(std::move(connection))
{
    CreateEx(0, u"", u"Εφαρμογή", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr);
}

void CFrameAppMain::OnOpenCustomers()
{
    // DoModal returns only when the dialog is closed, so the card can live on the stack.
    CCustomerCard card(m_pConnection, this);
    m_nLastResult = card.DoModal();
}

} // namespace frameapp
