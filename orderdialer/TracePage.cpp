// The trace page: the queue, the list, the daily trace files, clear and save.
#include "orderdialer/TracePage.h"

#include "orderdialer/ProtocolHandler.h"

#include "platform/mfc/FileDialog.h"
#include "platform/mfc/Menu.h"
#include "platform/win32/Clock.h"

// ---------------------------------------------------------------------------------------------
// CHListBox

int CHListBox::AddString(const CString& text)
{
    // A negative index is the list box's failure code (LB_ERR or LB_ERRSPACE). Nothing was added
    // then, so the widest width must stay as it is.
    const int index = CListBox::AddString(text);
    if (index < 0)
        return index;
    CClientDC dc(this);
    // The text is measured in the list's own font, since a fresh DC holds the system font and
    // would give another width. The old font goes back in before the DC is released.
    CFont* font = GetFont();
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    const int width = dc.GetTextExtent(text).cx + 3 * GetSystemMetrics(SM_CXBORDER);
    if (old)
        dc.SelectObject(old);
    // The extent only grows here: after a line of 400 pixels, one of 300 sends no message.
    if (width > m_nMaxWidth) {
        m_nMaxWidth = width;
        SendMessage(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(width), 0);
    }
    return index;
}

void CHListBox::ResetContent()
{
    CListBox::ResetContent();
    // Starting again from zero lets the first line after a clear set the extent anew, even when it
    // is shorter than the old widest one.
    m_nMaxWidth = 0;
}

// ---------------------------------------------------------------------------------------------
// CTracePage

BEGIN_MESSAGE_MAP(CTracePage, CDialog)
    ON_MESSAGE(WM_TRACE_SHOW, OnShowLine)
    ON_WM_SIZE()
    ON_WM_CONTEXTMENU()
    ON_COMMAND(ID_TRACE_CLEAR, OnClear)
    ON_COMMAND(ID_FILE_SAVE_TRACE, OnSave)
END_MESSAGE_MAP()

CTracePage::CTracePage() : CDialog(IDD) {}

// Lines still queued are dropped with the deque, so ShowQueuedLines has to run earlier if they are
// to reach the trace file.
CTracePage::~CTracePage() = default;

BOOL CTracePage::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Until this call m_list has no window, which is why OnShowLine and OnSize test GetSafeHwnd
    // first.
    m_list.SubclassDlgItem(IDC_TRACE_LIST, this);
    return TRUE;
}

CString CTracePage::FormatLine(const SYSTEMTIME& t, const CString& text, BOOL longStamp)
{
    // Fields are zero-padded to a fixed width, so 9:05:07 and 45 ms becomes "09:05:07.045" and the
    // texts line up.
    const CString stamp = longStamp ? CString(tv::Format("%04d/%02d/%02d %02d:%02d:%02d.%03d", t.wYear, t.wMonth, t.wDay,
                                                         t.wHour, t.wMinute, t.wSecond, t.wMilliseconds))
                                    : CString(tv::Format("%02d:%02d:%02d.%03d", t.wHour, t.wMinute, t.wSecond,
                                                         t.wMilliseconds));
    return CString(tv::Format("%s %s", stamp, text));
}

CString CTracePage::DailyFileName(const SYSTEMTIME& t)
{
    return CString(tv::Format("ORDERDIALER%04d%02d%02d.txt", t.wYear, t.wMonth, t.wDay));
}

CString CTracePage::SaveFileName(const SYSTEMTIME& t)
{
    // The name stops at the minute, so two saves within one minute propose the same file and the
    // dialog's overwrite prompt decides.
    return CString(tv::Format("ORDERDIALER%04d%02d%02d%02d%02d.txt", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute));
}

void CTracePage::LogText(const CString& text)
{
    try {
        auto message = std::make_unique<CLogMsg>();
        // The stamp is taken before the lock. Lines from several threads therefore stand in queue
        // order, which can differ slightly from stamp order.
        GetLocalTime(&message->m_time);
        message->m_strText = text;
        {
            std::lock_guard lock(m_lock);
            m_queue.push_back(std::move(message));
        }
        // Posted after the push and outside the lock, so the handler finds the line waiting and
        // does not block on this thread.
        PostMessage(WM_TRACE_SHOW, 0, 0);
    } catch (...) {
        // The line is lost; the caller goes on.
    }
}

LRESULT CTracePage::OnShowLine(WPARAM, LPARAM)
{
    std::unique_ptr<CLogMsg> message;
    CString line;
    {
        std::lock_guard lock(m_lock);
        if (m_queue.empty())
            return 0;
        message = std::move(m_queue.front());
        m_queue.pop_front();
        line = FormatLine(message->m_time, message->m_strText, m_bShowDate);
        if (m_list.GetSafeHwnd())
            m_list.AddString(line);
    }
    // Written outside the lock, so threads that log do not wait for the disk. The file gets the
    // same text as the list, long or short stamp included.
    if (m_bWriteFile)
        CProtocolHandler::AppendTextLine(m_strFolder + DailyFileName(message->m_time), line);
    return 0;
}

void CTracePage::ShowQueuedLines()
{
    for (;;) {
        {
            // The lock covers just the empty test. OnShowLine takes the same std::mutex, which is
            // not recursive, so calling it inside this block would deadlock.
            std::lock_guard lock(m_lock);
            if (m_queue.empty())
                return;
        }
        OnShowLine(0, 0);
    }
}

void CTracePage::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    if (m_list.GetSafeHwnd())
        m_list.MoveWindow(0, 0, cx, cy);
}

void CTracePage::OnContextMenu(CWnd*, CPoint point)
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_TRACE_MENU))
        return;
    // With this page as owner, the chosen command arrives here as WM_COMMAND and goes through the
    // message map to OnClear or OnSave.
    if (CMenu* trace = menu.GetSubMenu(0))
        trace->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, point.x, point.y, this);
}

void CTracePage::OnClear()
{
    // Only the list is emptied: lines still queued appear afterwards, and the daily file keeps
    // what it has.
    m_list.ResetContent();
}

BOOL CTracePage::SaveTo(const CString& path)
{
    // GetCount gives -1 on failure. Without the max, the cast to size_t would ask for an enormous
    // vector.
    std::vector<CString> lines(static_cast<size_t>(std::max(0, m_list.GetCount())));
    for (size_t i = 0; i < lines.size(); ++i)
        m_list.GetText(static_cast<int>(i), lines[i]);
    return CProtocolHandler::WriteTextLines(path, lines, FALSE);
}

void CTracePage::OnSave()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const CString name = SaveFileName(now);
    // OFN_NOCHANGEDIR keeps the process's current folder as it was, wherever the user browses.
    CFileDialog dialog(FALSE, nullptr, name.GetString(), OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                       u"Text Files (*.txt)|*.txt|All Files (*.*)|*.*||", this);
    if (dialog.DoModal() == IDOK)
        SaveTo(dialog.GetPathName());
}
