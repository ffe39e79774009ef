// The editable list's MDI flow, its registered grid editors and the filling of them.
//
// MDI flow, one cell at a time, all through messages:
//   EditSubLabelMdi      frame disabled, the cell's modeless editor created and shown
//   OnMdiCtrlSetValues   WM_XLIST_MDISETVALUES: the editor's results copied
//   OnMdiCtrlClose       WM_XLIST_MDICLOSE: the editor retired, EndEditSubLabelMdi
//   EndEditSubLabelMdi   the value written into the cell, then the next cell opens or the edit ends
//   EndEditMdi           the row saved or the edit cancelled, the frame enabled again
// A click on a cell of a changed row (mode 4) starts a cell edit (EditCellMdi).
#include "tvframelib/lists/XListCtrl.h"

#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/controls/ControlServices.h"
#include "tvframelib/controls/InitXCtrls.h"
#include "tvframelib/controls/XComboBox.h"
#include "tvframelib/controls/XEdit.h"

#include <QtWidgets/QHeaderView>
#include <utility>

namespace {

// The edit style of a list column's alignment.
DWORD EditAlignment(int format)
{
    switch (format & 3) {
    case LVCFMT_RIGHT:
        return ES_RIGHT;
    case LVCFMT_CENTER:
        return ES_CENTER;
    default:
        return ES_LEFT;
    }
}

// TRUE when `editor` is the window `handle`.
bool IsEditorWindow(CXListCellEditor* editor, UINT_PTR handle)
{
    CWnd* wnd = editor ? editor->GetEditorWnd() : nullptr;
    return wnd && handle != 0 && reinterpret_cast<UINT_PTR>(wnd->GetSafeHwnd()) == handle;
}

} // namespace

// ---- opening a cell ------------------------------------------------------------------------------

void CXListCtrl::EditSubLabelMdi(int row, int column, DWORD)
{
    m_nCurRow = row;
    m_nCurCol = column;
    m_bEditing = 1;
    Notify(WM_XLIST_BEFORECELL, reinterpret_cast<WPARAM>(this), m_dwMode);
    if (m_Columns.GetColEditable(column))
        EnsureSubItemVisible(column);
    CalcStyle_Rect(row, column);
    EnableMdiParent(FALSE);
    switch (m_Columns.GetColType(column)) {
    case XLIST_EDIT_TEXT:
    case XLIST_EDIT_CHOICE:
    case XLIST_EDIT_USERLOOKUP:
        GetEditMdi();
        break;
    case XLIST_EDIT_LOOKUP:
        GetGetPrmMdi();
        break;
    default:
        // date and time columns have no editor of their own: the cell is passed unchanged
        PassMdiCell(GetItemText(row, column));
        break;
    }
}

void CXListCtrl::GetEditMdi()
{
    const int kind = m_Columns.GetColType(m_nCurCol);
    if (m_pSynchroCtrl && m_pCellEditor && m_nEditorKind == kind)
        return;
    m_rcEditCell.top -= 3;
    OpenMdiEditor(kind);
}

void CXListCtrl::GetGetPrmMdi()
{
    if (m_pSynchroCtrl && m_pCellEditor && m_nEditorKind == XLIST_EDIT_LOOKUP)
        return;
    CRect row;
    GetItemRect(m_nCurRow, &row, 0);
    m_rcEditCell.right += row.Height();
    m_rcEditCell.top -= 2;
    m_rcEditCell.bottom += 1;
    OpenMdiEditor(XLIST_EDIT_LOOKUP);
}

void CXListCtrl::OpenMdiEditor(int kind)
{
    NullPointers();
    const bool lookup = kind == XLIST_EDIT_LOOKUP;
    const CString start = StartValue(lookup ? XLIST_EDIT_LOOKUP : XLIST_EDIT_TEXT);
    if (!m_Columns.GetColEditable(m_nCurCol)) {
        PassMdiCell(start);
        return;
    }
    CXListCellEditor* editor = CreateCellEditor(kind, TRUE);
    if (!editor) {
        PassMdiCell(start);
        return;
    }
    m_pCellEditor.reset(editor);
    m_nEditorKind = kind;
    PrepareEditor(*editor, start, !lookup);
    if (!lookup) {
        LVCOLUMN info{};
        info.mask = LVCF_FMT;
        editor->m_dwStyle = GetColumn(m_nCurCol, &info) ? EditAlignment(info.fmt) : ES_LEFT;
        SetControlPrompts(*editor, TRUE);
    }
    Notify(WM_XLIST_EDITORSHOW, reinterpret_cast<WPARAM>(editor), m_nCurCol);
    editor->ShowCtrl(this);
    if (m_pCellEditor.get() != editor)
        return;   // the editor ended while it was being shown
    if (CWnd* focus = editor->GetFocusWnd(); focus && focus->GetSafeHwnd())
        focus->SetFocus();
}

void CXListCtrl::PassMdiCell(const CString& value)
{
    NullPointers();
    m_strMdiValue = value;
    m_bMdiAccepted = 1;
    // A passed cell keeps the direction of the edit, but never sends it round in a circle: a
    // way back that leads to this same cell, and a move to another row, go on to the next column.
    const bool back = m_nMdiMove == XLIST_MOVE_PREV &&
                      std::max(static_cast<int>(GetNextColumnEditable(m_nCurCol, -1)), 0) != m_nCurCol;
    if (!back)
        m_nMdiMove = XLIST_MOVE_NEXT;
    EndEditSubLabelMdi();
}

// ---- the editor's end ------------------------------------------------------------------------------

LRESULT CXListCtrl::OnMdiCtrlSetValues(WPARAM, LPARAM)
{
    if (!m_pCellEditor)
        return 0;
    m_nMdiMove = m_pCellEditor->m_nMove;
    m_bMdiEnded = m_pCellEditor->m_bEnded;
    m_bMdiAccepted = m_pCellEditor->m_bAccepted;
    m_strMdiValue = m_pCellEditor->GetCtrlData();
    return 0;
}

LRESULT CXListCtrl::OnMdiCtrlClose(WPARAM, LPARAM)
{
    if (!m_pCellEditor || !MdiEditRunning())
        return 0;
    RetireEditor();
    EndEditSubLabelMdi();
    return 0;
}

void CXListCtrl::RetireEditor()
{
    if (!m_pCellEditor)
        return;
    m_pCellEditor->DestroyEditor();
    m_retiredEditors.push_back(std::move(m_pCellEditor));
    m_nEditorKind = -1;
    m_bEditorCancelling = 0;
}

void CXListCtrl::EndEditSubLabelMdi()
{
    if (!m_bMdiAccepted) {
        EndEditMdi(FALSE);
        return;
    }
    CString value = m_strMdiValue;
    Notify(WM_XLIST_CELLVALUE, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&value));
    SetItemText(m_nCurRow, m_nCurCol, value.GetString());
    Notify(WM_XLIST_CELLSET, static_cast<WPARAM>(m_nCurRow), m_nCurCol);
    if (Notify(WM_XLIST_AFTERCELL, reinterpret_cast<WPARAM>(this), m_dwMode)) {
        EndEditMdi(FALSE);
        return;
    }
    if (m_bMdiEnded) {
        EndEditMdi(TRUE);
        return;
    }
    m_bMdiAccepted = 0;
    switch (m_nMdiMove) {
    case XLIST_MOVE_NEXT:
    case XLIST_MOVE_PREV: {
        const int direction = m_nMdiMove == XLIST_MOVE_NEXT ? 1 : -1;
        m_nCurCol = std::max(static_cast<int>(GetNextColumnEditable(m_nCurCol, direction)), 0);
        if (m_nCurCol < GetColumnCount())
            EditSubLabelMdi(m_nCurRow, m_nCurCol, GLL_KEY_EDIT);
        else
            EndEditMdi(TRUE);
        return;
    }
    case XLIST_MOVE_UP:
    case XLIST_MOVE_DOWN: {
        const int target = m_nMdiMove == XLIST_MOVE_UP ? m_nCurRow - 1 : m_nCurRow + 1;
        if (target < 0 || target >= GetItemCount()) {
            EditSubLabelMdi(m_nCurRow, m_nCurCol, GLL_KEY_EDIT);
            return;
        }
        // The row being left is saved whole before the other row's change begins: its old
        // key values are what the save looks the record up by.
        const int column = m_nCurCol;
        m_nCurCol = GetColumnCount();
        if (!EndEditMdi(TRUE))
            return;
        if (GetItemCount() > 0)
            EditCellMdi(std::min(target, GetItemCount() - 1), column);
        return;
    }
    default:
        EndEditMdi(TRUE);
        return;
    }
}

BOOL CXListCtrl::EndEditMdi(BOOL save)
{
    if (save) {
        const int keep = m_nCurCol;
        m_nCurCol = std::min(m_nCurCol + 1, GetColumnCount());
        // The modeless text editor asks the list's parent, not the list, whether its cell may
        // be left: a cell that holds no value of its column opens again here, after the
        // list's message, on what it holds.
        CString refusal;
        const int unreadable = UnreadableCell(refusal);
        if (unreadable >= 0 && CanEditAgain(unreadable)) {
            RefuseValue(refusal);
            m_bMdiEnded = 0;
            m_bMdiAccepted = 0;
            m_nMdiMove = XLIST_MOVE_NEXT;
            EditSubLabelMdi(m_nCurRow, unreadable, GLL_KEY_EDIT);
            return FALSE;
        }
        SaveValues();
        m_nCurCol = keep;
    } else {
        CancelEdit();
    }
    EnableMdiParent(TRUE);
    SetFocus();
    m_bEditing = 0;
    m_bMdiEnded = 0;
    m_bMdiAccepted = 0;
    m_strMdiValue.Empty();
    return TRUE;
}

// ---- clicks -------------------------------------------------------------------------------------------

void CXListCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    if (MdiEditRunning()) {
        if (m_dwMode != XLIST_MODE_CHANGE)
            return;
        if (m_pCellEditor && !m_pCellEditor->EndEdit())
            return;
    }
    if (m_bModelessEdit && !m_bEditing && m_dwMode == XLIST_MODE_CHANGE) {
        const int top = std::max(0, GetTopIndex());
        const int last = std::min(GetItemCount(), top + GetCountPerPage() + 2);
        for (int row = top; row < last; ++row) {
            CRect bounds;
            if (!GetItemRect(row, &bounds, 0) || point.y < bounds.top || point.y >= bounds.bottom)
                continue;
            int left = bounds.left;
            for (int position = 0; position < GetColumnCount(); ++position) {
                const int column = GetOriginColumn(position);
                const int right = left + GetColumnWidth(column);
                if (point.x >= left && point.x < right) {
                    EditCellMdi(row, column);
                    return;
                }
                left = right;
            }
        }
    }
    CADOListCtrl::OnLButtonDown(flags, point);
}

LRESULT CXListCtrl::OnOtherClick(WPARAM, LPARAM)
{
    return MdiEditRunning() ? 0 : Default();
}

void CXListCtrl::EditCellMdi(int row, int column)
{
    if (!m_bEditable || !m_bAllowEdit || !(GetStyle() & LVS_EDITLABELS) || !m_Columns.GetColEditable(column))
        return;
    m_retiredEditors.clear();
    m_nCurRow = row;
    Notify(WM_XLIST_COMMAND, static_cast<WPARAM>(row), XLIST_MODE_CHANGE);
    m_bPassForward = 1;
    m_bEditing = 1;
    m_nMdiMove = XLIST_MOVE_NEXT;
    m_strEditKey = GetItemText(row, column);
    GetLineValues(row);
    SetFocusedItem(row, TRUE, TRUE);
    EditSubLabel(row, column, GLL_KEY_EDIT);
}

// ---- the frame during an MDI edit -----------------------------------------------------------------------

void CXListCtrl::EnableMdiParent(BOOL enable)
{
    CWnd* frame = GetParent();
    IXListEditFrame* init = nullptr;
    while (frame && !(init = dynamic_cast<IXListEditFrame*>(frame)))
        frame = frame->GetParent();
    if (!init)
        return;
    init->EnableForListEdit(enable);
    // The form view: the window of the frame that holds the list.
    CWnd* view = this;
    while (view->GetParent() && view->GetParent() != frame)
        view = view->GetParent();
    if (view == this)
        view = GetParent();
    for (CWnd* child = view->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        if (child->GetSafeHwnd() != GetSafeHwnd())
            child->EnableWindow(enable);
    }
    if (QWidget* widget = GetWidget()) {
        for (QHeaderView* header : widget->findChildren<QHeaderView*>())
            header->setEnabled(enable != FALSE);
    }
    // A scroll bar the list shares with its siblings (it may live outside the view).
    for (int bar : {SB_HORZ, SB_VERT}) {
        if (CScrollBar* shared = GetScrollBarCtrl(bar); shared && shared->GetSafeHwnd())
            shared->EnableWindow(enable);
    }
}

// ---- the grid editors -------------------------------------------------------------------------------------

namespace {
// The registered editors (SetCellEditors).
IXListCellEditors* g_editors = nullptr;
} // namespace

IXListCellEditors* CXListCtrl::SetCellEditors(IXListCellEditors* editors)
{
    return std::exchange(g_editors, editors);
}

CXListCellEditor* CXListCtrl::CreateCellEditor(int kind, BOOL mdi)
{
    return g_editors ? g_editors->Create(*this, kind, mdi) : nullptr;
}

// ---- filling an editor --------------------------------------------------------------------------------------

LRESULT CXListCtrl::OnInitDlg(WPARAM wParam, LPARAM)
{
    switch (m_Columns.GetColType(m_nCurCol)) {
    case XLIST_EDIT_TEXT:
        InitEdit(wParam);
        break;
    case XLIST_EDIT_CHOICE:
        InitCombo(wParam);
        break;
    case XLIST_EDIT_LOOKUP:
        InitPrm(wParam);
        break;
    case XLIST_EDIT_USERLOOKUP:
        InitUserPrm(wParam);
        break;
    default:
        break;
    }
    Notify(WM_XLIST_EDITORFILLED, wParam, m_nCurCol);
    return 1;
}

void CXListCtrl::InitEdit(UINT_PTR handle)
{
    CXListCellEditor* editor = m_pCellEditor.get();
    if (!IsEditorWindow(editor, handle))
        return;
    if (CXEdit* edit = editor->GetEditCtrl()) {
        edit->SetLimitText(static_cast<UINT>(std::max(0, m_Columns.GetColLimitText(m_nCurCol))));
        edit->SetMask(CString(m_Columns.GetColMask(m_nCurCol)).Trim());
        edit->SetMessageStr(m_Columns.GetColMsgStr(m_nCurCol));
        edit->m_strFieldName = m_Columns.GetColField(m_nCurCol);
        edit->m_strTableName = m_strParamGroup;
    }
    FinishInit(*editor);
}

void CXListCtrl::InitCombo(UINT_PTR handle)
{
    CXListCellEditor* editor = m_pCellEditor.get();
    if (!IsEditorWindow(editor, handle))
        return;
    if (CXComboBox* combo = editor->GetComboCtrl()) {
        for (POSITION pos = m_Columns.GetColFirstData(m_nCurCol); pos;)
            combo->AddString(m_Columns.GetColNextData(m_nCurCol, pos));
        const CString text = GetItemText(m_nCurRow, m_nCurCol);
        if (text.IsEmpty()) {
            combo->SelectString(-1, m_Columns.GetColDefValue(m_nCurCol).GetString());
        } else {
            const int found = combo->SelectString(-1, text.GetString());
            if (found >= 0)
                combo->SetCurSel(found);
        }
        combo->SetMessageStr(m_Columns.GetColMsgStr(m_nCurCol));
    }
    FinishInit(*editor);
}

void CXListCtrl::InitPrm(UINT_PTR handle)
{
    CXListCellEditor* editor = m_pCellEditor.get();
    if (!IsEditorWindow(editor, handle))
        return;
    if (g_editors)
        g_editors->FillLookup(*editor, m_pConnection, static_cast<UINT>(std::max(0, m_Columns.GetColLimitText(m_nCurCol))),
                              m_Columns.GetColMsgStr(m_nCurCol));
    FinishInit(*editor);
}

void CXListCtrl::InitUserPrm(UINT_PTR handle)
{
    CXListCellEditor* editor = m_pCellEditor.get();
    if (!IsEditorWindow(editor, handle))
        return;
    editor->SetConnectionPtr(m_pConnection);
    FinishInit(*editor);
}

void CXListCtrl::FinishInit(CXListCellEditor& editor)
{
    editor.m_pOwnerWnd = GetParent();
    editor.m_strField = m_Columns.GetColField(m_nCurCol);
    if (m_nStatusLabelId != 0)
        SetParentStatusBarText();
}

void CXListCtrl::SetParentStatusBarText()
{
    tv::SetStatusLabelText(GetParent(), static_cast<UINT>(m_nStatusLabelId), m_Columns.GetColMsgStr(m_nCurCol));
}
