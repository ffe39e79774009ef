// CXEdit: the mask in the window: showing it, laying callers' texts through it, the
// clipboard, numbers and dates.
#include "tvframelib/controls/XEdit.h"

#include "tvframelib/core/StringEx.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QLineEdit>

namespace {

// Gives null when the wnd has no widget or the widget is not a QLineEdit, so callers test the
// result before using it.
QLineEdit* LineEditOf(const CWnd* wnd)
{
    return qobject_cast<QLineEdit*>(wnd->GetWidget());
}

} // namespace

void CXEdit::SetMask(const CString& mask)
{
    // The typed input must be read before Compile, which deletes the elements holding it. With a
    // mask in place the text includes placeholders, so emptiness is asked of the mask and not of
    // the string.
    const CString kept = GetInputData();
    const bool hadInput = m_mask.HasMask() ? !m_mask.IsInputEmpty() : !kept.IsEmpty();
    if (!m_mask.Compile(mask))
        return;
    if (const DWORD browse = m_mask.GetBrowseValue())
        SetFlags(browse);
    m_bSelectOnFocus = (m_mask.m_dwMask & XMF_SELECT) ? TRUE : FALSE;
    if (!hadInput) {
        if (m_mask.IsDate() || m_mask.IsTime())
            SetDateTime(COleDateTime::GetCurrentTime());
        else if (m_mask.IsNumeric())
            SetNumber(0);
        // SetNumber and SetDateTime restore the old selection; this call then moves the caret to
        // the first input position.
        Update(0);
        return;
    }
    // Numeric input goes back in as a value, so NumberText lays it out for the new mask. Other
    // input refills the input elements in order from position 0.
    if (m_mask.IsNumeric())
        SetNumber(CStringEx::UnTransform(kept, mask, TRUE, TRUE));
    else
        m_mask.SetInputData(kept, 0, TRUE);
    Update(0);
}

void CXEdit::SetMask(const char* mask)
{
    SetMask(mask ? CString(mask) : CString());
}

// Stores the flag and returns the previous one; neither the compiled mask nor the shown text is
// touched here.
BOOL CXEdit::SetCentury(BOOL century)
{
    const BOOL old = m_mask.m_bCentury;
    m_mask.m_bCentury = century;
    return old;
}

// Copies the mask's state to the window; without a window or mask it does nothing. A caret of 0
// means the first input position, which differs from 0 when the mask opens with a literal.
void CXEdit::Update(int caret)
{
    if (!GetSafeHwnd() || !m_mask.HasMask())
        return;
    // The flag sends the text down the display branch of OnSetText. Without it the text would be
    // taken as a caller's input, which calls Update again, without end.
    m_bShowingMask = TRUE;
    SetWindowText(m_mask.ShowMask());
    m_bShowingMask = FALSE;
    if (caret == 0)
        caret = m_mask.GetNextInputLocation(0);
    SetSel(caret, caret);
    Invalidate();
}

LRESULT CXEdit::OnSetText(WPARAM, LPARAM text)
{
    if (!m_mask.HasMask())
        return Default();
    if (m_bShowingMask) {
        LRESULT result = 0;
        {
            // The widget's Qt signals are held back while its text changes; the owner is told by
            // the two commands below, EN_UPDATE first.
            const QSignalBlocker block(GetWidget());
            result = Default();
        }
        CommandToOwner(EN_UPDATE);
        if (!m_bNoChangeNotice)
            CommandToOwner(EN_CHANGE);
        return result;
    }
    const CString given(text ? reinterpret_cast<LPCTSTR>(text) : u"");
    // A text set by a caller still raises EN_UPDATE through Update, but not EN_CHANGE.
    m_bNoChangeNotice = TRUE;
    // The layout is stripped first, then the input refilled: with two digits, a slash and two
    // digits, "12/34" becomes "1234" before it enters the elements.
    m_mask.SetInputData(m_mask.GetInputData(given), 0, TRUE);
    Update(0);
    m_bNoChangeNotice = FALSE;
    return TRUE;
}

void CXEdit::SetWindowTextA(const char* text)
{
    SetWindowText(CString(text ? text : ""));
}

void CXEdit::SetWindowTextA(const CString& text)
{
    SetWindowText(text);
}

CString CXEdit::GetInputData() const
{
    if (m_mask.HasMask())
        return m_mask.GetInputData();
    CString text;
    if (GetSafeHwnd())
        GetWindowText(text);
    return text;
}

CString CXEdit::GetInputData(const char* text) const
{
    return m_mask.GetInputData(CString(text ? text : ""));
}

BOOL CXEdit::SetInputData(const CString& data, int start, BOOL keepBlanks)
{
    const BOOL result = m_mask.SetInputData(data, start, keepBlanks);
    // The window is refreshed even when the result is FALSE, since the characters that were
    // accepted have already changed the elements.
    Update(0);
    return result;
}

BOOL CXEdit::SetInputData(const char* data, int start, BOOL keepBlanks)
{
    return SetInputData(CString(data ? data : ""), start, keepBlanks);
}

BOOL CXEdit::IsInputEmpty() const
{
    if (m_mask.HasMask())
        return m_mask.IsInputEmpty();
    return !GetSafeHwnd() || GetWindowTextLength() == 0;
}

void CXEdit::EmptyData(BOOL keepMask)
{
    if (keepMask) {
        m_mask.EmptyData();
        Update(0);
        return;
    }
    // The mask has to go before the text is cleared, so that OnSetText takes the unmasked path and
    // the window really ends up empty.
    m_mask.DeleteMask();
    if (GetSafeHwnd())
        SetWindowText(u"");
}

void CXEdit::GetTextByMask(CString& text) const
{
    CString shown;
    if (GetSafeHwnd())
        GetWindowText(shown);
    text = m_mask.HasMask() ? m_mask.GetTextByMask(shown) : CStringEx::RTrim(shown);
}

// ---- clipboard --------------------------------------------------------------------------------------

LRESULT CXEdit::OnCopy(WPARAM, LPARAM)
{
    if (QLineEdit* e = LineEditOf(this))
        e->copy();
    return 0;
}

LRESULT CXEdit::OnCut(WPARAM, LPARAM)
{
    RemoveSelection(TRUE);
    return 0;
}

LRESULT CXEdit::OnClear(WPARAM, LPARAM)
{
    RemoveSelection(FALSE);
    return 0;
}

void CXEdit::RemoveSelection(BOOL toClipboard)
{
    QLineEdit* e = LineEditOf(this);
    if (!m_mask.HasMask()) {
        if (e && toClipboard)
            e->cut();
        else if (e)
            e->del();
        return;
    }
    int start = 0, end = 0;
    GetSel(start, end);
    // The copy reads the widget's selection, so it must come before DeleteRange and Update replace
    // the text.
    if (e && start != end && toClipboard)
        e->copy();
    m_mask.DeleteRange(start, end);
    Update(start);
}

LRESULT CXEdit::OnPaste(WPARAM, LPARAM)
{
    QLineEdit* e = LineEditOf(this);
    if (!e)
        return 0;
    if (!m_mask.HasMask()) {
        e->paste();
        return 0;
    }
    int start = 0, end = 0;
    GetSel(start, end);
    CString pasted = CString(QGuiApplication::clipboard()->text());
    pasted.Remove(u'\r');
    pasted.Remove(u'\n');
    CString text;
    GetWindowText(text);
    // The paste is spliced into the shown text and the whole is read again from position 0. With
    // "12/34" shown, 0 to 2 selected and "9" pasted, the text handed over is "9/34".
    text = text.Left(start) + pasted + text.Mid(end);
    m_mask.SetInputData(text, 0, FALSE);
    Update(start);
    const int caret = m_mask.GetEmptyInputLocation(start);
    SetSel(caret, caret);
    return 0;
}

// ---- numbers and dates ----------------------------------------------------------------------------------

double CXEdit::GetNumber(const CString& text) const
{
    return m_mask.GetNumber(text);
}

double CXEdit::GetNumber() const
{
    CString text;
    if (GetSafeHwnd())
        GetWindowText(text);
    return GetNumber(text);
}

void CXEdit::SetNumber(double value)
{
    // The text is built first because setting it moves the caret; the selection is saved before
    // and restored after. Without a window the text enters the elements directly, by the same two
    // steps as in OnSetText.
    const CString text = m_mask.NumberText(value);
    int start = 0, end = 0;
    if (GetSafeHwnd())
        GetSel(start, end);
    if (!GetSafeHwnd()) {
        m_mask.SetInputData(m_mask.GetInputData(text), 0, TRUE);
        return;
    }
    SetWindowText(text);
    SetSel(start, end);
}

COleDateTime CXEdit::GetDateTime() const
{
    CString text;
    if (GetSafeHwnd())
        GetWindowText(text);
    else
        text = m_mask.ShowMask();
    return m_mask.GetDateTime(text);
}

COleDateTime CXEdit::GetDateTime(SYSTEMTIME& date) const
{
    const COleDateTime value = GetDateTime();
    // The caller's structure is zeroed first and stays so when the value is not valid.
    date = SYSTEMTIME{};
    if (value.GetStatus() == COleDateTime::valid) {
        value.GetAsSystemTime(date);
        date.wMilliseconds = 0;
    }
    return value;
}

void CXEdit::SetDateTime(const COleDateTime& value)
{
    // This must run before the text is laid through the mask, as it may recompile the mask for
    // four-digit years.
    const CString text = m_mask.DateTimeText(value);
    if (!GetSafeHwnd()) {
        m_mask.SetInputData(m_mask.GetInputData(text), 0, TRUE);
        return;
    }
    int start = 0, end = 0;
    GetSel(start, end);
    SetWindowText(text);
    SetSel(start, end);
}

void CXEdit::SetDateTime(const SYSTEMTIME& date)
{
    COleDateTime value;
    // Parts that make no date, such as 31 February, are passed on as an invalid value.
    if (value.SetDateTime(date.wYear, date.wMonth, date.wDay, date.wHour, date.wMinute, date.wSecond) != 0)
        value.SetStatus(COleDateTime::invalid);
    SetDateTime(value);
}
