// CXEdit: creation, focus, keys, typing and validation.
#include "tvframelib/controls/XEdit.h"

#include "tvframelib/controls/XEditCalendar.h"
#include "tvframelib/core/GRDate.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/TVSession.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProxyStyle>

// Carries a keystroke from window message to changed text and decides when the edit may be left.
// OnKeyDown deals with movement and command keys, OnChar with characters; both first snapshot text
// and selection through SaveState. A character then runs through TypePlain or TypeMasked, and
// CheckValid either accepts the result or calls RestoreState. Leaving goes through ValidateMsgs,
// then MoveOut or IDOK. OnSetFocus keeps the text that OnKillFocus later compares against.
// Messages sent to the owner run at once and may destroy the window, hence the GetSafeHwnd tests
// after them.
IMPLEMENT_DYNAMIC(CXEdit, CEdit)

BEGIN_MESSAGE_MAP(CXEdit, CEdit)
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_GETDLGCODE()
    ON_WM_DESTROY()
    ON_WM_NCDESTROY()
    ON_WM_ENABLE()
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_MESSAGE(WM_SETTEXT, OnSetText)
    ON_MESSAGE(WM_CUT, OnCut)
    ON_MESSAGE(WM_CLEAR, OnClear)
    ON_MESSAGE(WM_COPY, OnCopy)
    ON_MESSAGE(WM_PASTE, OnPaste)
    ON_MESSAGE(WM_CLOSECALENDAR, OnDestroyCalendar)
    ON_CONTROL_REFLECT(EN_KILLFOCUS, OnReflectKillFocus)
END_MESSAGE_MAP()

namespace {

// The caret of all edits: two pixels in insert mode, a letter wide in overwrite mode.
class CaretStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_TextCursorWidth)
            return CXEdit::CaretWidth();
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

CaretStyle* SharedCaretStyle()
{
    // One style instance is made on first use and serves all these edits. QWidget::setStyle does
    // not take ownership, so the application object is made the parent and deletes it.
    static CaretStyle* style = [] {
        auto* s = new CaretStyle;
        s->setParent(qApp);
        return s;
    }();
    return style;
}

// Answers null when the window has no widget or one of another class, so a caller must test the
// pointer before using it.
QLineEdit* LineEditOf(const CWnd* wnd)
{
    return qobject_cast<QLineEdit*>(wnd->GetWidget());
}

// Re-entry guard of the browse that a refused move runs.
thread_local int t_browseRetry = 0;

} // namespace

int CXEdit::CaretWidth()
{
    if (CTVSession::m_bCursorIns)
        return 2;
    // The overwrite caret is measured in the application font, not in a font set on a single edit,
    // so the width is the same everywhere.
    return QFontMetrics(QApplication::font()).horizontalAdvance(QLatin1Char('F'));
}

CXEdit::CXEdit()
    : m_crFocusText(GetSysColor(COLOR_INFOTEXT)), m_crFocusBack(GetSysColor(COLOR_INFOBK)),
      m_crText(GetSysColor(COLOR_WINDOWTEXT)), m_crBack(GetSysColor(COLOR_WINDOW)),
      m_crDisabledText(GetSysColor(COLOR_BTNTEXT)), m_crDisabledBack(GetSysColor(COLOR_BTNFACE))
{
    CInitXCtrls::SetOwner(this);
}

CXEdit::~CXEdit()
{
    delete m_pValidator;
    // The pointers are cleared because DestroyWindow below can still bring messages to this
    // object: OnDestroy calls DestroyCalendar, and the handlers must not meet a deleted validator
    // or calendar.
    m_pValidator = nullptr;
    SetSpinCtrl(nullptr);
    delete m_pCalendar;
    m_pCalendar = nullptr;
    // The window has to go while the object is still a CXEdit. Left to a base class destructor,
    // the handlers of this class would no longer be reached.
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CXEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CEdit::Create(style, rect, parent, id))
        return FALSE;
    PreSubclassWindow();
    return TRUE;
}

BOOL CXEdit::Create(DWORD browse, DWORD exStyle, LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CreateEx(exStyle, u"EDIT", text, style, rect, parent, id))
        return FALSE;
    PreSubclassWindow();
    if (parent)
        SetFont(parent->GetFont(), FALSE);
    // The answer is that of SetFlags, so FALSE here does not mean that no window exists: by this
    // point it has been created.
    return SetFlags(browse);
}

void CXEdit::PreSubclassWindow()
{
    if (QLineEdit* e = LineEditOf(this))
        e->setStyle(SharedCaretStyle());
    ApplyColors();
    // A mask or a browse button may have been chosen before there was a window; both are brought
    // to the new window here.
    if (m_mask.HasMask())
        Update(0);
    if (m_bBrowseButton)
        ShowBrowseButton(TRUE);
}

UINT CXEdit::OnGetDlgCode()
{
    return static_cast<UINT>(Default()) | DLGC_WANTALLKEYS;
}

void CXEdit::OnDestroy()
{
    DestroyCalendar();
    m_fontOwn.DeleteObject();
    CEdit::OnDestroy();
}

void CXEdit::OnNcDestroy()
{
    // The mask elements are kept until this last message, so a handler that runs after WM_DESTROY
    // still finds the mask.
    m_mask.DeleteMask();
    CEdit::OnNcDestroy();
}

// ---- selection and state ---------------------------------------------------------------------------

void CXEdit::ReadSelection()
{
    if (GetSafeHwnd())
        GetSel(m_nSelStart, m_nSelEnd);
}

void CXEdit::SaveState()
{
    GetWindowText(m_strUsersText);
    GetSel(m_nSavedSelStart, m_nSavedSelEnd);
    // CheckValid reads this to tell typing at the end of the text from a change in its middle,
    // judged by where the caret stood before the key.
    m_bCaretAtEnd = m_nSavedSelEnd == m_strUsersText.GetLength();
    m_bKeyBusy = TRUE;
}

void CXEdit::RestoreState()
{
    // The text goes first, because setting it moves the selection.
    SetWindowText(m_strUsersText);
    SetSel(m_nSavedSelStart, m_nSavedSelEnd);
}

void CXEdit::SelectAll(BOOL select)
{
    if (!GetSafeHwnd())
        return;
    if (select)
        SetSel(0, -1);
    else
        SetSel(-1, 0);
}

CString CXEdit::GetTextTrimmed() const
{
    CString text;
    GetWindowText(text);
    text.TrimRight();
    return text;
}

void CXEdit::SetCustomCaret()
{
    if (QWidget* w = GetWidget()) {
        w->style()->unpolish(w);
        // The repaint makes the widget ask CaretStyle for the width of the current mode.
        w->update();
    }
}

void CXEdit::CommandToParent(UINT code)
{
    // WM_COMMAND carries the control id in the low word and the notification code in the high
    // word: id 1001 (0x3E9) with code 0x300 gives 0x030003E9. The cast through DWORD keeps a code
    // of 0x8000 or more from being sign-extended into a 64-bit WPARAM.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(GetDlgCtrlID(), code))), reinterpret_cast<LPARAM>(m_hWnd));
}

void CXEdit::CommandToOwner(UINT code)
{
    SendToOwnerDlg(WM_COMMAND, static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(GetDlgCtrlID(), code))), reinterpret_cast<LPARAM>(m_hWnd));
}

void CXEdit::SendEnterToSelf()
{
    // Sent, not posted: the whole Enter branch of OnKeyDown, with its questions to the owner, has
    // run when this returns, and the window may be gone by then.
    SendMessage(WM_KEYDOWN, VK_RETURN, 0);
}

// ---- focus --------------------------------------------------------------------------------------------

void CXEdit::OnSetFocus(CWnd*)
{
    ShowTip(GetOwnerDlg());
    // Centred or right-aligned text is shown left-aligned while it is edited. The removed style
    // bits stay in m_nAlign for OnKillFocus to put back; 0 means there is nothing to restore.
    m_nAlign = GetStyle() & (ES_CENTER | ES_RIGHT);
    if (m_nAlign) {
        ModifyStyle(ES_CENTER | ES_RIGHT, 0);
        if (QLineEdit* e = LineEditOf(this))
            e->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    GetWindowText(m_strFocusText);
    Default();
    SetCustomCaret();
    ShowSpecial(TRUE);
    SendStatusBarMessage();
    ApplyColors();
    Invalidate();
    int start = 0, end = 0;
    GetSel(start, end);
    // A fully selected masked text would have its literals selected as well, so the caret goes to
    // the first input position instead.
    if (start == 0 && end == m_strFocusText.GetLength() && m_mask.HasMask()) {
        const int first = m_mask.GetNextInputLocation(0);
        SetSel(first, first);
    }
    // Comes last, so that TRUE overrides the caret placed above; FALSE drops whatever selection is
    // left.
    SelectAll(m_bSelectOnFocus);
}

void CXEdit::OnKillFocus(CWnd*)
{
    RestoreIdleMessage();
    HideTip();
    if (m_nAlign) {
        ModifyStyle(0, m_nAlign);
        if (QLineEdit* e = LineEditOf(this))
            e->setAlignment(((m_nAlign & ES_RIGHT) ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter);
    }
    ShowSpecial(FALSE);
    SetRedraw(TRUE);
    // The default handling raises EN_KILLFOCUS, so OnReflectKillFocus and the validation run
    // inside this call, before the text is compared below.
    Default();
    ApplyColors();
    CString text;
    GetWindowText(text);
    // The modified flag counts too: a text that was changed and then typed back to its old value
    // is still reported.
    if (text != m_strFocusText || GetModify())
        SendToOwnerDlg(WM_SETMODIFIED, 1, reinterpret_cast<LPARAM>(m_hWnd));
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_CTRLFOCUSISLOST, reinterpret_cast<WPARAM>(m_hWnd), m_bBackward ? 0 : 1);
}

void CXEdit::OnReflectKillFocus()
{
    if (!IsWindowEnabled())
        return;
    NMXEDIT record{};
    record.hdr.hwndFrom = m_hWnd;
    record.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    record.hdr.code = XEN_KILLFOCUS;
    // The record starts out as "accepted, validate as usual". The owner may clear bValid to reject
    // the text, clear bValidate to skip OnValidate, or set nCaretPos to say where the caret should
    // go after a failure.
    record.bValid = 1;
    record.bValidate = 1;
    record.nCaretPos = 0;
    SendToOwnerDlg(WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&record));
    if (record.bValid && (!record.bValidate || OnValidate()))
        return;
    // OnValidate reported its own failure; an owner's rejection is reported here.
    if (!record.bValid)
        ValidationError();
    // The caret is placed only while this edit still holds the focus; a focus that has already
    // gone to another window is left there.
    if (CWnd::GetFocus() == this) {
        SetFocus();
        const int caret = m_mask.HasMask() ? m_mask.GetNextInputLocation(record.nCaretPos) : record.nCaretPos;
        SetSel(caret, caret);
    }
}

BOOL CXEdit::OnValidate()
{
    CString text;
    GetWindowText(text);
    // A validator decides alone. The date test below applies only to an edit without one.
    if (m_pValidator) {
        if (!m_pValidator->Valid(text)) {
            ValidationError();
            return FALSE;
        }
        return TRUE;
    }
    if (m_mask.HasMask() && m_mask.IsDate() && m_mask.GetDateTime(text).GetStatus() != COleDateTime::valid) {
        ValidationError();
        return FALSE;
    }
    return TRUE;
}

void CXEdit::ValidationError()
{
    // The message belongs to the validator, so without one a refusal is silent here; a derived
    // edit can override this to report it.
    if (m_pValidator)
        m_pValidator->Error(m_nErrorFlags);
}

// ---- moving out -------------------------------------------------------------------------------------

int CXEdit::ValidateMsgs()
{
    if (GetSafeHwnd() && m_mask.HasMask() && m_mask.IsNumeric()) {
        CString text;
        GetWindowText(text);
        // Reading the number and writing it back shows it in the mask's own form before the owner
        // looks at the text.
        SetNumber(GetNumber(text));
    }
    LRESULT answer = SendToOwnerDlg(WM_CTRLLOSTFOCUS, reinterpret_cast<WPARAM>(m_hWnd), m_bBackward ? 0 : 1);
    // A nonzero answer allows the move. A refusal is final for a date picker edit, and also inside
    // the repeated Enter below, where a second browse would otherwise start.
    if (answer != 0 || m_bDatePicker || t_browseRetry > 0)
        return static_cast<int>(answer);
    // The owner refused the move: the browse action offers the values to choose from. An Enter
    // sent after it asks again (once: that Enter does not browse a second time).
    const int result = ButtonClicked();
    // The browse action may have closed the dialog, so the window is tested before the Enter is
    // sent.
    if (result && m_bAutoEnter && GetSafeHwnd()) {
        ++t_browseRetry;
        SendEnterToSelf();
        --t_browseRetry;
        // The nested Enter has already moved the focus or been refused. Returning its success
        // would make the caller move a second time.
        return 0;
    }
    // Without m_bAutoEnter a successful browse is itself the permission to move; the owner is not
    // asked again.
    return result;
}

void CXEdit::MoveOut(BOOL previous)
{
    SetNextDlgTabItem(previous);
}

// ---- keys ---------------------------------------------------------------------------------------------

void CXEdit::OnKeyDown(UINT vk, UINT, UINT)
{
    m_nLastKey = vk;
    TVGetKeyState();
    const bool ctrl = IsKeyState(TVKS_CTRL) != 0;
    const bool shift = IsKeyState(TVKS_SHIFT) != 0;
    // These two bits only qualify a browse mode, so on their own they do not switch on Ctrl+".".
    const DWORD browse = GetFlags() & ~(XBV_FOLDER_EXTRA | XBV_FIRST_CALL);
    if (browse && ctrl && (vk == VK_OEM_PERIOD || vk == VK_DECIMAL)) {
        if (ButtonClicked() && m_bAutoEnter && GetSafeHwnd())
            SendEnterToSelf();
        if (!GetSafeHwnd())
            return;
    }
    // Has to come before the key changes anything, since a failed CheckValid goes back to this
    // snapshot.
    SaveState();
    QLineEdit* e = LineEditOf(this);
    const bool masked = m_mask.HasMask();
    switch (vk) {
    case VK_ESCAPE:
    case VK_CANCEL:
        SendToOwnerDlg(WM_CLOSE, 0, 0);
        return;
    case VK_TAB:
        m_bBackward = shift;
        if (ValidateMsgs())
            MoveOut(m_bBackward);
        return;
    case VK_UP:
    case VK_DOWN:
        // In a multi-line edit the arrows move the caret between lines, so they must not leave the
        // field.
        if (IsMultiLine()) {
            Default();
            break;
        }
        m_bBackward = vk == VK_UP;
        if (ValidateMsgs())
            MoveOut(m_bBackward);
        return;
    case VK_RETURN: {
        if (ctrl && IsMultiLine()) {
            Default();
            break;
        }
        if (ctrl) {
            CString text;
            GetWindowText(text);
            CWnd* parent = GetParent();
            // Ctrl+Enter goes to the parent's parent when there is one, otherwise to the parent.
            // The receiver gets a pointer to the local text, valid only during the call, and may
            // rewrite it; a nonzero answer puts the new text into the edit.
            CWnd* target = parent && parent->GetParent() ? parent->GetParent() : parent;
            if (target && target->SendMessage(WM_CTRLENTER, reinterpret_cast<WPARAM>(m_hWnd),
                                              reinterpret_cast<LPARAM>(&text)))
                SetWindowText(text);
            break;
        }
        m_bBackward = FALSE;
        // With this switch an Enter in an empty edit merely tells the owner. The answer is
        // ignored, no browse starts and the focus is not moved from here.
        if (m_bAskOnEmptyEnter && GetWindowTextLength() == 0) {
            SendToOwnerDlg(WM_CTRLLOSTFOCUS, reinterpret_cast<WPARAM>(m_hWnd), 1);
            return;
        }
        if (ValidateMsgs()) {
            if (m_bEnterNext)
                MoveOut(FALSE);
            else
                SendToOwnerDlg(WM_COMMAND, IDOK, 0);
        }
        return;
    }
    case VK_INSERT:
        CTVSession::m_bCursorIns = !CTVSession::m_bCursorIns;
        // Only this edit is repainted here; another one refreshes its caret in OnSetFocus.
        SetCustomCaret();
        break;
    case VK_DELETE:
        if (masked)
            DeleteMasked();
        else if (e)
            e->del();
        break;
    case VK_HOME:
        if (e)
            e->home(shift);
        // Home skips the leading literals of the mask. With Shift held this step is left out,
        // because SetSel with equal ends would collapse the selection just extended.
        if (masked && !shift) {
            const int first = m_mask.GetNextInputLocation(0);
            SetSel(first, first);
        }
        break;
    case VK_LEFT:
        if (e)
            e->cursorBackward(shift);
        if (masked && !shift) {
            int start = 0, end = 0;
            GetSel(start, end);
            const int p = m_mask.GetPreviousInputLocation(start);
            SetSel(p, p);
        }
        break;
    case VK_END:
    case VK_RIGHT: {
        if (e) {
            if (vk == VK_END)
                e->end(shift);
            else
                e->cursorForward(shift);
        }
        int caret = 0, end = 0;
        GetSel(caret, end);
        if (masked && !shift) {
            caret = m_mask.GetNextInputLocation(caret);
            SetSel(caret, caret);
        }
        // Moving right also runs the validator, which may lengthen the text at the caret.
        CheckValid(1, caret);
        break;
    }
    case VK_ADD:
    case VK_SUBTRACT:
        if (masked && m_mask.IsDate()) {
            CString text;
            GetWindowText(text);
            COleDateTime date = m_mask.GetDateTime(text);
            // An incomplete or impossible date is left as it is. A valid one moves by a whole day
            // across month ends: 31 January plus one becomes 1 February.
            if (date.GetStatus() == COleDateTime::valid) {
                date += COleDateTimeSpan(vk == VK_ADD ? 1 : -1, 0, 0, 0);
                SetDateTime(date);
            }
        }
        break;
    case VK_F2:
        if (ctrl)
            ShowFldInfo();
        break;
    default:
        if (!m_mask.IsNumeric())
            ConvertWholeText();
        break;
    }
    // An owner called above may have destroyed the window.
    if (GetSafeHwnd())
        ReadSelection();
    m_bKeyBusy = FALSE;
}

void CXEdit::ConvertWholeText()
{
    // The case and language flags are kept in the mask object but apply to an edit without a mask
    // as well.
    const DWORD flags = m_mask.m_dwMask;
    if (!(flags & (XMF_UPPER | XMF_GREEK | XMF_LATIN)) || !GetSafeHwnd())
        return;
    CString text;
    GetWindowText(text);
    CString converted(text);
    if (flags & XMF_UPPER)
        converted.MakeUpper();
    // Greek wins when both language flags are set.
    if (flags & XMF_GREEK)
        converted = CStringEx::ChangeLang(converted, 1);
    else if (flags & XMF_LATIN)
        converted = CStringEx::ChangeLang(converted, 0);
    // Leaving equal text alone avoids a needless WM_SETTEXT and the loss of the selection.
    if (converted == text)
        return;
    int start = 0, end = 0;
    GetSel(start, end);
    SetWindowText(converted);
    SetSel(start, end);
}

// ---- typing ---------------------------------------------------------------------------------------------

void CXEdit::OnChar(UINT ch, UINT, UINT)
{
    TVGetKeyState();
    m_nLastKey = ch;
    // Enter and Esc were handled in OnKeyDown and must not be typed as characters. Tab and line
    // feed pass only in a multi-line edit.
    if (ch == 13 || ch == 27 || ((ch == 9 || ch == 10) && !IsMultiLine()))
        return;
    SaveState();
    ReadSelection();
    const TCHAR c = static_cast<TCHAR>(ch);
    bool full = false;
    if (!m_mask.HasMask()) {
        TypePlain(c);
        const int limit = static_cast<int>(GetLimitText());
        int caret = 0, end = 0;
        GetSel(caret, end);
        // The field is full when the caret has reached the limit and the text fills it: with a
        // limit of 5, the fifth character gives caret 5 and length 5, and the Enter follows by
        // itself.
        full = m_bAutoEnter && caret >= limit && GetWindowTextLength() >= limit;
    } else {
        TypeMasked(c);
        if (!GetSafeHwnd())
            return;
        int caret = 0, end = 0;
        GetSel(caret, end);
        full = m_bAutoEnter && caret == m_mask.GetLength();
    }
    // Printable characters alone are checked, so Backspace and the clipboard keys are not taken
    // back here.
    if (!IsMultiLine() && c >= 0x20 && GetSafeHwnd()) {
        int caret = 0;
        // The automatic Enter depends on this first pass; the answer of the second is not used.
        if (CheckValid(1, caret)) {
            CheckValid(0, caret);
            if (full)
                SendEnterToSelf();
        }
    }
    m_bKeyBusy = FALSE;
}

void CXEdit::TypePlain(TCHAR ch)
{
    QLineEdit* e = LineEditOf(this);
    if (!e) {
        Default();
        return;
    }
    // A temporary mask element applies the mask flags to the character although no mask is set.
    // Backspace needs no room made for it and skips the block.
    CMaskData processing;
    processing.m_dwFlags = m_mask.m_dwMask;
    if (processing.PreProcessChar(ch) != 8) {
        CString text;
        GetWindowText(text);
        const int limit = static_cast<int>(GetLimitText());
        const bool selected = m_nSelStart != m_nSelEnd;
        if (CTVSession::m_bCursorIns && text.GetLength() >= limit && !selected) {
            // Insert mode makes room in a full text by dropping its last character: with limit 5,
            // "ABCDE" and the caret at 2, typing X first leaves "ABCD" and then gives "ABXCD".
            SetWindowText(text.Left(limit - 1));
            SetModify(TRUE);
            SetSel(m_nSelStart, m_nSelEnd);
        } else if (!CTVSession::m_bCursorIns && !selected) {
            // Overwriting works by selecting the character after the caret, which the insert below
            // then replaces: "ABC" with the caret at 1 and X typed gives "AXC". At the end of a
            // full text the last character is replaced instead.
            if (m_nSelStart < text.GetLength())
                SetSel(m_nSelStart, m_nSelStart + 1);
            else if (text.GetLength() >= limit && limit > 0)
                SetSel(text.GetLength() - 1, text.GetLength());
        }
    }
    if (ch == 8)
        e->backspace();
    else if (ch >= 0x20)
        e->insert(QString(QChar(ch)));
    else
        ClipboardChar(ch);
    ConvertWholeText();
}

void CXEdit::ClipboardChar(TCHAR ch)
{
    switch (ch) {
    case 1: SelectAll(TRUE); break;      // Ctrl+A
    case 3: SendMessage(WM_COPY); break;   // Ctrl+C
    case 22: SendMessage(WM_PASTE); break; // Ctrl+V
    case 24: SendMessage(WM_CUT); break;   // Ctrl+X
    default: break;
    }
}

void CXEdit::InsertOrSet(int p, TCHAR ch, int& caret)
{
    // The result is the index where the character landed, or negative when the mask refused it;
    // landing at 3 puts the caret at 4. Callers pass one variable as both p and caret, which works
    // because p is taken by value.
    const int result = CTVSession::m_bCursorIns ? m_mask.InsertAt(p, ch) : m_mask.SetAt(p, ch);
    if (result < 0) {
        ValidationError();
        Update(caret);
        return;
    }
    caret = result + 1;
    Update(caret);
}

void CXEdit::TypeMasked(TCHAR ch)
{
    if (ch < 0x20 || ch == 0x7F) {
        if (ch == 8)
            BackspaceMasked();
        else
            ClipboardChar(ch);
        return;
    }
    // Comma and point both mean the decimal sign in a numeric mask. The conversion comes before
    // the m_strValidChars test, so that list has to hold the converted sign.
    if (m_mask.IsNumeric() && (ch == u',' || ch == u'.'))
        ch = (m_mask.m_dwMask & XMF_GREEK) ? m_mask.m_chDecimal : u'.';
    if (!m_strValidChars.IsEmpty() && m_strValidChars.Find(ch) < 0)
        return;
    int caret = m_nSelStart;
    if (m_nSelStart != m_nSelEnd) {
        // Typing over a selection inserts at its start in either typing mode. If the mask then
        // refuses the character, the selected data stays deleted and the display is refreshed to
        // show that.
        if (m_mask.DeleteRange(m_nSelStart, m_nSelEnd) > 0) {
            const int result = m_mask.InsertAt(m_nSelStart, ch);
            if (result < 0) {
                ValidationError();
                Update(caret);
            } else {
                caret = result + 1;
                Update(caret);
            }
            return;
        }
        // Nothing in the selection could be deleted, as when it covers literals only; the
        // character is dropped and the caret moves on to an input position.
        ValidationError();
        caret = m_mask.GetNextInputLocation(caret);
        SetSel(caret, caret);
        return;
    }
    if (m_mask.IsInputData(caret)) {
        InsertOrSet(caret, ch, caret);
        return;
    }
    // On a literal the character goes to the next input position; past the last one there is
    // nowhere to type.
    const int target = m_mask.GetNextInputLocation(caret);
    if (target >= m_mask.GetLength()) {
        ValidationError();
        SetSel(caret, caret);
        return;
    }
    InsertOrSet(target, ch, caret);
}

void CXEdit::BackspaceMasked()
{
    if (m_nSelStart != m_nSelEnd && m_mask.DeleteRange(m_nSelStart, m_nSelEnd) > 0) {
        Update(m_nSelStart);
        return;
    }
    // Steps left over positions that yield nothing until one deletes: in "12/" with the caret at
    // 3, the slash at 2 is passed over, the digit at 1 goes and the caret lands on 1.
    for (int p = m_nSelStart - 1; p >= 0; --p) {
        if (m_mask.DeleteRange(p, p + 1) > 0) {
            Update(p);
            return;
        }
    }
}

void CXEdit::DeleteMasked()
{
    int start = 0, end = 0;
    GetSel(start, end);
    const int length = m_mask.GetLength();
    if (start == end) {
        // The same search to the right: Delete in front of a literal removes the next data after
        // it.
        for (int p = start; p < length; ++p) {
            if (m_mask.DeleteRange(p, p + 1) > 0) {
                Update(p);
                return;
            }
        }
        return;
    }
    const int width = end - start;
    // A range with nothing to delete is slid right at the same width until something goes: a
    // selection of 2 to 3 on a literal is tried next as 3 to 4. The caret still returns to the
    // start of the selection.
    for (int from = start; from + width <= length; ++from) {
        if (m_mask.DeleteRange(from, from + width) > 0)
            break;
    }
    Update(start);
}

BOOL CXEdit::CheckValid(int mode, int& caret)
{
    if (!m_pValidator || !GetSafeHwnd())
        return TRUE;
    int start = 0, end = 0;
    GetSel(start, end);
    caret = start;
    CString text;
    GetWindowText(text);
    const int limit = static_cast<int>(GetLimitText());
    // With this option a change inside the text is only judged, and a refusal is reported. At the
    // end of the text the branch below lets the validator complete it, and a refusal there
    // restores the text without a message.
    if ((m_pValidator->m_nOptions & 4) && (caret != text.GetLength() || !m_bCaretAtEnd)) {
        if (!m_pValidator->IsValidInput(text, FALSE, caret)) {
            m_pValidator->Error(m_nErrorFlags);
            RestoreState();
            return FALSE;
        }
    } else {
        // The validator works on a copy, which may come back changed.
        CString copy(text);
        if (!m_pValidator->IsValidInput(copy, mode, caret)) {
            RestoreState();
            return FALSE;
        }
        if (limit > 0 && copy.GetLength() > limit)
            copy = copy.Left(limit - 1);
        // A caret at the end follows what the validator appended: "12" completed to "12/" moves it
        // from 2 to 3.
        if (caret >= text.GetLength() && copy.GetLength() > text.GetLength())
            caret = copy.GetLength();
        text = copy;
    }
    CString current;
    GetWindowText(current);
    if (current != text)
        SetWindowText(text);
    // Setting a text clears the modified flag of an edit, so it is raised after that step;
    // OnKillFocus depends on it.
    SetModify(TRUE);
    SetSel(caret, caret);
    return TRUE;
}

// ---- mouse, enable, paint ----------------------------------------------------------------------------------

void CXEdit::OnLButtonDown(UINT, CPoint)
{
    // A click into an empty edit that has no focus starts at the first input position, wherever
    // the mouse was. SetFocus runs OnSetFocus, which may select, so the caret is placed after it;
    // Default is skipped because it would use the click position.
    if (CWnd::GetFocus() != this && IsInputEmpty()) {
        SetFocus();
        const int first = m_mask.HasMask() ? m_mask.GetNextInputLocation(0) : 0;
        SetSel(first, first);
        return;
    }
    Default();
}

void CXEdit::OnEnable(BOOL enable)
{
    if (enable)
        ModifyStyle(WS_DISABLED, 0);
    else
        ModifyStyle(0, WS_DISABLED);
    SelectAll(m_bSelectOnFocus);
    // The colours depend on the enabled state, so they are chosen anew at each change of it.
    ApplyColors();
    Invalidate();
}

void CXEdit::OnPaint()
{
    const bool focused = CWnd::GetFocus() == this;
    if (!m_bNoLabelPaint)
        ShowSpecial(focused ? TRUE : FALSE);
    Default();
    if (m_nKeyDown && focused && GetOwnerDlg()) {
        // A key stored by SetKeyDown waits until the edit is painted with the focus. It is cleared
        // first so that it runs once, and posted so that it is handled after the painting.
        const UINT key = m_nKeyDown;
        m_nKeyDown = 0;
        PostMessage(WM_KEYDOWN, key, 0);
    }
}

// ---- colours and font ---------------------------------------------------------------------------------

COLORREF CXEdit::GetCurrentTextColor() const
{
    // The focus colours take precedence over the normal and disabled pair.
    if (GetSafeHwnd() && CWnd::GetFocus() == this)
        return m_crFocusText;
    return IsWindowEnabled() ? m_crText : m_crDisabledText;
}

COLORREF CXEdit::GetCurrentBackColor() const
{
    if (GetSafeHwnd() && CWnd::GetFocus() == this)
        return m_crFocusBack;
    return IsWindowEnabled() ? m_crBack : m_crDisabledBack;
}

void CXEdit::ApplyColors()
{
    QWidget* w = GetWidget();
    if (!w)
        return;
    QPalette p = w->palette();
    const QColor text = tv::ToQColor(GetCurrentTextColor());
    const QColor back = tv::ToQColor(GetCurrentBackColor());
    // The state has already been resolved into one pair of colours, so all three palette groups
    // get it; otherwise Qt would pick its own colours for an inactive or disabled widget.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Base, back);
    }
    w->setPalette(p);
}

void CXEdit::SetColors(COLORREF text, COLORREF back)
{
    m_crFocusText = text;
    m_crFocusBack = back;
    ApplyColors();
}

void CXEdit::SetLFColors(COLORREF text, COLORREF back)
{
    m_crText = text;
    m_crBack = back;
    ApplyColors();
}

void CXEdit::SetDSColors(COLORREF text, COLORREF back)
{
    m_crDisabledText = text;
    m_crDisabledBack = back;
    ApplyColors();
}

void CXEdit::SetFontAttr(const CString& face, long size, long weight, BOOL italic)
{
    LOGFONT lf{};
    // Starting from the current font lets an empty face, a size of 0 or a weight of 0 keep what is
    // there. Italic has no such value and is set on every call.
    if (CFont* current = GetFont())
        current->GetLogFont(&lf);
    if (!face.IsEmpty()) {
        // lfFaceName holds 32 characters including the terminator, which the zero fill below
        // supplies.
        const QString f = face.qt().left(31);
        std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), u'\0');
        std::copy_n(reinterpret_cast<const char16_t*>(f.utf16()), f.size(), lf.lfFaceName);
    }
    if (size != 0)
        lf.lfHeight = -MulDiv(static_cast<int>(size), 96, 72);
    if (weight != 0)
        lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    m_fontOwn.DeleteObject();
    m_fontOwn.CreateFontIndirect(&lf);
    SetFont(&m_fontOwn, TRUE);
}

// ---- validators -------------------------------------------------------------------------------------------

void CXEdit::SetValidator(CValidator* validator, int errorFlags)
{
    // Setting the validator that is already in place must not delete it.
    if (validator != m_pValidator)
        delete m_pValidator;
    m_pValidator = validator;
    m_nErrorFlags = errorFlags;
}

void CXEdit::SetRange(double minimum, double maximum, int errorFlags, const CString& message)
{
    auto* range = new CRangeValidator(minimum, maximum);
    // The number picture is taken from the mask at this moment, so a numeric mask has to be set
    // before the range.
    if (m_mask.HasMask() && m_mask.IsNumeric())
        range->SetNumberPicture(m_mask.NumberPicture());
    // A blank message leaves the validator's own text in place.
    if (!CStringEx::AllTrim(message).IsEmpty())
        range->SetErrorMessage(message);
    SetValidator(range, errorFlags);
    SelectAll(m_bSelectOnFocus);
}

void CXEdit::SetFilter(const CString& validChars, int errorFlags, const CString& message)
{
    // An empty list removes the validator instead of installing one that would have no character
    // to accept.
    if (validChars.IsEmpty()) {
        SetValidator(nullptr, errorFlags);
    } else {
        auto* filter = new CFilterValidator(validChars);
        if (!CStringEx::AllTrim(message).IsEmpty())
            filter->SetErrorMessage(message);
        SetValidator(filter, errorFlags);
    }
    SelectAll(m_bSelectOnFocus);
}

void CXEdit::SetFilter(const char* validChars, int errorFlags, const CString& message)
{
    // Null is caught before a CString is built from it and means the same as an empty list.
    if (!validChars) {
        SetValidator(nullptr, errorFlags);
        SelectAll(m_bSelectOnFocus);
        return;
    }
    SetFilter(CString(validChars), errorFlags, message);
}

void CXEdit::SetPictureEx(const CString& picture, int fill, int errorFlags, const CString& message)
{
    const CString trimmed = CStringEx::AllTrim(picture);
    // A picture of blanks alone counts as none and removes the current validator.
    if (trimmed.IsEmpty()) {
        SetValidator(nullptr, errorFlags);
    } else {
        auto* validator = new CPictureExValidator(trimmed, fill);
        if (!CStringEx::AllTrim(message).IsEmpty())
            validator->SetErrorMessage(message);
        SetValidator(validator, errorFlags);
    }
    SelectAll(m_bSelectOnFocus);
}
