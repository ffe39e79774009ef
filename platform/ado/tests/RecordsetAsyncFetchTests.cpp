// A client cursor opened with adAsyncFetch: what each operation does while the rest of the rows
// is still being read, on each back-end.
#include "platform/ado/Ado.h"
#include "platform/ado/tests/RecordsetTestSupport.h"
#include "tests/support/AdoTestDb.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// SetUp fills the table in batches of 200, so this must stay a multiple of 200: with 2100 the last
// batch would start at 2001 and run on to 2200. Some cases also name rows near the end outright,
// such as ID 1999 or the ten rows above 1990.
constexpr long kRows = 2000;
// Counted from zero: rows 0 to 299 pass, so at most 300 rows are in the recordset while the gate
// is shut.
constexpr long kGateRow = 300;  // the worker stops before this row until the gate opens

// The rows of a real statement, held before row kGateRow until Open() (so that a test acts while
// the fetch is surely running), and failing at row `failAt` when it is given.
class GatedRows : public tv::ado::RowSource {
public:
    GatedRows(std::unique_ptr<tv::ado::RowSource> inner, long failAt) : m_inner(std::move(inner)), m_failAt(failAt)
    {
        // Read through the member, because the parameter `inner` has already been moved from here.
        m_columns = m_inner->Columns();
    }
    bool Next(_variant_t* out) override
    {
        Before();
        return m_inner->Next(out);
    }
    // Gated in the same way as Next, so the row count and the stop hold whichever of the two the
    // fetch uses.
    bool NextInto(tv::ado::RowStore& store) override
    {
        Before();
        return m_inner->NextInto(store);
    }
    // Shared between the row source and the fixture, so that a test can still open the gate or
    // read the counter after the recordset has let go of its rows.
    struct Gate {
        std::mutex lock;
        std::condition_variable opened;
        bool open = false;
        // Raised by the reading thread without the lock and loaded by the test, hence atomic. It
        // counts rows asked for, including one that then fails.
        std::atomic<long> read{0};
        void Open()
        {
            // The flag changes under the lock, so a worker between testing it and going to sleep
            // cannot miss the wake-up. It never goes back to false, which makes a second Open()
            // harmless.
            std::lock_guard<std::mutex> guard(lock);
            open = true;
            opened.notify_all();
        }
    };
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();

private:
    void Before()
    {
        // The old value is the row's index: the first call gets 0, and the call that gets 300 is
        // the one that waits.
        const long row = gate->read++;
        if (row == kGateRow) {
            std::unique_lock<std::mutex> guard(gate->lock);
            // The predicate lets the worker straight through when the gate was opened before it
            // arrived, and puts it back to sleep after a spurious wake-up.
            gate->opened.wait(guard, [this] { return gate->open; });
        }
        // The default of -1 never matches, since indexes start at 0. With 1000, rows 0 to 999 are
        // delivered and the next request fails.
        if (row == m_failAt)
            tv::ado::CommandError(QStringLiteral("Connection lost while reading the rows."));
    }
    std::unique_ptr<tv::ado::RowSource> m_inner;
    long m_failAt;
};

// Each test gets a table NUMS of kRows rows whose ID equals the row's position, so that a missing,
// repeated or misplaced row shows up as a wrong ID.
class AdoAsyncFetch : public tv::test::AdoBackendTest {
protected:
    void SetUp() override
    {
        AdoBackendTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be tested here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec("CREATE TABLE NUMS (ID int NOT NULL PRIMARY KEY, NAME varchar(20))");
        for (long first = 1; first <= kRows; first += 200) {
            QString sql = QStringLiteral("INSERT INTO NUMS (ID, NAME) VALUES ");
            // %1 is the separator, empty for the first row of a batch, and both %2 take the id:
            // "(1, 'Γραμμή 1'), (2, 'Γραμμή 2')" and so on.
            for (long id = first; id < first + 200; ++id)
                sql += QStringLiteral("%1(%2, 'Γραμμή %2')").arg(id == first ? "" : ", ").arg(id);
            Exec(sql);
        }
        m_connection = Connection();
    }
    // NUMS in ID order opened with `options`, its worker held at the gate (failing at `failAt`).
    _RecordsetPtr OpenGated(long options, long failAt = -1)
    {
        // The ordering is what lets the tests compare an ID with a position.
        const QString sql = QStringLiteral("SELECT ID, NAME FROM NUMS ORDER BY ID");
        tv::ado::ExecResult r = m_connection->Run(sql, {}, 30);
        auto rows = std::make_unique<GatedRows>(std::move(r.rows), failAt);
        // Taken before `rows` is moved into the result; afterwards the pointer is null.
        m_gate = rows->gate;
        r.rows = std::move(rows);
        _RecordsetPtr rs;
        rs.CreateInstance();
        // Attach takes a result that has already been run, which is how the gated source gets
        // under the cursor. The statement text goes along with it.
        rs->Attach(std::move(r), m_connection, sql, {}, adOpenStatic, adLockOptimistic, adUseClient, options);
        return rs;
    }
    // Opens the gate after a pause, on another thread (the test meanwhile waits in an operation).
    void OpenGateSoon()
    {
        // The thread holds its own copy of the gate pointer. The previous thread must have been
        // joined before this assignment, as assigning to a joinable std::thread ends the program.
        m_opener = std::thread([gate = m_gate] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            gate->Open();
        });
    }
    void TearDown() override
    {
        // The gate comes first: a test that stopped early may have left a worker waiting on it.
        // The opener is joined next, because destroying a joinable thread also ends the program,
        // and the connection is released before the base class tears down.
        if (m_gate)
            m_gate->Open();
        if (m_opener.joinable())
            m_opener.join();
        m_connection = nullptr;
        AdoBackendTest::TearDown();
    }
    static long Id(const _RecordsetPtr& rs) { return static_cast<long>(rs->GetFields()->GetItem(_variant_t(0L))->GetValue()); }
    long CountInTable() const
    {
        // Runs on the connection that feeds the recordset, so calling it during a fetch also tests
        // how a second statement gets its turn.
        _RecordsetPtr count = m_connection->Execute(_bstr_t("SELECT COUNT(*) FROM NUMS"), nullptr, adCmdText);
        return Id(count);
    }
    static long CountToEnd(const _RecordsetPtr& rs)
    {
        long n = 0;
        // `++n` is evaluated once per row, so the IDs must run 1, 2, 3 without a gap or a repeat.
        for (; !rs->GetEOF(); rs->MoveNext())
            EXPECT_EQ(Id(rs), ++n);
        return n;
    }
    _ConnectionPtr m_connection;
    QTemporaryDir m_dir;
    std::shared_ptr<GatedRows::Gate> m_gate;
    std::thread m_opener;
};

TEST_P(AdoAsyncFetch, OperationsWhileFetchingSeeEveryRow)
{
    struct Case {
        const char* what;
        std::function<void(const _RecordsetPtr&)> check;
    };
    // Each operation is started with the worker held at row 300 and needs rows beyond it, so a
    // result taken from the first 300 rows alone would fail the check.
    const Case cases[] = {
        {"count", [](const _RecordsetPtr& rs) { EXPECT_EQ(rs->GetRecordCount(), kRows); }},
        {"move last", [](const _RecordsetPtr& rs) {
             rs->MoveLast();
             EXPECT_EQ(Id(rs), kRows);
         }},
        {"sort", [](const _RecordsetPtr& rs) {
             rs->PutSort(_bstr_t("ID DESC"));
             EXPECT_EQ(Id(rs), kRows);
             EXPECT_EQ(rs->GetRecordCount(), kRows);
         }},
        {"filter", [](const _RecordsetPtr& rs) {
             rs->PutFilter(_bstr_t("ID > 1990"));
             // IDs 1991 to 2000.
             EXPECT_EQ(rs->GetRecordCount(), 10);
             EXPECT_EQ(Id(rs), 1991);
         }},
        {"read on to the end", [](const _RecordsetPtr& rs) { EXPECT_EQ(CountToEnd(rs), kRows); }},
        {"a clone reads on", [](const _RecordsetPtr& rs) {
             _RecordsetPtr clone = rs->Clone();
             // The clone reads to the end first; the original must then know the full count too.
             EXPECT_EQ(CountToEnd(clone), kRows);
             EXPECT_EQ(rs->GetRecordCount(), kRows);
         }},
        {"find", [](const _RecordsetPtr& rs) {
             rs->Find(_bstr_t("ID = 1999"), 0, adSearchForward);
             ASSERT_EQ(rs->GetEOF(), VARIANT_FALSE);
             EXPECT_EQ(Id(rs), 1999);
         }},
        {"move by and position", [](const _RecordsetPtr& rs) {
             rs->Move(1500);
             // 1500 rows on from row 1, well past the gate.
             EXPECT_EQ(Id(rs), 1501);
             EXPECT_EQ(rs->GetAbsolutePosition(), 1501);
         }},
        {"pages", [](const _RecordsetPtr& rs) {
             rs->PutPageSize(300);
             // (2000 + 299) / 300 is 7: six full pages and one of 200 rows.
             EXPECT_EQ(rs->GetPageCount(), (kRows + 299) / 300);
         }},
        {"requery", [](const _RecordsetPtr& rs) {
             rs->Requery(adOptionUnspecified);
             EXPECT_EQ(rs->GetRecordCount(), kRows);
         }},
        {"save", [this](const _RecordsetPtr& rs) {
             const QString path = m_dir.filePath(QStringLiteral("nums.xml"));
             QFile::remove(path);
             rs->Save(_variant_t(path), adPersistXML);
             _RecordsetPtr copy;
             copy.CreateInstance();
             copy->Open(_variant_t(path), _variant_t(_bstr_t("Provider=MSPersist;")), adOpenForwardOnly, adLockBatchOptimistic, adCmdFile);
             // Counted in the file read back, which shows that the save included the rows after
             // the gate.
             EXPECT_EQ(copy->GetRecordCount(), kRows);
         }},
        {"the connection waits for the rows", [this](const _RecordsetPtr& rs) {
             EXPECT_EQ(CountInTable(), kRows);
             // The other statement has run, and the fetch is over by then rather than cut off, as
             // the full count below confirms.
             EXPECT_EQ(rs->GetState(), adStateOpen);
             EXPECT_EQ(rs->GetRecordCount(), kRows);
         }},
        {"a transaction", [this](const _RecordsetPtr& rs) {
             m_connection->BeginTrans();
             EXPECT_EQ(rs->GetState(), adStateOpen);
             m_connection->Execute(_bstr_t("DELETE FROM NUMS WHERE ID = 1"), nullptr, adCmdText);
             // Puts row 1 back, which the later cases rely on.
             m_connection->RollbackTrans();
             EXPECT_EQ(CountInTable(), kRows);
             EXPECT_EQ(rs->GetRecordCount(), kRows);
         }},
        // (last: these change the table)
        {"edits", [this](const _RecordsetPtr& rs) {
             rs->GetFields()->GetItem(_variant_t(1L))->PutValue(_variant_t(QStringLiteral("Πρώτη")));
             rs->Update();
             rs->AddNew();
             rs->GetFields()->GetItem(_variant_t(0L))->PutValue(_variant_t(kRows + 1));
             rs->Update();
             EXPECT_EQ(rs->GetRecordCount(), kRows + 1);
             // The added row is still the current one, so this removes ID 2001 and the table
             // returns to 2000 rows.
             rs->Delete(adAffectCurrent);
             EXPECT_EQ(CountInTable(), kRows);
             _RecordsetPtr first = m_connection->Execute(_bstr_t("SELECT NAME FROM NUMS WHERE ID = 1"), nullptr, adCmdText);
             EXPECT_EQ(first->GetFields()->GetItem(_variant_t(0L))->GetValue().BstrText(), QStringLiteral("Πρώτη"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        _RecordsetPtr rs = OpenGated(long(adCmdText) | adAsyncFetch);
        // Checked before the opener starts: the fetch cannot have ended yet, and the first row
        // must be readable all the same.
        EXPECT_EQ(rs->GetState(), adStateOpen | adStateFetching);
        EXPECT_EQ(Id(rs), 1);
        OpenGateSoon();
        c.check(rs);
        EXPECT_EQ(rs->GetState(), adStateOpen);
        // Leaves m_opener free for the next round's OpenGateSoon.
        m_opener.join();
    }
}

TEST_P(AdoAsyncFetch, CloseWhileFetchingStopsReading)
{
    _RecordsetPtr rs = OpenGated(long(adCmdText) | adAsyncFetch);
    _RecordsetPtr clone = rs->Clone();
    // A worker held in Before() waits for nothing but the gate, so a Close that waits for the
    // worker can return only if another thread opens it.
    OpenGateSoon();
    rs->Close();
    EXPECT_EQ(rs->GetState(), adStateClosed);
    // Reading to the end would have asked for at least 2000 rows.
    EXPECT_LT(m_gate->read.load(), kRows);
    // a clone still shows the rows read, but refuses to count them as all
    EXPECT_EQ(Id(clone), 1);
    EXPECT_EQ(tv::test::ErrorOf([&] { clone->GetRecordCount(); }), static_cast<HRESULT>(0x800A0E80u));
    clone = nullptr;
    // the session is free again, and a new open reads every row
    rs->Open(_variant_t(_bstr_t("SELECT ID FROM NUMS")), m_connection, adOpenStatic, adLockReadOnly, long(adCmdText) | adAsyncFetch);
    EXPECT_EQ(rs->GetRecordCount(), kRows);
}

TEST_P(AdoAsyncFetch, AFetchFailingPartWayIsReportedNeverAShortResult)
{
    const HRESULT failed = AdoHr::ErrorsInCommand;
    struct Case {
        const char* what;
        std::function<void(const _RecordsetPtr&)> act;
    };
    const Case cases[] = {
        {"count", [](const _RecordsetPtr& rs) { rs->GetRecordCount(); }},
        {"move last", [](const _RecordsetPtr& rs) { rs->MoveLast(); }},
        {"sort", [](const _RecordsetPtr& rs) { rs->PutSort(_bstr_t("ID DESC")); }},
        {"filter", [](const _RecordsetPtr& rs) { rs->PutFilter(_bstr_t("ID > 1990")); }},
        {"find", [](const _RecordsetPtr& rs) { rs->Find(_bstr_t("ID = 1999"), 0, adSearchForward); }},
        {"edit", [](const _RecordsetPtr& rs) { rs->GetFields()->GetItem(_variant_t(1L))->PutValue(_variant_t(QStringLiteral("x"))); }},
        {"a clone's count", [](const _RecordsetPtr& rs) { rs->Clone()->GetRecordCount(); }},
        {"read on", [](const _RecordsetPtr& rs) {
             // The failure must come out of the loop itself; ending at EOF after 1000 rows would
             // look like a complete result.
             long n = 0;
             for (; !rs->GetEOF(); rs->MoveNext())
                 ++n;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Row 1000 lies behind the gate, so the open succeeds and the failure strikes during the
        // operation.
        _RecordsetPtr rs = OpenGated(long(adCmdText) | adAsyncFetch, 1000);
        OpenGateSoon();
        EXPECT_EQ(tv::test::ErrorOf([&] { c.act(rs); }), failed);
        // the error stays: asked again, the count is refused rather than short
        EXPECT_EQ(tv::test::ErrorOf([&] { rs->GetRecordCount(); }), failed);
        EXPECT_EQ(tv::test::ErrorOf([&] { rs->Close(); }), S_OK);
        m_opener.join();
    }
    // the connection works on
    EXPECT_EQ(CountInTable(), kRows);
}

TEST_P(AdoAsyncFetch, NonBlockingStandsAtTheEndUntilRowsCome)
{
    _RecordsetPtr rs = OpenGated(long(adCmdText) | adAsyncFetchNonBlocking);
    long n = 0;
    // EOF here means no more rows for now, so the loop ends while the worker is still held. How
    // far it gets depends on timing, between 1 and 300 rows.
    for (; !rs->GetEOF(); rs->MoveNext())
        ++n;
    // the rows read before the gate; the rest are not waited for
    EXPECT_GT(n, 0);
    EXPECT_LE(n, kGateRow);
    EXPECT_EQ(rs->GetState(), adStateOpen | adStateFetching);
    m_gate->Open();
    EXPECT_EQ(rs->GetRecordCount(), kRows);  // the count waits for every row
    EXPECT_EQ(rs->GetEOF(), VARIANT_FALSE);  // the rows after the gate are there now
    // The cursor kept its place after the last row seen: if the loop counted 300, it now stands on
    // ID 301.
    EXPECT_EQ(Id(rs), n + 1);
}

TEST_P(AdoAsyncFetch, OpenOptionsKeepTheCommandType)
{
    _RecordsetPtr rs;
    rs.CreateInstance();
    // NUMS is a table name, not a statement, so the open works only if the command type is still
    // recognised with the fetch flag added to it.
    rs->Open(_variant_t(_bstr_t("NUMS")), m_connection, adOpenKeyset, adLockOptimistic, long(adCmdTable) | adAsyncFetch);
    EXPECT_EQ(rs->GetRecordCount(), kRows);
    rs->Requery(adAsyncFetch);
    EXPECT_EQ(rs->GetRecordCount(), kRows);
    EXPECT_EQ(tv::test::ErrorOf([&] { rs->PutCacheSize(0); }), AdoHr::InvalidArgument);
}

TV_INSTANTIATE_BACKENDS(AdoAsyncFetch);

} // namespace
