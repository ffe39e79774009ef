// The editable list's dialog editors: which grid editor a column gets, what the list puts into it
// before it runs and when its window is up (WM_APP+0x12), and what it takes back.
#include "tvframelib/lists/XListCtrl.h"

#include "tvframelib/lists/GrdInPlacePPrm.h"

#include <memory>

namespace {

constexpr int kEditText = 0;
constexpr int kEditChoice = 1;
constexpr int kEditLookup = 4;
constexpr int kEditUserLookup = 5;

bool IsEditorWindow(CWnd* editor, UINT window)
{
    return editor && reinterpret_cast<UINT_PTR>(editor->GetSafeHwnd()) == static_cast<UINT_PTR>(window);
}

} // namespace

BOOL CXListCtrl::AskCellValue(int kind, CString& value, int& forward)
{
    std::unique_ptr<CGrdInPlaceCommon> editor;
    switch (kind) {
    case kEditText: {
        auto edit = std::make_unique<CGrdInPlaceEdit>(this);
        const int type = m_Columns.GetColFldType(m_nCurCol);
        edit->m_bNumber = type == adDouble;
        edit->m_bDate = type == adDate;
        editor = std::move(edit);
        break;
    }
    case kEditChoice:
        editor = std::make_unique<CGrdInPlaceCombo>(this);
        break;
    case kEditLookup:
        editor = std::make_unique<CGrdInPlacePrm>(this);
        break;
    case kEditUserLookup:
        editor = std::make_unique<CGrdInPlacePPrm>(this);
        break;
    default:
        return TRUE;
    }
    editor->m_nDlgMode = static_cast<int>(m_dwMode);
    editor->m_rcCell = m_rcEditCell;
    editor->SetCtrlData(value);
    if (CWnd* parent = GetParent()) {
        editor->AddMsgRedirect(WM_SETSTATUSMSG, parent->GetSafeHwnd());
        if (kind == kEditLookup || kind == kEditUserLookup)
            editor->AddMsgRedirect(WM_PRM_GETTEXT, parent->GetSafeHwnd());
    }
    Notify(WM_XLIST_EDITORSHOW, reinterpret_cast<WPARAM>(editor.get()), m_nCurCol);
    m_pGrdEditor = editor.get();
    const INT_PTR result = editor->DoModal();
    m_pGrdEditor = nullptr;
    forward = editor->m_bForward ? 1 : 0;
    value = editor->GetCtrlData();
    return result == IDOK;
}

LRESULT CXListCtrl::OnInitDlg(WPARAM wParam, LPARAM)
{
    const UINT window = static_cast<UINT>(wParam);
    switch (m_Columns.GetColType(m_nCurCol)) {
    case kEditText:
        InitEdit(window);
        break;
    case kEditChoice:
        InitCombo(window);
        break;
    case kEditLookup:
        InitPrm(window);
        break;
    case kEditUserLookup:
        InitUserPrm(window);
        break;
    default:
        break;
    }
    Notify(WM_XLIST_EDITORFILLED, wParam, m_nCurCol);
    return 1;
}

void CXListCtrl::InitEdit(UINT window)
{
    auto* editor = dynamic_cast<CGrdInPlaceEdit*>(m_pGrdEditor);
    if (!IsEditorWindow(editor, window))
        return;
    CXEdit& edit = editor->m_edEdit;
    const CString mask = CString(m_Columns.GetColMask(m_nCurCol)).Trim();
    const int limit = m_Columns.GetColLimitText(m_nCurCol);
    if (limit > 0)
        edit.SetLimitText(static_cast<UINT>(limit));
    edit.SetMask(mask);
    edit.SetMessageStr(m_Columns.GetColMsgStr(m_nCurCol));
    edit.m_strTipText = m_Columns.GetColToolTip(m_nCurCol);
    editor->m_pOwnerWnd = GetParent();
    editor->m_strField = m_Columns.GetColField(m_nCurCol);
    edit.m_strFieldName = editor->m_strField;
    edit.m_strTableName = m_strParamGroup;
}

void CXListCtrl::InitCombo(UINT window)
{
    auto* editor = dynamic_cast<CGrdInPlaceCombo*>(m_pGrdEditor);
    if (!IsEditorWindow(editor, window))
        return;
    CXComboBox& combo = editor->m_cbCombo;
    for (POSITION pos = m_Columns.GetColFirstData(m_nCurCol); pos;)
        combo.AddString(m_Columns.GetColNextData(m_nCurCol, pos));
    const CString cell = GetItemText(m_nCurRow, m_nCurCol);
    const CString wanted = cell.IsEmpty() ? m_Columns.GetColDefValue(m_nCurCol) : cell;
    combo.SetCurSel(combo.FindStringExact(-1, wanted.GetString()));
    combo.SetMessageStr(m_Columns.GetColMsgStr(m_nCurCol));
    combo.m_strTipText = m_Columns.GetColToolTip(m_nCurCol);
    editor->m_pOwnerWnd = GetParent();
    editor->m_strField = m_Columns.GetColField(m_nCurCol);
}

void CXListCtrl::InitPrm(UINT window)
{
    auto* editor = dynamic_cast<CGrdInPlacePrm*>(m_pGrdEditor);
    if (!IsEditorWindow(editor, window) || dynamic_cast<CGrdInPlacePPrm*>(editor))
        return;
    editor->m_ctlKod.m_pConnection = m_pConnection;
    editor->m_ctlPerigr.m_pConnection = m_pConnection;
    const int limit = m_Columns.GetColLimitText(m_nCurCol);
    if (limit > 0)
        editor->m_ctlKod.SetLimitText(static_cast<UINT>(limit));
    editor->m_ctlKod.m_pNextCtrl = &editor->m_ctlPerigr;
    editor->m_ctlPerigr.m_pPrevCtrl = &editor->m_ctlKod;
    if (editor->m_bHidePerigr)
        editor->HidePerigr();
    editor->m_ctlKod.SetMessageStr(m_Columns.GetColMsgStr(m_nCurCol));
    editor->m_pOwnerWnd = GetParent();
    editor->m_strField = m_Columns.GetColField(m_nCurCol);
}

void CXListCtrl::InitUserPrm(UINT window)
{
    auto* editor = dynamic_cast<CGrdInPlacePPrm*>(m_pGrdEditor);
    if (!IsEditorWindow(editor, window))
        return;
    editor->SetConnectionPtr(m_pConnection);
    editor->m_pOwnerWnd = GetParent();
    editor->m_strField = m_Columns.GetColField(m_nCurCol);
}
