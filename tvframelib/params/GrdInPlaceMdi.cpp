// The grid editors on the list (see GrdInPlaceMdi.h).
#include "tvframelib/params/GrdInPlaceMdi.h"

#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/lists/XListCtrl.h"

#include "platform/mfc/KeyTranslation.h"

namespace {

bool CtrlHeld()
{
    // The high bit of the key state means the key is down, which makes the value negative; the low
    // bit is only the toggle state and must not count.
    return GetKeyState(VK_CONTROL) < 0;
}

} // namespace

// ---- the common part ------------------------------------------------------------------------------

CGrdInPlaceCommonMdi::~CGrdInPlaceCommonMdi() = default;

// Ends the edit in a fixed order: the list takes the values while the editor still exists, then
// closes it. The second message may take the editor away, so the list pointer is copied first and
// callers touch no member after this call. Whatever the list should see, such as m_bAccepted and
// m_nMove, has to be set before it.
void CGrdInPlaceCommonMdi::SendEnd()
{
    CWnd* list = m_pList;
    if (!list)
        return;
    list->SendMessage(WM_XLIST_MDISETVALUES, 0, 0);
    list->SendMessage(WM_XLIST_MDICLOSE, 0, 0);
}

BOOL CGrdInPlaceCommonMdi::EndEdit()
{
    // A refusal leaves the editor open and its flags unchanged, so the caller must not go on as if
    // the edit were over.
    if (!DoValidation(TRUE))
        return FALSE;
    m_bAccepted = TRUE;
    m_bEnded = TRUE;
    SendEnd();
    return TRUE;
}

BOOL CGrdInPlaceCommonMdi::PreTranslateKeys(MSG* msg)
{
    // F10 arrives as WM_SYSKEYDOWN, not WM_KEYDOWN, so both messages have to be let through.
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
        return FALSE;
    switch (msg->wParam) {
    case VK_F10:
        OnTarvoF10();
        return TRUE;
    case VK_F8:
        OnTarvoF8();
        return TRUE;
    case VK_TAB:
        if (GetKeyState(VK_CONTROL) != 0)
            return FALSE;
        break;
    default:
        break;
    }
    // translated and dispatched: a key the editor does not act on still types its character
    const UINT vk = static_cast<UINT>(msg->wParam);
    // TranslateMessage posts a character that arrives later, when a key that leaves may already
    // have ended the edit. So Escape and the keys with an exit code of 0 or more are dispatched
    // without it, while a letter gets both calls.
    if (vk != VK_ESCAPE && vk != VK_CANCEL && CGetPrmEditCtrl::InPlaceExitCode(vk, FALSE, 0) < 0)
        TranslateMessage(msg);
    // Dispatched here and reported as handled, so that Tab, Enter and the arrows reach the editor
    // instead of being used for navigation further up. The editor may be gone after this call, so
    // nothing of it is used any more.
    DispatchMessage(msg);
    return TRUE;
}

// ---- the text editor ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CGrdInPlaceEditMdi, CXEdit)

BEGIN_MESSAGE_MAP(CGrdInPlaceEditMdi, CXEdit)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CGrdInPlaceEditMdi::CGrdInPlaceEditMdi() = default;

CGrdInPlaceEditMdi::~CGrdInPlaceEditMdi() = default;

// While the window exists its current text counts, as displayed; before that the value from
// SetCtrlData does.
CString CGrdInPlaceEditMdi::GetCtrlData()
{
    if (!GetSafeHwnd())
        return m_strData;
    CString text;
    GetWindowText(text);
    return text;
}

void CGrdInPlaceEditMdi::ShowCtrl(CWnd* list)
{
    m_pList = list;
    if (!CXEdit::Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | m_dwStyle, m_rcCell, list, IDC_GRD_EDIT_MDI))
        return;
    m_pCtrlWnd = this;
    if (CWnd* parent = GetParent())
        SetFont(parent->GetFont(), TRUE);
    // The list gets its turn before LoadValue, which reads the edit's mask; a mask set afterwards
    // would not take part in reading the number.
    if (m_pList)
        m_pList->SendMessage(WM_XLIST_INITDLG, reinterpret_cast<WPARAM>(GetSafeHwnd()), 0);
    CGrdInPlaceEdit::LoadValue(*this, m_strData, m_bNumber, m_bDate, m_nMode);
}

// Runs the editor's own checks first and asks the owner last, so the owner is asked only about a
// value that has passed them. The checks use the text as typed, read before SetNumber rewrites the
// edit.
BOOL CGrdInPlaceEditMdi::DoValidation(BOOL forward)
{
    CString text;
    GetWindowText(text);
    // With m_bAskOnEmptyEnter set, an empty numeric entry is left empty instead of being replaced
    // by a number.
    if (Mask().IsNumeric() && (!text.IsEmpty() || !m_bAskOnEmptyEnter))
        SetNumber(GetNumber(text));
    // Trimmed for the checks only: an entry of blanks counts as missing in a required column,
    // while the edit keeps its text.
    const CString value = CString(text).Trim();
    if (m_bRequired && value.IsEmpty())
        return FALSE;
    if (!m_lstChoices.IsEmpty()) {
        bool listed = false;
        // Case is ignored, so "ab " matches the choice "AB", and the typed spelling stays in the
        // edit. An empty entry passes only if the choices contain an empty one.
        for (POSITION pos = m_lstChoices.GetHeadPosition(); pos && !listed;)
            listed = m_lstChoices.GetNext(pos).CompareNoCase(value) == 0;
        if (!listed)
            return FALSE;
    }
    if (!m_pOwnerWnd)
        return TRUE;
    return m_pOwnerWnd->SendMessage(WM_CTRLLOSTFOCUS, reinterpret_cast<WPARAM>(GetSafeHwnd()), forward) ? TRUE : FALSE;
}

void CGrdInPlaceEditMdi::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    switch (vk) {
    case VK_ESCAPE:
    case VK_CANCEL:
        // Giving up sends the same two messages as an accepted end; the difference for the list is
        // that m_bAccepted is not set here.
        SendEnd();
        return;
    case VK_TAB:
    case VK_RETURN:
    case VK_UP:
    case VK_DOWN:
        // Up asks as a move backward, the other three as a move forward. After a refusal the key
        // is used up and the edit stays open.
        if (!DoValidation(vk != VK_UP))
            return;
        m_bAccepted = TRUE;
        m_nMove = CGetPrmEditCtrl::InPlaceExitCode(vk, CtrlHeld(), m_nMode);
        SendEnd();
        return;
    default:
        CXEdit::OnKeyDown(vk, repeat, flags);
    }
}

BOOL CGrdInPlaceEditMdi::PreTranslateMessage(MSG* msg)
{
    return PreTranslateKeys(msg) ? TRUE : CXEdit::PreTranslateMessage(msg);
}

// ---- the lookup edit of the panel ----------------------------------------------------------------

IMPLEMENT_DYNAMIC(CGrdInPlacePrmMdiCtrl, CGetPrmCtrl)

CGrdInPlacePrmMdiCtrl::CGrdInPlacePrmMdiCtrl() = default;

CGrdInPlacePrmMdiCtrl::~CGrdInPlacePrmMdiCtrl()
{
    m_pPanel = nullptr;
    m_pMdiPanel = nullptr;
}

CGrdInPlacePrmMdiCtrl& CGrdInPlacePrmMdiCtrl::operator=(const CGrdInPlacePrmMdiCtrl& other)
{
    CGetPrmCtrl::operator=(other);
    m_pPanel = other.m_pPanel;
    return *this;
}

int CGrdInPlacePrmMdiCtrl::OnCreate(LPCREATESTRUCT cs)
{
    if (CGetPrmCtrl::OnCreate(cs) == -1)
        return -1;
    m_bMdiMode = TRUE;
    // Works only if the owner of this control has set m_pPanel before creating the window.
    m_pMdiPanel = m_pPanel;
    return 0;
}

// ---- the lookup panel -------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CGrdInPlacePrmMdi, CStatic)

BEGIN_MESSAGE_MAP(CGrdInPlacePrmMdi, CStatic)
    ON_MESSAGE(WM_PRM_NOTVALID, OnGPrmMsgNoRecs)
    ON_MESSAGE(WM_PRM_NOPREFIX, OnGPrmNoRecs)
    ON_MESSAGE(WM_PRM_SQLVARS, OnChangeSQLVars)
    ON_MESSAGE(WM_PRM_VALIDATED, OnGPrmValidate)
    ON_MESSAGE(WM_PRM_ROWFOUND, OnGPrmRecValid)
    ON_MESSAGE(WM_PRM_GETTEXT, OnGPrmGetText)
    ON_MESSAGE(WM_SETSTATUSMSG, OnStatusBarStr)
    ON_MESSAGE(WM_CTRLLOSTFOCUS, OnCtrlLostFocus)
END_MESSAGE_MAP()

CGrdInPlacePrmMdi::CGrdInPlacePrmMdi() = default;

CGrdInPlacePrmMdi::~CGrdInPlacePrmMdi()
{
    // The two edits go before the panel that is their parent window. The handle checks cover a
    // panel that was never shown or was created only in part.
    if (m_ctlKod.GetSafeHwnd())
        m_ctlKod.DestroyWindow();
    if (m_ctlPerigr.GetSafeHwnd())
        m_ctlPerigr.DestroyWindow();
    if (GetSafeHwnd())
        DestroyWindow();
}

CString CGrdInPlacePrmMdi::GetCtrlData()
{
    if (!m_ctlKod.GetSafeHwnd())
        return m_strKod;
    CString text;
    m_ctlKod.GetWindowTextA(text);
    return text;
}

// Takes the visible description's text, or the stored one when it is hidden or not created. If
// that is empty, the description of the row chosen in the code edit is used and remembered for the
// next call.
CString CGrdInPlacePrmMdi::GetCtrlDataPer()
{
    CString text = m_strPerigr;
    if (m_ctlPerigr.GetSafeHwnd() && !m_bHidePerigr)
        m_ctlPerigr.GetWindowText(text);
    if (text.IsEmpty()) {
        const CString chosen = CGrdInPlacePrm::ChosenDescription(m_ctlKod);
        if (!chosen.IsEmpty()) {
            m_strPerigr = chosen;
            text = chosen;
        }
    }
    return text;
}

int CGrdInPlacePrmMdi::PanelWidth() const
{
    return m_rcCell.Width() + (m_bHidePerigr ? 0 : kPerigrWidth);
}

void CGrdInPlacePrmMdi::ShowCtrl(CWnd* list)
{
    m_pList = list;
    CRect panel = m_rcCell;
    // Created at full width even when the description is to be hidden; HidePerigr below brings the
    // panel back to the cell's size.
    panel.right += kPerigrWidth;
    if (!CStatic::Create(u"", WS_CHILD | WS_VISIBLE, panel, list, IDC_GRD_PANEL_MDI))
        return;
    m_pCtrlWnd = this;
    if (list)
        SetFont(list->GetFont(), TRUE);
    const int width = m_rcCell.Width();
    const int height = m_rcCell.Height();
    // Set before Create, because OnCreate runs inside that call and copies m_pPanel to
    // m_pMdiPanel.
    m_ctlKod.m_pPanel = this;
    if (!m_ctlKod.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, width, height), this, IDC_GRD_KOD_MDI))
        return;
    m_ctlPerigr.m_pPanel = this;
    if (!m_ctlPerigr.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(width, 0, width + kPerigrWidth, height), this, IDC_GRD_PERIGR_MDI))
        return;
    m_ctlKod.ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    m_ctlPerigr.ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    if (m_bHidePerigr)
        HidePerigr();
    if (m_pList)
        m_pList->SendMessage(WM_XLIST_INITDLG, reinterpret_cast<WPARAM>(GetSafeHwnd()), 0);
    // Follows the list's turn, so the panel is measured as the list left it, with or without the
    // description.
    ReposCtrls();
    m_ctlKod.SetOldValue(m_strKod);
    m_ctlPerigr.SetOldValue(m_strKod);
    m_ctlKod.SetWindowTextA(m_strKod);
}

// Moves the panel left by the amount it sticks out past the list's right edge, and leaves it alone
// if it fits. m_rcCell itself keeps the cell's position.
void CGrdInPlacePrmMdi::ReposCtrls()
{
    if (!m_pList || !GetSafeHwnd())
        return;
    CRect mine;
    CRect list;
    GetWindowRect(&mine);
    m_pList->GetWindowRect(&list);
    if (mine.right <= list.right)
        return;
    // The difference of two screen positions is a plain distance, so it can be taken from the
    // cell's position within the list: with the cell at 300, the panel ending at 520 and the list
    // at 500, the panel moves to 280.
    const int left = m_rcCell.left - (mine.right - list.right);
    SetWindowPos(nullptr, left, m_rcCell.top, PanelWidth(), m_rcCell.Height(), SWP_NOZORDER);
}

// May be called before the windows exist: the flag is kept and ShowCtrl calls this again. The
// links between the two edits are cut so that leaving the code does not lead to a hidden window.
void CGrdInPlacePrmMdi::HidePerigr()
{
    m_bHidePerigr = TRUE;
    m_ctlKod.m_pNextCtrl = nullptr;
    m_ctlPerigr.m_pPrevCtrl = nullptr;
    if (m_ctlPerigr.GetSafeHwnd())
        m_ctlPerigr.ShowWindow(SW_HIDE);
    if (GetSafeHwnd())
        MoveWindow(&m_rcCell, TRUE);
}

BOOL CGrdInPlacePrmMdi::DoValidation(BOOL forward)
{
    (void)forward;
    // the code edit's own forwards leave; the panel may end when its move out was granted
    m_bMayEnd = FALSE;
    // OnCtrlLostFocus sets m_bMayEnd while Leave runs, so the flag has to be tested after the
    // call. Consent from Leave alone is not enough, since it can also mean a move on to the
    // description.
    return m_ctlKod.GetSafeHwnd() && m_ctlKod.Leave(TRUE, FALSE) && m_bMayEnd;
}

// Records only the outcome and the direction of the move; telling the list to take the values and
// close is left to the caller.
void CGrdInPlacePrmMdi::MarkEnded(int exitCode)
{
    m_bAccepted = TRUE;
    m_nMove = exitCode;
}

BOOL CGrdInPlacePrmMdi::TakeKey(UINT vk)
{
    switch (vk) {
    case VK_F8:
        OnTarvoF8();
        return TRUE;
    case VK_F10:
        OnTarvoF10();
        return TRUE;
    default:
        return FALSE;
    }
}

// The two flags tell which edit the question is about and are set before the list is asked, so
// that its handler can read them. They keep their values until the next call.
BOOL CGrdInPlacePrmMdi::LostFocusMSG(CWnd* control, BOOL forward)
{
    m_bKodAsked = FALSE;
    m_bPerigrAsked = FALSE;
    if (!m_pOwnerWnd || !m_pList)
        return TRUE;
    const HWND window = control ? control->GetSafeHwnd() : nullptr;
    // The null test matters: an edit without a window has a null handle too and would otherwise
    // match a missing control.
    const bool kod = window && window == m_ctlKod.GetSafeHwnd();
    const bool perigr = window && window == m_ctlPerigr.GetSafeHwnd() && !m_bHidePerigr;
    if (!kod && !perigr)
        return TRUE;
    m_bKodAsked = kod;
    m_bPerigrAsked = perigr;
    return m_pList->SendMessage(WM_CTRLLOSTFOCUS, reinterpret_cast<WPARAM>(window), forward) ? TRUE : FALSE;
}

// Decides both whether the control may be left, which is the result, and whether the whole panel
// may end, which is m_bMayEnd. DoValidation needs the two together.
LRESULT CGrdInPlacePrmMdi::OnCtrlLostFocus(WPARAM wParam, LPARAM lParam)
{
    m_bMayEnd = FALSE;
    const BOOL forward = lParam != 0;
    const BOOL result = LostFocusMSG(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), forward);
    // Going backward is granted whatever the list answered, and neither the code nor the
    // description is stored.
    if (!forward) {
        m_bMayEnd = TRUE;
        return TRUE;
    }
    // A code that is not validated keeps m_bMayEnd at FALSE, so the panel stays open even if the
    // list agreed.
    if (!result || !m_ctlKod.IsValidated())
        return result;
    m_ctlKod.GetWindowTextA(m_strKod);
    if (!m_bHidePerigr) {
        m_ctlPerigr.GetWindowText(m_strPerigr);
    } else {
        const CString chosen = CGrdInPlacePrm::ChosenDescription(m_ctlKod);
        // With the description hidden there is no text to read; an empty answer keeps the
        // description stored earlier.
        if (!chosen.IsEmpty())
            m_strPerigr = chosen;
    }
    // With no control after the description the panel is at its end. Otherwise the move is only
    // granted as far as the next control.
    if (!m_ctlPerigr.m_pNextCtrl) {
        m_bMayEnd = TRUE;
        return TRUE;
    }
    return result;
}

BOOL CGrdInPlacePrmMdi::PreTranslateMessage(MSG* msg)
{
    return PreTranslateKeys(msg) ? TRUE : CStatic::PreTranslateMessage(msg);
}

// The owner gets the notices of the lookup edits, and the list stands in when there is none.
LRESULT CGrdInPlacePrmMdi::Forward(UINT message, WPARAM wParam, LPARAM lParam)
{
    return CGrdInPlacePrm::ForwardNotice(m_pOwnerWnd ? m_pOwnerWnd : m_pList, this, m_strField, message, wParam, lParam);
}

LRESULT CGrdInPlacePrmMdi::OnGPrmMsgNoRecs(WPARAM wParam, LPARAM lParam)
{
    return Forward(WM_PRM_NOTVALID, wParam, lParam);
}

LRESULT CGrdInPlacePrmMdi::OnGPrmNoRecs(WPARAM wParam, LPARAM lParam)
{
    return Forward(WM_PRM_NOPREFIX, wParam, lParam);
}

LRESULT CGrdInPlacePrmMdi::OnChangeSQLVars(WPARAM wParam, LPARAM lParam)
{
    return Forward(WM_PRM_SQLVARS, wParam, lParam);
}

LRESULT CGrdInPlacePrmMdi::OnGPrmValidate(WPARAM wParam, LPARAM lParam)
{
    return Forward(WM_PRM_VALIDATED, wParam, lParam);
}

LRESULT CGrdInPlacePrmMdi::OnGPrmRecValid(WPARAM wParam, LPARAM lParam)
{
    return Forward(WM_PRM_ROWFOUND, wParam, lParam);
}

LRESULT CGrdInPlacePrmMdi::OnStatusBarStr(WPARAM wParam, LPARAM lParam)
{
    return Forward(WM_SETSTATUSMSG, wParam, lParam);
}

LRESULT CGrdInPlacePrmMdi::OnGPrmGetText(WPARAM wParam, LPARAM lParam)
{
    // Unlike the other notices this one goes to the owner with its parameters unchanged and never
    // to the list; without an owner the answer is 0.
    return m_pOwnerWnd ? m_pOwnerWnd->SendMessage(WM_PRM_GETTEXT, wParam, lParam) : 0;
}
