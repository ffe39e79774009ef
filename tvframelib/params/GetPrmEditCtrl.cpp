// The code-entry field: keys, the leave protocol, SQL variables and the wildcard.
#include "tvframelib/params/GetPrmEditCtrl.h"

#include "platform/mfc/KeyTranslation.h"

#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/controls/XToolBar.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/lists/GLListCtrl.h"

#include <algorithm>
#include <vector>

// Turns key presses in a code-entry edit into a checked leave, a lookup or a search in an attached
// list. Keys arrive in OnKeyDown, or through PreTranslateMessage and OnKeyDownMdi when an in-place
// panel hosts the field. Leave runs AfterEnter, whose virtual checks ask for the move by calling
// MoveOut; m_bMoveOutNow carries that request back to Leave. With m_pList set, typing and the
// arrow keys drive the list's search column instead. The parent takes part by synchronous
// messages: it may rewrite the entry, add SQL variables or refuse the move. The same class also
// serves toolbars as their find box.
IMPLEMENT_DYNAMIC(CGetPrmEditCtrl, CXEdit)

BEGIN_MESSAGE_MAP(CGetPrmEditCtrl, CXEdit)
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_SETFOCUS()
    ON_WM_CREATE()
    ON_WM_ENABLE()
    ON_WM_CLOSE()
    ON_MESSAGE(WM_PRM_BROWSE, DoBrowse)
END_MESSAGE_MAP()

namespace {

constexpr UINT kFullStopKey = 0xBE; // VK_OEM_PERIOD

// One character of code 255 instead of an empty string, so that an empty entry does not compare
// equal to the initial m_strLastValid.
CString NeverTyped()
{
    return CString(static_cast<TCHAR>(255), 1);
}

} // namespace

CGetPrmEditCtrl::CGetPrmEditCtrl()
    : m_strLastValid(NeverTyped())
{
}

CGetPrmEditCtrl::~CGetPrmEditCtrl()
{
    m_lstSelected.RemoveAll();
    m_mapSQLVars.RemoveAll();
    m_lstSQLValues.RemoveAll();
    m_lstSQLNames.RemoveAll();
    // The derived parts are already gone here, so virtual calls made while the window is destroyed
    // reach this class's versions at most.
    if (GetSafeHwnd())
        DestroyWindow();
}

CGetPrmEditCtrl& CGetPrmEditCtrl::operator=(const CGetPrmEditCtrl& other)
{
    // Without this test a self-assignment would empty m_lstSelected below before copying from it.
    if (this == &other)
        return *this;
    // The list is shared, not copied: both fields then search the same window. Chain links,
    // in-place panel, SQL variables, wildcard, bound value and description-related texts are not
    // taken over by this operator.
    m_pList = other.m_pList;
    m_strSeparator = other.m_strSeparator;
    m_nDescrCtrl = other.m_nDescrCtrl;
    m_bEmptyValid = other.m_bEmptyValid;
    m_strGrdFields = other.m_strGrdFields;
    m_bForward = other.m_bForward;
    m_nLimitText = other.m_nLimitText;
    m_bValidated = other.m_bValidated;
    m_bMoveOutNow = other.m_bMoveOutNow;
    m_strLastValid = other.m_strLastValid;
    m_bValidating = other.m_bValidating;
    m_bGetTextByMask = other.m_bGetTextByMask;
    m_bMultiCode = other.m_bMultiCode;
    m_lstSelected.RemoveAll();
    for (POSITION p = other.m_lstSelected.GetHeadPosition(); p;)
        m_lstSelected.AddTail(other.m_lstSelected.GetNext(p));
    return *this;
}

BOOL CGetPrmEditCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CXEdit::Create(style, rect, parent, id);
}

void CGetPrmEditCtrl::ApplyFieldFrame()
{
    ModifyStyle(WS_BORDER, 0);
    // SWP_FRAMECHANGED makes Windows recalculate the frame. The ModifyStyle call before it passes
    // no such flag, so this call has to come second to make both changes show.
    ModifyStyleEx(0, WS_EX_CLIENTEDGE | WS_EX_TOOLWINDOW, SWP_FRAMECHANGED);
}

int CGetPrmEditCtrl::OnCreate(LPCREATESTRUCT cs)
{
    if (CXEdit::OnCreate(cs) == -1)
        return -1;
    ApplyFieldFrame();
    EnableBrowseButton(TRUE, u"...");
    return 0;
}

void CGetPrmEditCtrl::PreSubclassWindow()
{
    CXEdit::PreSubclassWindow();
    // A control that a dialog template created is subclassed after its WM_CREATE, so OnCreate does
    // not run for it and the frame must be set here as well.
    ApplyFieldFrame();
}

void CGetPrmEditCtrl::OnEnable(BOOL enable)
{
    CXEdit::OnEnable(enable);
    EnableBrowseButton(enable, u"...");
}

void CGetPrmEditCtrl::OnClose()
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_CLOSE, 0, 0);
    // The parent may have destroyed this field while handling WM_CLOSE, hence the fresh look at
    // the handle.
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CGetPrmEditCtrl::Initialize()
{
    m_bOwnerIsParent = TRUE;
    ShowBrowseButton(TRUE);
    if (CWnd* parent = GetParent())
        SendMessage(WM_SETFONT, parent->SendMessage(WM_GETFONT), TRUE);
    if (m_pList)
        ShowBrowseButton(FALSE);
    SetLimitText(m_nLimitText);
    return TRUE;
}

BOOL CGetPrmEditCtrl::SetGetTextByMask(BOOL byMask)
{
    const BOOL previous = m_bGetTextByMask;
    m_bGetTextByMask = byMask;
    return previous;
}

void CGetPrmEditCtrl::SetDescrCtrl(UINT id)
{
    CWnd* parent = GetParent();
    if (CWnd* descr = parent ? parent->GetDlgItem(static_cast<int>(id)) : nullptr) {
        descr->ModifyStyleEx(WS_EX_STATICEDGE, 0);
        descr->ModifyStyle(WS_TABSTOP, 0);
        descr->SendMessage(EM_SETREADONLY, TRUE);
    }
    // The id is kept even when no such control was found. Any nonzero id makes SetWindowTextA run
    // Validate.
    m_nDescrCtrl = id;
}

// ---- text ---------------------------------------------------------------------------------------------

void CGetPrmEditCtrl::SetEditText(const CString& text)
{
    // The first text set is the baseline, not a change: it goes into m_strInitText and the field
    // counts as unmodified. Later texts are compared with that baseline.
    if (m_bFirstSet) {
        m_strInitText = text;
        CXEdit::SetWindowTextA(text);
        SetModify(FALSE);
        m_bFirstSet = FALSE;
        return;
    }
    SetModify(text != m_strInitText);
    CXEdit::SetWindowTextA(text);
}

CString CGetPrmEditCtrl::GetEditText()
{
    CString text;
    if (m_bGetTextByMask)
        GetTextByMask(text);
    else
        CWnd::GetWindowText(text);
    // The parent receives the address of the local string and may rewrite it before SendMessage
    // returns. A leave sends this message here and again in AfterEnter, so a handler must cope
    // with getting its own result back.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_PRM_GETTEXT, reinterpret_cast<WPARAM>(GetSafeHwnd()), reinterpret_cast<LPARAM>(&text));
    return text;
}

void CGetPrmEditCtrl::SetWindowTextA(const char* text)
{
    SetWindowTextA(CString(text));
}

void CGetPrmEditCtrl::SetWindowTextA(const CString& text)
{
    SetEditText(text);
    if (!m_bBoundFixed)
        m_strBoundValue = text;
    if (m_nDescrCtrl)
        Validate();
}

void CGetPrmEditCtrl::GetWindowTextA(CString& text)
{
    text = GetEditText();
}

void CGetPrmEditCtrl::SetInitValue()
{
    CString text;
    // Reads the raw window text, bypassing both the mask and the parent's rewriting that
    // GetEditText applies.
    CWnd::GetWindowText(text);
    SetTextAtFocus(text);
}

// ---- SQL variables ------------------------------------------------------------------------------------

void CGetPrmEditCtrl::AddSQLVarValue(const CString& name, const CString& value)
{
    // A known name returns before anything is appended, so the two lists do not gain a second
    // entry for it.
    CString known;
    if (m_mapSQLVars.Lookup(name, known))
        return;
    m_lstSQLValues.AddTail(value);
    m_lstSQLNames.AddTail(name);
    m_mapSQLVars.SetAt(name, value);
}

CString CGetPrmEditCtrl::GetSQLVarValue(const CString& name) const
{
    CString value;
    return m_mapSQLVars.Lookup(name, value) ? value : CString();
}

void CGetPrmEditCtrl::ChangeSQLVarValue(const CString& name, const CString& value)
{
    CString old;
    if (!m_mapSQLVars.Lookup(name, old))
        return;
    POSITION p = m_lstSQLValues.Find(old);
    if (!p)
        return;
    m_lstSQLValues.SetAt(p, value);
    m_mapSQLVars.SetAt(name, value);
}

void CGetPrmEditCtrl::RemoveSQLVarValue(const CString& name)
{
    CString old;
    if (!m_mapSQLVars.Lookup(name, old))
        return;
    POSITION p = m_lstSQLValues.Find(old);
    if (!p)
        return;
    m_lstSQLValues.RemoveAt(p);
    m_mapSQLVars.RemoveKey(name);
    if (POSITION n = m_lstSQLNames.Find(name))
        m_lstSQLNames.RemoveAt(n);
}

CString CGetPrmEditCtrl::FormatSQLVars(CString sql, const CString& keyField)
{
    // Sent before the map is read, so variables that the parent adds in its handler take part in
    // this very substitution. wParam is the field object itself, not its window handle.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_PRM_SQLVARS, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&keyField));
    std::vector<std::pair<CString, CString>> vars;
    for (POSITION p = m_mapSQLVars.GetStartPosition(); p;) {
        CString name;
        CString value;
        m_mapSQLVars.GetNextAssoc(p, name, value);
        // A name of blanks only is dropped: it would leave a bare "%" to search for and so replace
        // every percent sign in the SQL.
        name = CStringEx::RTrim(name);
        if (!name.IsEmpty())
            vars.emplace_back(name, value);
    }
    // Longest names first: "%CODE" must not eat the beginning of "%CODE2".
    std::stable_sort(vars.begin(), vars.end(),
                     [](const auto& a, const auto& b) { return a.first.GetLength() > b.first.GetLength(); });
    // With CODE = 7 and CODE2 = 9, "%CODE2" becomes "9" because CODE2 is replaced first; in the
    // other order "%CODE" would match inside it and give "72".
    for (const auto& [name, value] : vars)
        sql.Replace(CString("%") + name, value);
    return sql;
}

BOOL CGetPrmEditCtrl::CheckMultiCodeInput()
{
    return !m_strSeparator.IsEmpty() && GetEditText().Find(m_strSeparator) >= 0;
}

// ---- wildcard -----------------------------------------------------------------------------------------

void CGetPrmEditCtrl::SetTextBalander()
{
    // Without a mask, a limit of 6 gives "******". Mask "XX-XXXX" gives "**-****", keeping its
    // separator; a mask without X, such as "99.99", gives one star per character, "*****". No mask
    // and limit 0 give an empty wildcard, which AfterEnter does not treat as one.
    const CString mask = GetOriginalMask();
    if (mask.IsEmpty()) {
        m_strWildcard = CString('*', static_cast<int>(m_nLimitText));
    } else if (mask.Find('X') >= 0) {
        m_strWildcard = mask;
        m_strWildcard.Replace('X', '*');
    } else {
        m_strWildcard = CString('*', mask.GetLength());
    }
    SetWindowTextA(m_strWildcard);
}

BOOL CGetPrmEditCtrl::IsTextBalander()
{
    // The whole entry must equal the wildcard here, whereas AfterEnter accepts an entry that
    // merely contains it.
    return GetEditText().CompareNoCase(m_strWildcard) == 0;
}

// ---- the leave ----------------------------------------------------------------------------------------

void CGetPrmEditCtrl::AfterEnter(CString text, short ctrl)
{
    // The entry counts as unchecked from here on; the shortcuts below set the flag themselves, and
    // otherwise it is up to the virtual checks.
    m_bValidated = FALSE;
    if (m_bGetTextByMask)
        GetTextByMask(text);
    // An entry that is only the beginning of the mask display counts as empty. If ShowMask gives
    // "__-__", the entry "__-" equals its first 3 characters and is cleared.
    const CString shown = ShowMask();
    if (!shown.IsEmpty() && !text.IsEmpty() && shown.Left(text.GetLength()) == text)
        text.Empty();
    // Comes after the mask clean-up and before any decision, so the parent can fill an empty entry
    // or clear a filled one and thereby choose the branch taken below.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_PRM_GETTEXT, reinterpret_cast<WPARAM>(GetSafeHwnd()), reinterpret_cast<LPARAM>(&text));

    if (!m_pList && !m_bForward) {
        m_bValidated = TRUE;
        MoveOut();
        return;
    }
    if (!text.IsEmpty()) {
        // With wildcard "***", both "***" and "A***" pass here, while "**" goes on to the normal
        // check. An empty wildcard must be excluded, or it would not tell entries apart.
        const CString wildcard = CStringEx::AllTrim(m_strWildcard);
        if (!wildcard.IsEmpty() && CStringEx::AllTrim(text).Find(wildcard) >= 0) {
            m_bValidated = TRUE;
            ClearPerigr();
            MoveOut();
            return;
        }
        if (m_pList) {
            // Entries holding "%" or "_", the SQL LIKE wildcards, are flagged as multi-code for
            // the duration of CheckValueList only.
            m_bMultiCode = text.Find('%') >= 0 || text.Find('_') >= 0;
            CheckValueList();
            m_bMultiCode = FALSE;
        } else {
            CheckValueNoList();
        }
    } else if (m_pList) {
        ActionList();
    } else {
        ActionNoList(static_cast<UINT>(ctrl));
    }
    // Not reached by backward leaves outside list mode or by wildcard entries, which return above;
    // a refused entry does get here. The handle is tested because the check may have destroyed the
    // field.
    if (!m_bEnterNext && GetSafeHwnd() && GetParent())
        GetParent()->SendMessage(WM_COMMAND, IDOK, 0);
}

void CGetPrmEditCtrl::MoveOut()
{
    // Going forwards, the tab search starts from the last field of the chain, so the chain must
    // not be circular. Going backwards it starts from this field.
    CWnd* start = this;
    if (m_bForward) {
        while (auto* next = dynamic_cast<CGetPrmEditCtrl*>(start)->m_pNextCtrl)
            start = next;
    }
    // During a leave the flag is FALSE: the first call only records the request by setting it and
    // moves nothing. Outside a leave the flag is TRUE and the move happens at once.
    if (!m_bMoveOutNow) {
        m_bMoveOutNow = TRUE;
        return;
    }
    CWnd* parent = GetParent();
    CWnd* dialog = start->GetParent();
    if (!parent || !dialog)
        return;
    const LPARAM direction = m_bForward ? 1 : 0;
    const WPARAM self = reinterpret_cast<WPARAM>(GetSafeHwnd());
    // A zero answer is the parent's veto: the focus stays and WM_CTRLFOCUSISLOST is not sent.
    if (!parent->SendMessage(WM_CTRLLOSTFOCUS, self, direction))
        return;
    if (CWnd* target = dialog->GetNextDlgTabItem(start, !m_bForward))
        target->SetFocus();
    parent->SendMessage(WM_CTRLFOCUSISLOST, self, direction);
}

void CGetPrmEditCtrl::Move2NextCtrl()
{
    if (m_pNextCtrl)
        m_pNextCtrl->SetFocus();
}

BOOL CGetPrmEditCtrl::Validate()
{
    // There is no table to check against at this level, so the entry is marked unchecked and
    // refused. DoBrowse therefore moves on only in a class that overrides this.
    m_bValidated = FALSE;
    return FALSE;
}

BOOL CGetPrmEditCtrl::ExecuteBrowse(int)
{
    return FALSE;
}

BOOL CGetPrmEditCtrl::EnableWindow(BOOL enable)
{
    return CWnd::EnableWindow(enable);
}

void CGetPrmEditCtrl::ActionList()
{
    if (m_pList)
        reinterpret_cast<CWnd*>(m_pList)->SetFocus();
}

void CGetPrmEditCtrl::FunctionKeys(UINT key)
{
    if (!m_pList)
        return;
    if (key == VK_ESCAPE) {
        ActionList();
        return;
    }
    // The typed text was a search in the old column, so it is cleared before the search moves to
    // another one. Up takes the previous column, Down the next.
    if (key == VK_UP || key == VK_DOWN) {
        SetEditText(CString());
        SetActiveColumn(key == VK_UP);
        SetFocus();
    }
}

// ---- list mode: the search column ------------------------------------------------------------------

void CGetPrmEditCtrl::StepSearchColumn(int step)
{
    if (!m_pList)
        return;
    const int n = m_pList->GetColumnCount();
    if (n <= 0)
        return;
    // order maps display position to column index, since the user may have dragged the headers.
    // Stepping follows what is seen on screen.
    std::vector<int> order(static_cast<size_t>(n));
    m_pList->GetColumnOrderArray(order.data(), n);
    const int current = m_pList->GetOrderColumn();
    int position = static_cast<int>(std::find(order.begin(), order.end(), current) - order.begin());
    // The search column was not found in the display order, so stepping starts from the first
    // position.
    if (position >= n)
        position = 0;
    // The next shown column that way, wrapping around at either end; hidden ones are skipped.
    for (int i = 1; i <= n; ++i) {
        // The added n keeps the remainder from going negative: with n = 4, position 0 and step -1,
        // -1 % 4 is -1, and (-1 + 4) % 4 is 3, the last position. At i = n the search is back at
        // its starting position.
        const int candidate = order[static_cast<size_t>(((position + step * i) % n + n) % n)];
        if (m_pList->GetColumnWidth(candidate) < 1)
            continue;
        // SetFocusedColumn is given a difference of column indices, not of positions. With order
        // {2, 0, 1} and current column 0, a step back finds column 2 and passes +2, a step forward
        // finds column 1 and passes +1.
        if (candidate != current)
            m_pList->SetFocusedColumn(candidate - current, FALSE);
        return;
    }
}

void CGetPrmEditCtrl::SetPrevColOrder() { StepSearchColumn(-1); }
void CGetPrmEditCtrl::SetNextColOrder() { StepSearchColumn(1); }

void CGetPrmEditCtrl::SetActiveColumn(BOOL previous)
{
    if (!m_pList)
        return;
    if (previous)
        SetPrevColOrder();
    else
        SetNextColOrder();
    TakeSearchColumnFormat();
}

void CGetPrmEditCtrl::TakeSearchColumnFormat()
{
    // m_pList must be set; the callers test it. A column without a positive limit leaves the
    // previous limit in force, but the mask is always replaced, even by an empty one.
    const int column = m_pList->GetOrderColumn();
    const int limit = m_pList->m_Columns.GetColLimitText(column);
    if (limit > 0)
        SetLimitText(static_cast<UINT>(limit));
    SetMask(CStringEx::AllTrim(m_pList->m_Columns.GetColMask(column)));
}

void CGetPrmEditCtrl::SearchList()
{
    if (!m_pList)
        return;
    const CString text = CStringEx::AllTrim(GetEditText());
    // An empty entry leaves the list where it is.
    if (!text.IsEmpty())
        m_pList->ItemFind(text, m_pList->GetOrderColumn(), TRUE);
}

void CGetPrmEditCtrl::OnChar(UINT ch, UINT repeat, UINT flags)
{
    // The edit must take the character first, because SearchList reads the text back from the
    // field.
    CXEdit::OnChar(ch, repeat, flags);
    if (m_pList && GetSafeHwnd())
        SearchList();
}

BOOL CGetPrmEditCtrl::Leave(BOOL forward, BOOL ctrl)
{
    m_bForward = forward;
    const CString entry = GetEditText();
    // Puts MoveOut into recording mode for the check. If the check asks for the move, the flag is
    // TRUE again when AfterEnter returns; if it refuses, the flag stays FALSE.
    m_bMoveOutNow = FALSE;
    AfterEnter(entry, ctrl ? 1 : 0);
    // The check, or the IDOK that AfterEnter sends, may have closed the form and the field with
    // it.
    if (!GetSafeHwnd())
        return FALSE;
    const BOOL moved = m_bMoveOutNow;
    if (moved)
        MoveOut();
    // Set back after a refused entry too, so that a later MoveOut from DoBrowse or OnSetFocus acts
    // at once instead of being recorded.
    m_bMoveOutNow = TRUE;
    return moved;
}

// Also serves as the test for leave keys: PreTranslateMessage passes no Ctrl and kind 0 and looks
// only at the sign. Ctrl+Up gives 2 on a panel of kind 4 but 1 on any other.
int CGetPrmEditCtrl::InPlaceExitCode(UINT vk, BOOL ctrl, int kind)
{
    const bool rows = ctrl && kind == 4;
    switch (vk) {
    case VK_UP:
        return rows ? 2 : 1;
    case VK_DOWN:
        return rows ? 3 : 0;
    case VK_TAB:
    case VK_RETURN:
        return 0;
    default:
        return -1;
    }
}

void CGetPrmEditCtrl::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    TVGetKeyState();
    const BOOL ctrl = IsKeyState(TVKS_CTRL) ? TRUE : FALSE;
    if (ctrl && (vk == kFullStopKey || vk == VK_DECIMAL)) {
        OnBrowse();
        // The lookup is modal to the field's life: its window may be gone on return, and then
        // nothing more may be done with the key.
        if (!GetSafeHwnd())
            return;
    }
    // In list mode this already handles Up, Down and Esc, which is why the switch below starts no
    // leave for the arrows when m_pList is set.
    FunctionKeys(vk);
    if (vk == VK_ESCAPE && !m_pList) {
        CXEdit::OnKeyDown(vk, repeat, flags);
        return;
    }
    switch (vk) {
    case VK_UP:
        if (!m_pList)
            Leave(FALSE, ctrl);
        return;
    case VK_DOWN:
    case VK_TAB:
        if (!m_pList)
            Leave(TRUE, ctrl);
        return;
    case VK_RETURN:
        // Enter runs the check in list mode as well; afterwards the focus goes to the list if the
        // field still exists.
        Leave(TRUE, ctrl);
        if (m_pList && GetSafeHwnd())
            ActionList();
        return;
    case VK_F2:
        if (ctrl)
            ShowFldInfo();
        return;
    case VK_ESCAPE:
        SearchList();
        return;
    default:
        // In list mode the list follows what the key left in the field (Delete included).
        CXEdit::OnKeyDown(vk, repeat, flags);
        if (m_pList && GetSafeHwnd())
            SearchList();
    }
}

// ---- in-place mode -------------------------------------------------------------------------------

BOOL CGetPrmEditCtrl::PreTranslateMessage(MSG* msg)
{
    // Without a panel interface the host handles the keys itself.
    if (!m_bMdiMode || !m_pMdiPanel || msg->message != WM_KEYDOWN)
        return CXEdit::PreTranslateMessage(msg);
    const UINT vk = static_cast<UINT>(msg->wParam);
    TVGetKeyState();
    if (vk == VK_TAB && IsKeyState(TVKS_CTRL))
        return CXEdit::PreTranslateMessage(msg);
    if (m_pMdiPanel->TakeKey(vk))
        return TRUE;
    // translated and handled here: a key the field does not act on still types its character
    if (vk != VK_ESCAPE && vk != VK_CANCEL && InPlaceExitCode(vk, FALSE, 0) < 0)
        TranslateMessage(msg);
    // The low word of lParam is the repeat count and the high word the key flags, the split that
    // OnKeyDown handlers expect.
    OnKeyDownMdi(vk, LOWORD(msg->lParam), HIWORD(msg->lParam));
    return TRUE;
}

LRESULT CGetPrmEditCtrl::NotifyParent(UINT code)
{
    CWnd* parent = GetSafeHwnd() && IsWindowVisible() ? GetParent() : nullptr;
    if (!parent)
        return 0;
    // The id goes into the low word and the code into the high word. The DWORD cast prevents sign
    // extension into a 64-bit WPARAM.
    return parent->SendMessage(WM_COMMAND, static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(static_cast<unsigned>(GetDlgCtrlID()), code))),
                               reinterpret_cast<LPARAM>(m_hWnd));
}

void CGetPrmEditCtrl::EndInPlaceEdit()
{
    CWnd* host = m_pMdiPanel ? m_pMdiPanel->GetHostWnd() : nullptr;
    if (!host || !host->GetSafeHwnd())
        return;
    // The host is told of the end first and of the closing second. Both places that call this
    // method do so as their last step, and new code after such a call should not assume that the
    // field still exists.
    host->SendMessage(WM_PRM_INPLACE_END, 0, 0);
    host->SendMessage(WM_PRM_INPLACE_CLOSE, 0, 0);
}

void CGetPrmEditCtrl::OnKeyDownMdi(UINT vk, UINT repeat, UINT flags)
{
    TVGetKeyState();
    const BOOL ctrl = IsKeyState(TVKS_CTRL) ? TRUE : FALSE;
    if (ctrl && (vk == kFullStopKey || vk == VK_DECIMAL)) {
        ExecuteBrowse(0);
        if (!GetSafeHwnd())
            return;
    }
    FunctionKeys(vk);
    // Cancelling marks no exit code on the panel, unlike a completed leave.
    if (vk == VK_ESCAPE || vk == VK_CANCEL) {
        EndInPlaceEdit();
        return;
    }
    const int exitCode = InPlaceExitCode(vk, ctrl, m_pMdiPanel ? m_pMdiPanel->GetKind() : 0);
    if (exitCode < 0) {
        CXEdit::OnKeyDown(vk, repeat, flags);
        return;
    }
    // A refused entry keeps the field and the focus: the edit's own leave keys would carry the
    // focus past it (or ask the host to close) without a valid code.
    if (!Leave(vk != VK_UP, ctrl))
        return;
    if (m_pMdiPanel && m_pMdiPanel->LeaveEndsEdit()) {
        // The exit code must be on the panel before the host is notified, so that it is available
        // while the host handles the end of the edit.
        m_pMdiPanel->MarkEnded(exitCode);
        EndInPlaceEdit();
    }
}

void CGetPrmEditCtrl::OnSetFocus(CWnd* oldWnd)
{
    if (m_pList)
        SetEditText(CString());
    // A field with nothing to choose from counts as valid and passes the focus on in the direction
    // m_bForward holds, without the base class seeing the focus.
    if (!HasItems()) {
        m_bValidated = TRUE;
        MoveOut();
        return;
    }
    // The next field's present text becomes its baseline, so only what happens after this point
    // counts as a change there.
    if (m_pNextCtrl)
        m_pNextCtrl->SetInitValue();
    if (m_pList)
        TakeSearchColumnFormat();
    CXEdit::OnSetFocus(oldWnd);
}

void CGetPrmEditCtrl::OnBrowse()
{
    ExecuteBrowse(0);
}

LRESULT CGetPrmEditCtrl::DoBrowse(WPARAM, LPARAM)
{
    if (m_pList) {
        ActionList();
        return 0;
    }
    // Only a successful lookup triggers the check, and m_bForceCheck is set before it. No leave is
    // in progress here, so MoveOut moves the focus immediately.
    if (ExecuteBrowse(0)) {
        m_bForceCheck = TRUE;
        if (Validate())
            MoveOut();
    }
    return 0;
}

namespace {

// The list window at `target` among `root` and its descendants; null when none is there (the
// address is compared only, never followed, so any pointer is safe).
CGLListCtrl* FindListWindow(CWnd* root, const void* target)
{
    if (!root)
        return nullptr;
    // Compares both the start of the complete object and its CWnd part, because the two addresses
    // can differ under multiple inheritance. A match that is not a CGLListCtrl yields null.
    if (dynamic_cast<const void*>(root) == target || static_cast<const void*>(root) == target)
        return dynamic_cast<CGLListCtrl*>(root);
    for (CWnd* child = root->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        if (CGLListCtrl* found = FindListWindow(child, target))
            return found;
    return nullptr;
}

// A toolbar's find box: a code-entry field without its browse button that searches a list.
class ToolBarFindBox : public IXToolBarFindBox {
public:
    CXEdit* Create(CWnd* bar, const CRect& box, UINT id) override
    {
        auto* edit = new CGetPrmEditCtrl;
        // On failure the new object is deleted here; on success the caller receives the heap
        // object.
        if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, box, bar, id)) {
            delete edit;
            return nullptr;
        }
        // OnCreate has just switched the button on, so this must follow Create.
        edit->EnableBrowseButton(FALSE);
        edit->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
        return edit;
    }

    void SetList(CXEdit* findBox, CWnd* root, const void* target) override
    {
        // Other kinds of edit are ignored. When no list is found at the target, m_pList becomes
        // null and the field leaves list mode.
        if (auto* edit = dynamic_cast<CGetPrmEditCtrl*>(findBox))
            edit->m_pList = FindListWindow(root, target);
    }
};

} // namespace

void InstallToolBarFindBox()
{
    // The toolbar class is handed the address, so the object must outlive this call; being static,
    // it is also the same one on repeated calls.
    static ToolBarFindBox findBox;
    CXToolBar::SetFindBox(&findBox);
}

namespace {
// The library offers the find box as soon as it is loaded.
const bool kFindBoxInstalled = (InstallToolBarFindBox(), true);
} // namespace
