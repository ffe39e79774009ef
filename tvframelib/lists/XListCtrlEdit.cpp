// The editable database list: the cell-by-cell edit, the editors, leaving a cell, saving a field.
#include "tvframelib/lists/XListCtrl.h"

#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/controls/ParamsMessages.h"
#include "tvframelib/controls/XComboBox.h"
#include "tvframelib/controls/XEdit.h"
#include "tvframelib/core/GRDate.h"
#include "tvframelib/core/StringEx.h"

#include "platform/mfc/MsgBox.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

// Tab and Shift+Tab end the cell editor forwards or backwards, as Enter and Esc do.
class CellKeys : public QObject {
public:
    CellKeys(QDialog* dialog, int* forward) : QObject(dialog), m_dialog(dialog), m_forward(forward) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter) {
                *m_forward = key == Qt::Key_Backtab ? 0 : 1;
                m_dialog->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog* m_dialog;
    int* m_forward;
};

// Whole names of a list of fields separated by commas, semicolons or blanks.
bool NameListed(const CString& list, const CString& name)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    const QStringList names = list.qt().split(separators, Qt::SkipEmptyParts);
    return names.contains(name.qt(), Qt::CaseInsensitive);
}

} // namespace

// ---- the dialog flow ---------------------------------------------------------------------------

CWnd* CXListCtrl::EditSubLabel(int row, int column, WORD key)
{
    if (!IsWindowVisible() || !EnsureVisible(row, FALSE))
        return nullptr;
    m_nCurCol = column;
    m_nCurRow = row;
    m_bEditing = 1;
    if (column >= 0 && column < GetColumnCount() && !m_bModeSet) {
        m_bModeSet = 1;
        if (key == GLL_KEY_INSERT) {
            m_dwMode = XLIST_MODE_NEW;
        } else {
            // The edit key, and any other key a caller starts with (a typed character, "."),
            // change the row: what the cells then show is written back, never left on screen
            // alone.
            m_dwMode = XLIST_MODE_CHANGE;
            m_lstOldValues.RemoveAll();
            for (int c = 0; c < GetColumnCount(); ++c)
                m_lstOldValues.AddTail(GetItemText(row, c));
        }
    }
    if (m_bModelessEdit && column >= 0 && column < GetColumnCount()) {
        EditSubLabelMdi(row, column, key);
        return nullptr;
    }
    while (m_nCurCol >= 0 && m_nCurCol < GetColumnCount()) {
        Notify(WM_XLIST_BEFORECELL, reinterpret_cast<WPARAM>(this), m_dwMode);
        if (m_Columns.GetColEditable(m_nCurCol))
            EnsureSubItemVisible(m_nCurCol);
        CalcStyle_Rect(m_nCurRow, m_nCurCol);
        BOOL accepted = TRUE;
        switch (m_Columns.GetColType(m_nCurCol)) {
        case XLIST_EDIT_TEXT:
            accepted = GetEdit();
            break;
        case XLIST_EDIT_CHOICE:
            accepted = GetCombo();
            break;
        case XLIST_EDIT_LOOKUP:
            accepted = GetGetPrm();
            break;
        case XLIST_EDIT_USERLOOKUP:
            accepted = GetUserGetPrm();
            break;
        default:
            // no editor of its own (date and time columns): the cell is passed unchanged
            m_nEditorKind = m_Columns.GetColType(m_nCurCol);
            m_strEditorValue = GetItemText(m_nCurRow, m_nCurCol);
            m_bEditorForward = m_bPassForward;
            break;
        }
        if (!accepted) {
            CancelEdit();
            break;
        }
        CString value = GetCtrlData();
        Notify(WM_XLIST_CELLVALUE, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&value));
        SetItemText(m_nCurRow, m_nCurCol, value.GetString());
        Notify(WM_XLIST_CELLSET, static_cast<WPARAM>(m_nCurRow), m_nCurCol);
        NullPointers();
        if (Notify(WM_XLIST_AFTERCELL, reinterpret_cast<WPARAM>(this), m_dwMode)) {
            CancelEdit();
            break;
        }
        const int next = static_cast<int>(GetNextColumnEditable(m_nCurCol, m_bEditorForward ? 1 : -1));
        m_nCurCol = std::max(next, 0);
        if (m_nCurCol >= GetColumnCount()) {
            // A cell that holds no value of its column (left through the parent, or changed by
            // it) opens again on what it holds, after the list's message; SaveValues refuses
            // the others.
            CString refusal;
            const int unreadable = UnreadableCell(refusal);
            if (unreadable >= 0 && CanEditAgain(unreadable)) {
                RefuseValue(refusal);
                m_nCurCol = unreadable;
                continue;
            }
            SaveValues();
            break;
        }
    }
    NullPointers();
    SetFocus();
    m_bEditing = 0;
    return nullptr;
}

void CXListCtrl::CalcStyle_Rect(int row, int column)
{
    int preceding = 0;
    for (int position = 0; position < GetColumnCount() && GetOriginColumn(position) != column; ++position)
        preceding += GetColumnWidth(GetOriginColumn(position));
    CRect rect;
    GetItemRect(row, &rect, 0);   // the bounds of the whole row
    if (m_bModelessEdit) {
        // client coordinates; a cell that lies outside the client area either way is scrolled
        // so that its left edge meets the client area's left edge
        CRect client;
        GetClientRect(&client);
        const int cellLeft = rect.left + preceding;
        if (cellLeft > client.right || cellLeft < client.left) {
            Scroll(CSize(cellLeft - client.left, 0));
            GetItemRect(row, &rect, 0);
        }
        rect.left += preceding;
        rect.bottom += 2;
        rect.right = std::min(rect.left + GetColumnWidth(column), static_cast<int>(client.right));
        m_rcEditCell = rect;
        return;
    }
    rect.top += 2;
    rect.left += 2;
    rect.right = rect.left + GetColumnWidth(column);
    rect.bottom = rect.top + 10;
    CRect window;
    GetWindowRect(&window);
    rect.OffsetRect(preceding + window.left, window.top);
    m_rcEditCell = rect;
}

CString CXListCtrl::StartValue(int kind) const
{
    CString value = GetItemText(m_nCurRow, m_nCurCol);
    const int type = m_Columns.GetColFldType(m_nCurCol);
    const bool number = type == adDouble;
    if ((kind == XLIST_EDIT_TEXT && (number || IsDateFieldType(type))) || ((kind == XLIST_EDIT_LOOKUP || kind == XLIST_EDIT_USERLOOKUP) && number))
        value.Trim();
    if (m_dwMode == XLIST_MODE_NEW && value.IsEmpty()) {
        value = m_Columns.GetColDefValue(m_nCurCol);
        if (number && kind != XLIST_EDIT_CHOICE)
            value.Trim();
    }
    return value;
}

BOOL CXListCtrl::GetEdit()
{
    return OpenDialogEditor(XLIST_EDIT_TEXT);
}

BOOL CXListCtrl::GetCombo()
{
    return OpenDialogEditor(XLIST_EDIT_CHOICE);
}

BOOL CXListCtrl::GetGetPrm()
{
    return OpenDialogEditor(XLIST_EDIT_LOOKUP);
}

BOOL CXListCtrl::GetUserGetPrm()
{
    return OpenDialogEditor(XLIST_EDIT_USERLOOKUP);
}

BOOL CXListCtrl::OpenDialogEditor(int kind)
{
    if (m_pSynchroCtrl && m_nEditorKind == kind)
        return TRUE;
    NullPointers();
    if (CXListCellEditor* editor = CreateCellEditor(kind, FALSE))
        return RunCellEditor(editor, kind);
    return RunEditor(kind);
}

BOOL CXListCtrl::RunCellEditor(CXListCellEditor* editor, int kind)
{
    m_pCellEditor.reset(editor);
    m_nEditorKind = kind;
    PrepareEditor(*editor, StartValue(kind), kind == XLIST_EDIT_TEXT);
    if (!m_Columns.GetColEditable(m_nCurCol)) {
        m_bEditorForward = m_bPassForward;
        return TRUE;
    }
    if (kind == XLIST_EDIT_TEXT || kind == XLIST_EDIT_CHOICE)
        SetControlPrompts(*editor, kind == XLIST_EDIT_TEXT);
    if (CWnd* parent = GetParent()) {
        editor->AddMsgRedirect(WM_SETSTATUSMSG, parent->GetSafeHwnd());
        if (kind == XLIST_EDIT_LOOKUP || kind == XLIST_EDIT_USERLOOKUP)
            editor->AddMsgRedirect(WM_PRM_GETTEXT, parent->GetSafeHwnd());
    }
    Notify(WM_XLIST_EDITORSHOW, reinterpret_cast<WPARAM>(editor), m_nCurCol);
    const INT_PTR result = editor->DoModal();
    m_bEditorForward = editor->m_bForward;
    return result == IDOK;
}

void CXListCtrl::PrepareEditor(CXListCellEditor& editor, const CString& start, BOOL textEditor)
{
    editor.m_nMode = static_cast<int>(m_dwMode);
    editor.m_rcCell = m_rcEditCell;
    if (textEditor) {
        const int type = m_Columns.GetColFldType(m_nCurCol);
        editor.m_bNumber = type == adDouble;
        editor.m_bDate = IsDateFieldType(type);
    }
    editor.SetCtrlData(start);
}

void CXListCtrl::SetControlPrompts(CXListCellEditor& editor, BOOL withMessageId)
{
    CInitXCtrls* control = editor.GetEditCtrl();
    if (!control)
        control = editor.GetComboCtrl();
    if (!control)
        return;
    if (withMessageId)
        control->SetMessageID(static_cast<UINT>(std::max(0, m_Columns.GetColMessage(m_nCurCol))));
    control->SetMessageStr(m_Columns.GetColMsgStr(m_nCurCol));
    control->m_strTipText = m_Columns.GetColToolTip(m_nCurCol);
}

BOOL CXListCtrl::RunEditor(int kind)
{
    if (m_pSynchroCtrl && m_nEditorKind == kind)
        return TRUE;
    NullPointers();
    m_nEditorKind = kind;
    m_strEditorValue = StartValue(kind);
    if (!m_Columns.GetColEditable(m_nCurCol)) {
        m_bEditorForward = m_bPassForward;
        return TRUE;
    }
    Notify(WM_XLIST_EDITORSHOW, reinterpret_cast<WPARAM>(this), m_nCurCol);
    Notify(WM_XLIST_EDITORFILLED, 0, m_nCurCol);
    for (;;) {
        CString value = m_strEditorValue;
        int forward = 1;
        if (!AskCellValue(kind, value, forward)) {
            m_bEditorCancelling = 1;
            return FALSE;
        }
        m_strEditorValue = value;
        if (SendMessage(WM_CTRLLOSTFOCUS, reinterpret_cast<WPARAM>(this), forward)) {
            m_bEditorForward = forward;
            return TRUE;
        }
    }
}

BOOL CXListCtrl::AskCellValue(int kind, CString& value, int& forward)
{
    QDialog dialog(QWidget::find(reinterpret_cast<WId>(GetSafeHwnd())));
    dialog.setWindowFlags(Qt::Popup);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* keys = new CellKeys(&dialog, &forward);
    QLineEdit* edit = nullptr;
    QComboBox* combo = nullptr;
    if (kind == XLIST_EDIT_CHOICE) {
        combo = new QComboBox(&dialog);
        for (POSITION pos = m_Columns.GetColFirstData(m_nCurCol); pos;)
            combo->addItem(m_Columns.GetColNextData(m_nCurCol, pos).qt());
        combo->setCurrentIndex(combo->findText(value.qt(), Qt::MatchFixedString));
        combo->installEventFilter(keys);
        layout->addWidget(combo);
    } else {
        edit = new QLineEdit(value.qt(), &dialog);
        const int limit = m_Columns.GetColLimitText(m_nCurCol);
        if (limit > 0)
            edit->setMaxLength(limit);
        edit->installEventFilter(keys);
        layout->addWidget(edit);
    }
    dialog.setGeometry(m_rcEditCell.left, m_rcEditCell.top, std::max(60, m_rcEditCell.Width()), std::max(20, m_rcEditCell.Height() + 10));
    if (dialog.exec() != QDialog::Accepted)
        return FALSE;
    value = CString(combo ? combo->currentText() : edit->text());
    return TRUE;
}

void CXListCtrl::SetCtrlData(CString text)
{
    if (m_pCellEditor)
        m_pCellEditor->SetCtrlData(text);
    if (m_nEditorKind >= 0)
        m_strEditorValue = text;
}

CString CXListCtrl::GetCtrlData()
{
    if (m_pCellEditor)
        return m_pCellEditor->GetCtrlData();
    return m_nEditorKind >= 0 ? m_strEditorValue : CString();
}

// ---- leaving a cell ------------------------------------------------------------------------------

LRESULT CXListCtrl::OnCtrlLostFocus(WPARAM wParam, LPARAM lParam)
{
    if (m_nEditorKind >= 0 && (m_bEditorCancelling || (m_pCellEditor && m_pCellEditor->IsCancelling())))
        return 1;
    if (m_bMsgInProgress)
        return 0;
    if (!m_bSelfValidate)
        return Notify(WM_XLIST_LEAVECELL, wParam, lParam);
    return CtrlLostFocus(reinterpret_cast<CWnd*>(wParam), static_cast<int>(lParam));
}

BOOL CXListCtrl::IsLastKey(int column)
{
    const std::vector<int> key = WriteKeyColumns();
    return !key.empty() && column == key.back();
}

BOOL CXListCtrl::KeyNumbered()
{
    const std::vector<int> key = WriteKeyColumns();
    return std::any_of(key.begin(), key.end(), [this](int column) { return IsIdentityColumn(column); });
}

BOOL CXListCtrl::CtrlLostFocus(CWnd*, int forward)
{
    const int column = m_nCurCol;
    CString value = GetCtrlData();
    const int type = m_Columns.GetColFldType(column);
    if (IsDateFieldType(type)) {
        const CString trimmed = CString(value).Trim();
        if (trimmed.IsEmpty() || CGRDate::IsEmpty(trimmed)) {
            value = CString("  /  /    ");
            SetCtrlData(value);
        }
        if (!CGRDate::IsValidDate(value, 1)) {
            ShowWarning(30, "Η ημερομηνία δεν είναι έγκυρη.");
            return FALSE;
        }
    } else if (type == adDouble) {
        if (CString(value).Trim().IsEmpty()) {
            value = CString("0");
            SetCtrlData(value);
        }
    }
    // A number is read by the one rule of every write (ColumnValue): a text that is no number
    // of the column's type keeps the editor open, with the list's message naming it. A cell
    // left as it shows its stored value is not written, whatever its text.
    CString expected;
    const bool untouched = value == GetItemText(m_nCurRow, column) && !WritesField(m_nCurRow, column);
    if (!untouched && ColumnValue(column, value, &expected).vt == VT_EMPTY) {
        RefuseValue(CannotWriteText(column, value, expected));
        return FALSE;
    }
    // The key is checked for a row that has it already when its last column is left; a key the
    // database numbers (an identity) is new to every row.
    if ((m_dwMode != XLIST_MODE_NEW && m_dwMode != XLIST_MODE_CHANGE) || !IsLastKey(column) || KeyNumbered())
        return TRUE;
    if (m_dwMode == XLIST_MODE_CHANGE) {
        bool changed = false;
        const std::vector<int> key = WriteKeyColumns();
        for (const int c : key) {
            POSITION pos = m_lstOldValues.FindIndex(c);
            CString before = pos ? m_lstOldValues.GetAt(pos) : CString();
            CString now = c == column ? value : GetItemText(m_nCurRow, c);
            if (m_Columns.GetColFldType(c) == adDouble) {
                before.Trim();
                now.Trim();
            }
            if (before.TrimRight() != now.TrimRight())
                changed = true;
        }
        if (!changed)
            return TRUE;
    }
    if (!forward)
        return TRUE;
    const CString sql = GenSQLKodikos(column, value);
    try {
        _RecordsetPtr rows;
        rows.CreateInstance();
        rows->PutCursorLocation(adUseClient);
        rows->Open(_variant_t(sql.qt()), m_pConnection, adOpenKeyset, adLockReadOnly, adCmdText, m_editParams);
        const bool exists = !rows->GetEOF();
        rows->Close();
        if (exists) {
            ShowWarning(13, "Ο Κωδικός Υπάρχει !");
            return FALSE;
        }
    } catch (const _com_error& e) {
        ReportFailure(GetComError(e));
        return FALSE;
    }
    return TRUE;
}

// ---- saving a field ---------------------------------------------------------------------------------

LRESULT CXListCtrl::OnSaveFieldMsg(WPARAM wParam, LPARAM lParam)
{
    return SaveField(static_cast<int>(wParam), static_cast<int>(lParam));
}

BOOL CXListCtrl::SaveField(int row, int column)
{
    const CString field = m_GenData.ExtractFieldName(m_Columns.GetColField(column));
    // a joined (looked-up) column is not the table's: the read-back after the write shows it
    if (!WritesField(row, column) || !IsTableField(field))
        return TRUE;
    // Every cell goes in as the value its column reads from it (CellValue): a number by the
    // picture or the user's locale and as its field's type, a date as a date (NULL when
    // empty), a choice as its stored code; never as the text for the driver to read.
    CString expected;
    const _variant_t value = CellValue(row, column, &expected);
    if (value.vt == VT_EMPTY) {
        ReportFailure(CannotWriteText(column, GetItemText(row, column), expected));
        return FALSE;
    }
    m_GenDataEdit.SetVarField(field, value);
    m_writtenColumns.push_back(column);
    return TRUE;
}

BOOL CXListCtrl::WritesField(int row, int column)
{
    const CString field = m_GenData.ExtractFieldName(m_Columns.GetColField(column));
    if (field.IsEmpty() || NameListed(m_strSkipFields, field) || IsIdentityColumn(column))
        return FALSE;   // an identity is the database's to number
    // A cell of a changed row that still shows what was read keeps the stored value: its text
    // may be cut or rounded by the column's picture, or empty for a NULL. Of a row the list
    // did not read (added to the control by hand), a cell that kept its text is not written.
    if (m_dwMode != XLIST_MODE_CHANGE)
        return TRUE;
    std::vector<_variant_t> stored;
    if (StoredRow(row, stored))
        return !CellShows(row, column, stored[static_cast<size_t>(column)]);
    return GetItemText(row, column) != GetOldValue(column);
}

int CXListCtrl::UnreadableCell(CString& refusal)
{
    if (!m_bSelfSave || (m_dwMode != XLIST_MODE_NEW && m_dwMode != XLIST_MODE_CHANGE))
        return -1;
    for (int column = 0; column < std::min(m_nCurCol, m_Columns.GetCount()); ++column) {
        if (!WritesField(m_nCurRow, column))
            continue;
        CString expected;
        if (CellValue(m_nCurRow, column, &expected).vt == VT_EMPTY) {
            refusal = CannotWriteText(column, GetItemText(m_nCurRow, column), expected);
            return column;
        }
    }
    return -1;
}

BOOL CXListCtrl::CanEditAgain(int column) const
{
    const int kind = m_Columns.GetColType(column);
    return m_Columns.GetColEditable(column) &&
           (kind == XLIST_EDIT_TEXT || kind == XLIST_EDIT_CHOICE || kind == XLIST_EDIT_LOOKUP || kind == XLIST_EDIT_USERLOOKUP);
}

void CXListCtrl::RefuseValue(const CString& refusal)
{
    ReportFailure(refusal);
    MessageBeep(MB_ICONWARNING);
    m_bMsgInProgress = 1;
    MessageBox(refusal.GetString(), nullptr, MB_OK | MB_ICONEXCLAMATION);
    m_bMsgInProgress = 0;
}
