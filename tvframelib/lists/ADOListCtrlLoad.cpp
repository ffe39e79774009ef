// The database-bound list: loading every row, on the calling thread or on a loader thread.
//
// A threaded load runs LoadAllPages on a worker. The worker reads the recordset; everything it
// does to the control or the parent (rows, progress texts, focus, redraw) runs on the GUI thread
// through RunOnGuiThread, a batch of rows at a time, so the GUI thread stays free between
// batches. Each load has a number (m_nLoadId); StopLoader names the running load in m_nStopId
// and waits for it, dispatching every message meanwhile. A load ends when it sees its own number
// named; a later load has a higher number and is never cut short by an old request.
#include "tvframelib/lists/ADOListCtrl.h"

#include "tvframelib/data/TVSession.h"

#include "platform/mfc/WinThread.h"
#include "platform/win32/Handle.h"
#include "platform/win32/System.h"

#include <QtCore/QElapsedTimer>

namespace {

// Runs `call` on the GUI thread (at once when already there).
void OnGui(const std::function<void()>& call)
{
    if (::GetCurrentThreadId() == tv::GuiThreadId()) {
        call();
        return;
    }
    tv::RunOnGuiThread([&call]() -> LRESULT {
        call();
        return 0;
    });
}

// Rows a worker hands to the GUI thread at most at once, and the longest it collects them.
// Rows that only name their stored row cost the GUI thread nothing per cell: their batches
// start small (the first screen shows at once) and grow, so a long load makes few trips.
constexpr size_t kBatchRows = 2048;
constexpr size_t kFirstShownRows = 256;
constexpr size_t kMaxShownRows = 65536;
constexpr qint64 kBatchMs = 40;

} // namespace

UINT LoadThreadProc(LPVOID param)
{
    auto* list = static_cast<CADOListCtrl*>(param);
    list->LoadAllPages();
    list->m_bWorkerRunning = false;
    return 0;
}

BOOL CADOListCtrl::IsLoading() const
{
    return m_bWorkerRunning ? TRUE : FALSE;
}

BOOL CADOListCtrl::LoadAllPages()
{
    // A load on the owner's thread cannot be asked to stop; only a worker's load has a number.
    return LoadAllRows(::GetCurrentThreadId() == tv::GuiThreadId() ? 0 : m_nLoadId.load());
}

BOOL CADOListCtrl::LoadAllRows(long load)
{
    // A worker's load is threaded whatever the owner sets the flag to meanwhile for its next
    // load: the flag belongs to the owner's thread and is read only there.
    const bool threaded = ::GetCurrentThreadId() != tv::GuiThreadId() || m_bLoadInThread != 0;
    BOOL result = TRUE;
    bool stopped = false;
    CString failure;  // why the rows could not all be read
    // Only the atomic load number is read here; m_bStopLoad is the flag's outward form, written
    // under m_cs.
    auto stopRequested = [this, load] { return load > 0 && m_nStopId.load() >= load; };
    try {
        _RecordsetPtr rs = m_GenData.m_rsCurrent.GetRecordset();
        if (!m_strFilter.IsEmpty() || rs->GetFilter().length() > 0) {
            try {
                rs->PutFilter(_bstr_t(m_strFilter.qt()));
            } catch (const _com_error&) {
                // A filter the recordset refuses leaves every row shown.
            }
        }
        // A client cursor's rows stay in memory: the control's rows only name them and are
        // formatted when shown. A streamed result is formatted as it is read.
        const bool empty = rs->GetBOF() && rs->GetEOF();
        _RecordsetPtr shown;
        if (!empty && !rs->IsStreaming()) {
            try {
                shown = rs->Clone();
            } catch (const _com_error&) {
                // Rows that cannot be shared are formatted as they are read.
            }
        }
        const ColumnSource source = empty ? ColumnSource() : MapColumns();
        OnGui([&] {
            DeleteAllItems();
            m_mapSelected.clear();
            m_shown = ShownRows{shown, source, {}};
        });
        if (!empty) {
            // While the rows are still being read the count is the rows read so far.
            const bool fetching = (rs->GetState() & adStateFetching) != 0;
            const long known = fetching ? -1 : rs->GetRecordCount();
            auto total = [&] { return known >= 0 ? known : (shown ? shown->Store().Available() : 0L); };
            rs->MoveFirst();
            std::vector<std::vector<_variant_t>> batch;
            std::vector<LPARAM> rows;
            long count = 0;
            QElapsedTimer since;
            since.start();
            size_t limit = shown ? kFirstShownRows : kBatchRows;
            // Progress for every tenth row among the `added` rows just put into the control.
            auto progress = [&](long added) {
                if (!threaded)
                    return;
                CWnd* parent = GetParent();
                for (long next = (count / 10 + 1) * 10; next <= count + added; next += 10) {
                    CString text;
                    text.Format(" Φόρτωση εγγραφών...  [%d από %d]", next, std::max(total(), next));
                    if (parent)
                        parent->SendMessage(WM_ADOLIST_STATUSMSG, 0, reinterpret_cast<LPARAM>(&text));
                }
                count += added;
            };
            auto flush = [&] {
                if (batch.empty() && rows.empty())
                    return;
                OnGui([&] {
                    if (shown) {
                        const int first = AppendShownRows(rows);
                        if (first >= 0 && !m_mapSelected.empty())
                            for (int row = first; row < GetItemCount(); ++row)
                                if (CheckIfSelected(m_nCurPage, row))
                                    CheckVirtItem(m_nCurPage, row, TRUE);
                        progress(static_cast<long>(rows.size()));
                        return;
                    }
                    for (auto& values : batch) {
                        // The texts are made before the values move into the row.
                        std::vector<CString> texts = FormatRow(source, values, GetItemCount());
                        AddRowTexts(texts, std::move(values));
                        progress(1);
                    }
                });
                batch.clear();
                rows.clear();
                since.restart();
                if (shown)
                    limit = std::min(limit * 2, kMaxShownRows);
            };
            // Without a loader thread every row of a streamed result goes in as it is read.
            const bool eachRow = !shown && ::GetCurrentThreadId() == tv::GuiThreadId();
            while (!rs->GetEOF()) {
                if (stopRequested()) {
                    stopped = true;
                    break;
                }
                if (shown)
                    rows.push_back(static_cast<LPARAM>(rs->CurrentRow()));
                else
                    batch.push_back(ReadRow(source));
                rs->MoveNext();
                const size_t pending = batch.size() + rows.size();
                if (eachRow || pending >= limit || (pending % 64 == 0 && since.elapsed() >= kBatchMs))
                    flush();
            }
            flush();
        }
        m_bAllRows = 1;
        m_nPageSize = 999999999;
        OnGui([this, stopped, &rs] {
            if (!stopped) {
                // the whole count, once every row is in (it was the rows read so far before)
                m_nRecordCount = GetItemCount();
                const long size = std::max(1L, rs->GetPageSize());
                m_nPageCount = static_cast<int>((m_nRecordCount + size - 1) / size);
            }
            if (GetFocusedItem() < 0 && GetItemCount() > 0) {
                const int row = m_nFocusRow >= 0 && m_nFocusRow < GetItemCount() ? m_nFocusRow : 0;
                SetFocusedItem(row, m_bSingleSel, TRUE);
            }
        });
    } catch (const _com_error& e) {
        // rows that could not all be read (the rest of a fetch failed): the owner is told, and
        // the status keeps the error
        result = FALSE;
        failure = GetComError(e);
        OnGui([&] { ReportFailure(failure); });
    } catch (...) {
        result = FALSE;
    }
    // Every exit of a threaded load clears the loading state and tells the owner.
    if (threaded) {
        OnGui([this, &failure] {
            m_bGreyText = 0;
            if (CWnd* parent = GetParent()) {
                CString status = failure.IsEmpty() ? m_strStatusText : failure;
                parent->SendMessage(WM_ADOLIST_STATUSMSG, 0, reinterpret_cast<LPARAM>(&status));
            }
            if (GetSafeHwnd())
                ReDrawGrid();
        });
    }
    if (stopped) {
        CSingleLock lock(&m_cs, TRUE);
        m_bStopLoad = 0;
    }
    return result;
}

void CADOListCtrl::StopLoader()
{
    if (!m_hLoadThread)
        return;
    if (m_bWorkerRunning) {
        CSingleLock lock(&m_cs, TRUE);
        m_nStopId = m_nLoadId.load();
        m_bStopLoad = 1;
    }
    WaitLoadThreadToExit();
}

void CADOListCtrl::WaitLoadThreadToExit()
{
    while (m_hLoadThread) {
        const DWORD wait = tv::WaitWithMessageLoop(m_hLoadThread, 500);
        if (wait == WAIT_TIMEOUT)
            continue;
        ::CloseHandle(m_hLoadThread);
        m_hLoadThread = nullptr;
    }
    m_pLoadThread = nullptr;
    m_bWorkerRunning = false;
    {
        // A request the worker did not see (it had read its last row) ends here, not in the
        // next load.
        CSingleLock lock(&m_cs, TRUE);
        m_bStopLoad = 0;
    }
    m_bGreyText = 0;
    if (GetSafeHwnd())
        ReDrawGrid();
}

void CADOListCtrl::OnDestroy()
{
    StopLoader();
    // The wait above dispatches every message, the Alt key included, so no key press is lost
    // and nothing is left to replay.
    if (m_bAltPressed)
        CTVSession::ReOpenMenu();
    CGLListCtrl::OnDestroy();
}
