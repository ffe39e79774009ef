// CTracePage: the "Καταγραφή επικοινωνίας" page: time-stamped lines of what the client does,
// queued from any thread and shown (and appended to the daily trace file) on the user-interface
// thread.
//
// Invariants:
//  1. Log may run on any thread: it only formats, stamps and queues the line under m_lock and
//     posts WM_TRACE_SHOW; windows and files are touched on the user-interface thread alone.
//  2. Each posted WM_TRACE_SHOW matches one queued line (or none, after ShowQueuedLines took
//     them); lines are shown and written in the order they were queued.
//  3. A line goes into the trace file of the day of its own time stamp ("ORDERDIALERyyyymmdd.txt"
//     in the program folder), opened and closed for every line; a file that cannot be opened
//     leaves the line in the list only.
//  4. Text that may hold "%" (protocol lines, entry names, error texts) is logged as the
//     argument of "%s", never as the format.
#pragma once

#include "orderdialer/OrderDialerIds.h"

#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialog.h"
#include "platform/win32/Sync.h"

#include <deque>
#include <memory>
#include <mutex>

// Shows one queued trace line (posted by CTracePage::Log, no arguments).
constexpr UINT WM_TRACE_SHOW = WM_USER + 205; // 1229

// A list box whose horizontal scroll extent follows its widest line.
class CHListBox : public CListBox {
public:
    int AddString(const CString& text);
    void ResetContent();
    int MaxWidth() const { return m_nMaxWidth; }

private:
    int m_nMaxWidth = 0;
};

class CTracePage : public CDialog {
public:
    enum { IDD = IDD_TRACE_PAGE };

    // One queued line.
    struct CLogMsg {
        SYSTEMTIME m_time{};
        CString m_strText;
    };

    CTracePage();
    ~CTracePage() override;

    // Formats and queues one line (any thread); lost silently when it cannot be queued.
    template <typename... Args>
    void Log(const char* format, const Args&... args)
    {
        LogText(CString(tv::Format(QString::fromUtf8(format), args...)));
    }
    void LogText(const CString& text);
    // Shows and writes every queued line now (user-interface thread), also after the page's
    // window is gone: the lines of a program's end reach the trace file. A WM_TRACE_SHOW that
    // comes later finds the queue empty and does nothing.
    void ShowQueuedLines();

    // The folder of the daily trace files (the program folder, ending with "\").
    void SetFolder(const CString& folder) { m_strFolder = folder; }
    CString Folder() const { return m_strFolder; }

    // "hh:mm:ss.mmm text" (or with the long stamp "yyyy/mm/dd hh:mm:ss.mmm text").
    static CString FormatLine(const SYSTEMTIME& time, const CString& text, BOOL longStamp);
    // "ORDERDIALERyyyymmdd.txt" of the time's day.
    static CString DailyFileName(const SYSTEMTIME& time);
    // "ORDERDIALERyyyymmddhhmm.txt", the default name of a saved list.
    static CString SaveFileName(const SYSTEMTIME& time);
    // Writes every line of the list, each with a line end, to the file (created or truncated).
    // FALSE when it cannot be created.
    BOOL SaveTo(const CString& path);

    CHListBox m_list;
    BOOL m_bWriteFile = TRUE;
    BOOL m_bShowDate = FALSE;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    LRESULT OnShowLine(WPARAM, LPARAM);
    void OnSize(UINT type, int cx, int cy);
    void OnContextMenu(CWnd* wnd, CPoint point);
    void OnClear();
    void OnSave();
    DECLARE_MESSAGE_MAP()

private:
    std::mutex m_lock;
    std::deque<std::unique_ptr<CLogMsg>> m_queue;
    CString m_strFolder;
};
