// The grid lookup editor (see GrdInPlacePrm.h).
#include "tvframelib/params/GrdInPlacePrm.h"

#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/lists/XListCtrl.h"

namespace {
// Runs the pop-up lookup editor of a grid cell: a code edit, a description edit and a third edit,
// the last two of which can be hidden. OnInitDialog hides what is not wanted, notifies the list,
// then places the editor over the cell and fills in the code. When a field is left, CtrlLostFocus
// asks the list through LostFocusMSG, takes the values and closes the editor with OK. Notices from
// the lookup edits are passed to the owner window, or to the parent when there is none, and the
// answer goes back to the edit.
constexpr int kDefaultWidth = 450;
// Room on the right under which the editor opens leftwards.
constexpr int kLeftwardsRoom = 250;
} // namespace

IMPLEMENT_DYNAMIC(CGrdInPlacePrm, CGrdInPlaceCommon)

BEGIN_MESSAGE_MAP(CGrdInPlacePrm, CGrdInPlaceCommon)
    ON_MESSAGE(WM_PRM_NOTVALID, OnGPrmMsgNoRecs)
    ON_MESSAGE(WM_PRM_NOPREFIX, OnGPrmNoRecs)
    ON_MESSAGE(WM_PRM_SQLVARS, OnChangeSQLVars)
    ON_MESSAGE(WM_PRM_VALIDATED, OnGPrmValidate)
    ON_MESSAGE(WM_PRM_ROWFOUND, OnGPrmRecValid)
END_MESSAGE_MAP()

CGrdInPlacePrm::CGrdInPlacePrm(CWnd* list, UINT templateId)
    : CGrdInPlaceCommon(templateId ? templateId : IDD_GRD_PRM, list)
{
}

CGrdInPlacePrm::~CGrdInPlacePrm() = default;

void CGrdInPlacePrm::DoDataExchange(CDataExchange* dx)
{
    CGrdInPlaceCommon::DoDataExchange(dx);
    // Derived panels with their own template lack these control ids, and a repeated exchange must
    // not subclass the edits twice.
    if (m_bNoCtrls || m_ctlKod.GetSafeHwnd())
        return;
    m_ctlKod.SubclassDlgItem(IDC_GRD_KOD, this);
    m_ctlPerigr.SubclassDlgItem(IDC_GRD_PERIGR, this);
    m_ctlThird.SubclassDlgItem(IDC_GRD_THIRD, this);
}

CString CGrdInPlacePrm::GetCtrlData()
{
    // Without a window the stored code answers, which is the one handed in or the one TakeValues
    // kept.
    if (!m_ctlKod.GetSafeHwnd())
        return m_strKod;
    CString text;
    m_ctlKod.GetWindowTextA(text);
    return text;
}

CString CGrdInPlacePrm::ChosenDescription(CADOGetPrmEditCtrl& code)
{
    if (code.m_lstSelected.IsEmpty() || !code.m_pList || code.m_pList->CountSelCols() <= 1)
        return CString();
    // FindIndex counts from 0, so this is the second selected column: a chosen row "10", "Athens"
    // gives "Athens". With a single selected column there is no description to take.
    POSITION pos = code.m_lstSelected.FindIndex(1);
    return pos ? code.m_lstSelected.GetAt(pos) : CString();
}

CString CGrdInPlacePrm::GetCtrlDataPer()
{
    CString text = m_strPerigr;
    // A hidden description edit is not read, as its text does not follow the code; the stored text
    // or the chosen row supplies the description instead.
    if (m_ctlPerigr.GetSafeHwnd() && !m_bHidePerigr)
        m_ctlPerigr.GetWindowText(text);
    if (text.IsEmpty()) {
        const CString chosen = ChosenDescription(m_ctlKod);
        if (!chosen.IsEmpty()) {
            m_strPerigr = chosen;
            text = chosen;
        }
    }
    return text;
}

void CGrdInPlacePrm::HidePerigr()
{
    // The links are cut on both sides so that moving between fields does not lead into a hidden
    // edit. The handle test allows a call before the window exists.
    m_bHidePerigr = TRUE;
    m_ctlKod.m_pNextCtrl = nullptr;
    m_ctlPerigr.m_pPrevCtrl = nullptr;
    if (m_ctlPerigr.GetSafeHwnd())
        m_ctlPerigr.ShowWindow(SW_HIDE);
}

HWND CGrdInPlacePrm::ActiveCtrl()
{
    // While the list is being asked about a field, its flag names that field even if the focus has
    // already moved on. The flags are set in LostFocusMSG.
    if (m_bKodAsked)
        return m_ctlKod.GetSafeHwnd();
    if (m_bPerigrAsked)
        return m_ctlPerigr.GetSafeHwnd();
    CWnd* active = CWnd::GetActiveWindow();
    return active ? active->GetSafeHwnd() : nullptr;
}

int CGrdInPlacePrm::BrowseButtonWidth(CGrdLookupEdit& edit)
{
    if (!edit.GetSafeHwnd() || !edit.HasBrowseButton())
        return 0;
    CRect client;
    edit.GetClientRect(&client);
    // The browse button is taken to be square, so an edit 18 pixels high needs 18 more in width.
    return client.Height();
}

BOOL CGrdInPlacePrm::OnInitDialog()
{
    CGrdInPlaceCommon::OnInitDialog();
    // Hiding the description hides the third edit as well, and this must come before the test on
    // m_bHideThird below.
    if (m_bHidePerigr) {
        m_bHideThird = TRUE;
        if (!m_bNoCtrls)
            HidePerigr();
    }
    if (m_bHideThird && !m_bNoCtrls) {
        m_ctlPerigr.m_pNextCtrl = nullptr;
        m_ctlThird.m_pPrevCtrl = nullptr;
        if (m_ctlThird.GetSafeHwnd())
            m_ctlThird.ShowWindow(SW_HIDE);
    }
    // Sent before placing and filling, so that whatever the list sets on the editor in reply is
    // used by both.
    if (m_pList)
        m_pList->SendMessage(WM_XLIST_INITDLG, reinterpret_cast<WPARAM>(GetSafeHwnd()), 0);
    ReposCtrls();
    if (!m_bNoCtrls) {
        m_ctlKod.SetOldValue(m_strKod);
        m_ctlPerigr.SetOldValue(m_strKod);
        m_ctlThird.SetOldValue(m_strKod);
        m_ctlKod.SetWindowTextA(m_strKod);
    }
    return TRUE;
}

void CGrdInPlacePrm::AlignCtrl()
{
    CRect frame;
    int columnWidth = 0;
    // A frame given by the caller, one with a non-zero side, takes precedence over the list's own
    // window and column.
    if (m_rcFrame.left || m_rcFrame.top || m_rcFrame.right || m_rcFrame.bottom) {
        frame = m_rcFrame;
        columnWidth = m_rcCell.Width();
    } else if (m_pList && m_pList->GetSafeHwnd()) {
        auto* list = dynamic_cast<CXListCtrl*>(m_pList);
        columnWidth = list ? list->GetColumnWidth(list->m_nCurCol) : m_rcCell.Width();
        m_pList->GetWindowRect(&frame);
    } else {
        m_bAlignRight = FALSE;
        return;
    }
    // With the frame's right edge at 1000, a cell starting at 800 leaves 200 and the editor opens
    // leftwards; one starting at 700 leaves 300 and it opens rightwards. With only the code shown,
    // the room has to exceed the column plus its button.
    const int room = frame.right - m_rcCell.left;
    if (m_bHidePerigr)
        m_bAlignRight = room <= BrowseButtonWidth(m_ctlKod) + columnWidth;
    else
        m_bAlignRight = room <= kLeftwardsRoom;
}

void CGrdInPlacePrm::ReposCtrls()
{
    AlignCtrl();
    const int width = m_bCellWidth ? m_rcCell.Width() : kDefaultWidth;
    const int height = m_rcCell.Height();
    constexpr UINT flags = SWP_NOZORDER | SWP_SHOWWINDOW;
    if (m_bHidePerigr) {
        const int button = BrowseButtonWidth(m_ctlKod);
        // The button adds to the width, and opening leftwards shifts the editor by the same
        // amount. A cell from 300 to 400 with an 18 pixel button gives 282 to 400, so the right
        // edges still meet.
        const int x = m_rcCell.left - (m_bAlignRight ? button : 0);
        const int editorWidth = m_rcCell.Width() + (m_bSearch ? 0 : button);
        SetWindowPos(nullptr, x, m_rcCell.top, editorWidth, height + 10, flags);
        if (!m_bSearch && !m_bNoCtrls) {
            m_ctlKod.SetWindowPos(nullptr, 1, 1, editorWidth - 1, height + 9, flags);
            SetResizable(&m_ctlKod);
        }
        return;
    }
    const int x = m_bAlignRight ? m_rcCell.right - width : m_rcCell.left;
    SetWindowPos(nullptr, x, m_rcCell.top, width, height + 10, flags);
    if (m_bSearch || m_bNoCtrls)
        return;
    // At width 450 without the third edit the unit is 150: the code takes 149 pixels from 1, the
    // description 299 from 151. With the third edit the unit is a quarter of the width.
    const int unit = m_bHideThird ? width / 3 : width / 4;
    const int editHeight = height + 9;
    if (!m_bHideThird) {
        if (m_ctlThird.GetSafeHwnd())
            m_ctlThird.SetWindowPos(nullptr, 3 * unit, 1, unit - 2, editHeight, flags);
        m_ctlPerigr.SetWindowPos(nullptr, unit + 1, 1, width - 2 * (unit - 1) - 1, editHeight, flags);
    } else {
        m_ctlPerigr.SetWindowPos(nullptr, unit + 1, 1, width - unit - 1, editHeight, flags);
    }
    m_ctlKod.SetWindowPos(nullptr, 1, 1, unit - 1, editHeight, flags);
}

BOOL CGrdInPlacePrm::LostFocusMSG(CWnd* control)
{
    // Both flags are cleared first so that at most one is set when ActiveCtrl is called.
    m_bKodAsked = FALSE;
    m_bPerigrAsked = FALSE;
    if (!m_pList)
        return TRUE;
    const HWND window = control ? control->GetSafeHwnd() : nullptr;
    if (!window)
        return TRUE;
    if (window == m_ctlKod.GetSafeHwnd()) {
        m_bKodAsked = TRUE;
        return AskList(control, m_bForward);
    }
    if (window == m_ctlPerigr.GetSafeHwnd() && !m_bHidePerigr) {
        m_bPerigrAsked = TRUE;
        return AskList(control, m_bForward);
    }
    // No flag is set for the third edit, so ActiveCtrl falls back to the active window while the
    // list is asked about it.
    if (window == m_ctlThird.GetSafeHwnd() && !m_bHideThird)
        return AskList(control, m_bForward);
    return TRUE;
}

void CGrdInPlacePrm::TakeValues()
{
    m_ctlKod.GetWindowTextA(m_strKod);
    if (!m_bHidePerigr) {
        m_ctlPerigr.GetWindowText(m_strPerigr);
        return;
    }
    // With the description hidden, its text comes from the chosen row; when no row was chosen the
    // earlier text stays.
    const CString chosen = ChosenDescription(m_ctlKod);
    if (!chosen.IsEmpty())
        m_strPerigr = chosen;
}

BOOL CGrdInPlacePrm::CtrlLostFocus(CWnd* control, BOOL forward)
{
    if (m_bClosing)
        return TRUE;
    m_bForward = forward;
    const BOOL answer = LostFocusMSG(control);
    // Going backwards closes the editor whatever the list answered, although the list has still
    // been asked.
    if (!forward) {
        OnOK();
        return TRUE;
    }
    // A refused field or a code that is not validated keeps the editor open with m_strKod and
    // m_strPerigr unchanged.
    if (!answer || !m_ctlKod.IsValidated())
        return answer;
    TakeValues();
    // This looks at the links, not at the field being left. With the third edit hidden the
    // description has no next field, so leaving a validated code forwards already closes the
    // editor.
    if (!m_ctlPerigr.m_pNextCtrl || !m_ctlThird.m_pNextCtrl) {
        OnOK();
        return TRUE;
    }
    return answer;
}

LRESULT CGrdInPlacePrm::ForwardNotice(CWnd* target, CWnd* editor, const CString& field, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!target)
        return 0;
    const WPARAM window = reinterpret_cast<WPARAM>(editor->GetSafeHwnd());
    // The pointer is into the caller's string. That holds because SendMessage returns only after
    // the target has handled the message; a posted message would outlive it.
    const LPARAM name = reinterpret_cast<LPARAM>(field.GetString());
    switch (message) {
    case WM_PRM_NOTVALID:
        // The edit's own parameters are replaced by the editor's window, so the receiver sees the
        // grid editor and not the edit inside it.
        return target->SendMessage(message, window, 1);
    case WM_PRM_NOPREFIX:
        return target->SendMessage(message, window, name);
    case WM_PRM_SQLVARS:
        // Keeps wParam as the edit sent it and replaces only lParam, by the field name.
        return target->SendMessage(message, wParam, name);
    default:
        return target->SendMessage(message, wParam, lParam);
    }
}

LRESULT CGrdInPlacePrm::Forward(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ForwardNotice(m_pOwnerWnd ? m_pOwnerWnd : GetParent(), this, m_strField, message, wParam, lParam);
}

LRESULT CGrdInPlacePrm::OnGPrmMsgNoRecs(WPARAM wParam, LPARAM lParam)
{
    return Forward(WM_PRM_NOTVALID, wParam, lParam);
}

LRESULT CGrdInPlacePrm::OnGPrmNoRecs(WPARAM wParam, LPARAM lParam)
{
    return Forward(WM_PRM_NOPREFIX, wParam, lParam);
}

LRESULT CGrdInPlacePrm::OnChangeSQLVars(WPARAM wParam, LPARAM lParam)
{
    return Forward(WM_PRM_SQLVARS, wParam, lParam);
}

LRESULT CGrdInPlacePrm::OnGPrmValidate(WPARAM wParam, LPARAM lParam)
{
    return Forward(WM_PRM_VALIDATED, wParam, lParam);
}

LRESULT CGrdInPlacePrm::OnGPrmRecValid(WPARAM wParam, LPARAM lParam)
{
    return Forward(WM_PRM_ROWFOUND, wParam, lParam);
}
