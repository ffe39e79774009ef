// Edits of the client cursor written back to each back-end: new, changed and deleted rows,
// conflicts with another connection, tables without a key, refused writes, batch mode.
#include "platform/ado/Ado.h"
#include "platform/ado/Adox.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/RecordsetWrite.h"
#include "platform/ado/tests/RecordsetTestSupport.h"
#include "tests/support/AdoTestDb.h"

#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>

namespace {

using tv::test::ErrorOf;
using tv::test::Text;

// Works with two connections: the recordset under test writes through m_conn, while m_other reads
// the table back, so a value seen there has really left the recordset. m_other also plays the
// second user who causes conflicts.
class AdoRecordsetEdit : public tv::test::AdoBackendTest {
protected:
    void SetUp() override
    {
        AdoBackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Each column serves a check: the identity and the default of 7 are filled in by the
        // database, NAME refuses NULL and more than 20 characters, and PRICE and AT need
        // conversion from text.
        Exec("CREATE TABLE ITEMS (ID int IDENTITY(1,1) PRIMARY KEY, NAME varchar(20) NOT NULL, QTY int DEFAULT 7, "
             "PRICE decimal(10,2), AT datetime)");
        Exec("INSERT INTO ITEMS (NAME, QTY, PRICE, AT) VALUES ('Ασπιρίνη', 10, 1.50, '2010-01-05 00:00:00')");
        // The two rows get the identities 1 and 2, which the tests use as literals.
        Exec("INSERT INTO ITEMS (NAME, QTY, PRICE, AT) VALUES ('Depon', 5, 2.25, NULL)");
        m_conn = Connection();
    }
    _RecordsetPtr OpenItems(LockTypeEnum lock)
    {
        _RecordsetPtr rs;
        rs.CreateInstance();
        // In ID order, so the first row is always 'Ασπιρίνη' and the second 'Depon', and MoveNext
        // from the first reaches ID 2.
        rs->Open(Text("SELECT ID, NAME, QTY, PRICE, AT FROM ITEMS ORDER BY ID"), m_conn, adOpenStatic, lock, adCmdText);
        return rs;
    }
    // The first column of a query on another connection, as text ("<null>" for NULL, "<none>"
    // without rows).
    QString Other(const char* sql)
    {
        // Opened at first use and kept for the rest of the test.
        if (!m_other)
            m_other = Connection();
        _RecordsetPtr rs = m_other->Execute(_bstr_t(sql), nullptr, adCmdText);
        if (rs->GetEOF())
            return QStringLiteral("<none>");
        const _variant_t v = rs->GetFields()->ItemAt(0)->GetValue();
        // NULL gets a text of its own, so that it cannot be mistaken for an empty string, which
        // comes back as an empty QString.
        if (v.IsNullOrEmpty())
            return QStringLiteral("<null>");
        _variant_t t;
        // Numbers become text as well, so a quantity of 10 is compared as "10".
        t.ChangeType(VT_BSTR, &v);
        return t.BstrText();
    }
    void OtherExec(const char* sql)
    {
        if (!m_other)
            m_other = Connection();
        m_other->Execute(_bstr_t(sql), nullptr, adCmdText);
    }
    static FieldPtr F(const _RecordsetPtr& rs, const char* name) { return rs->GetFields()->GetItem(Text(name)); }
    _ConnectionPtr m_conn;
    _ConnectionPtr m_other;
};

TEST_P(AdoRecordsetEdit, NewChangedAndDeletedRowsReachTheDatabase)
{
    _RecordsetPtr rs = OpenItems(adLockOptimistic);
    rs->AddNew();
    EXPECT_EQ(adEditAdd, rs->GetEditMode());
    EXPECT_EQ(adRecNew, rs->GetStatus());
    F(rs, "NAME")->PutValue(Text("Ζάντακ"));
    // Given as text and converted to the decimal type of the field.
    F(rs, "PRICE")->PutValue(Text("3.75"));
    rs->Update();
    EXPECT_EQ(adEditNone, rs->GetEditMode());
    EXPECT_EQ(adRecUnmodified, rs->GetStatus());
    // The table held identities 1 and 2, so the new row gets 3. Neither this value nor QTY was
    // assigned here: Update must fetch both from the database.
    EXPECT_EQ(3, static_cast<long>(F(rs, "ID")->GetValue()));   // the identity, read back
    EXPECT_EQ(7, static_cast<long>(F(rs, "QTY")->GetValue()));  // the column's default, read back
    EXPECT_EQ(QStringLiteral("Ζάντακ"), Other("SELECT NAME FROM ITEMS WHERE ID = 3"));
    EXPECT_EQ(3, rs->GetRecordCount());

    rs->MoveFirst();
    F(rs, "QTY")->PutValue(_variant_t(11L));
    EXPECT_EQ(adEditInProgress, rs->GetEditMode());
    // The value last read stays available beside the pending one until the row is written.
    EXPECT_EQ(10, static_cast<long>(F(rs, "QTY")->GetOriginalValue()));
    rs->MoveNext();  // moving off the row writes it
    EXPECT_EQ(QStringLiteral("11"), Other("SELECT QTY FROM ITEMS WHERE ID = 1"));

    rs->Delete();  // the second row
    // The deleted row remains current until the cursor moves, but its values can no longer be
    // read.
    EXPECT_EQ(adEditDelete, rs->GetEditMode());
    EXPECT_EQ(AdoHr::DeletedRow, ErrorOf([&] { F(rs, "NAME")->GetValue(); }));
    EXPECT_EQ(QStringLiteral("<none>"), Other("SELECT NAME FROM ITEMS WHERE ID = 2"));
    rs->MoveNext();  // the row after the deleted one
    EXPECT_EQ(3, static_cast<long>(F(rs, "ID")->GetValue()));
    // Two rows at the start, one added, one deleted.
    EXPECT_EQ(2, rs->GetRecordCount());
}

// Names beyond ASCII are one name in any case (final sigma too): the key, the identity and the
// fields of a Greek table are found by the spelling its CREATE TABLE gave them.
TEST_P(AdoRecordsetEdit, AGreekTableIsWrittenBackWhateverTheCaseOfItsNames)
{
    Exec("CREATE TABLE Λογαριασμός (Αριθμός int IDENTITY(1,1) PRIMARY KEY, Ποσός int NULL)");
    // The table name is in capitals with its accent kept, and the column ends in σ instead of ς;
    // both must still find the names created above.
    Exec("INSERT INTO ΛΟΓΑΡΙΑΣΜΌΣ (ποσόσ) VALUES (5)");
    // The key comes back in folded form, in lower case and with σ at the end, not in the spelling
    // of the CREATE TABLE.
    EXPECT_EQ(QStringList{QStringLiteral("αριθμόσ")}, tv::ado::PrimaryKeyColumns(*m_conn, QStringLiteral("λογαριασμόσ")));
    // The two calls differ only in the accent on Ό, and exactly one of them may find the column.
    EXPECT_TRUE(tv::ado::IsAutoIncrementColumn(*m_conn, QStringLiteral("ΛΟΓΑΡΙΑΣΜΟΣ"), QStringLiteral("ΑΡΙΘΜΟΣ")) !=
                tv::ado::IsAutoIncrementColumn(*m_conn, QStringLiteral("ΛΟΓΑΡΙΑΣΜΌΣ"), QStringLiteral("ΑΡΙΘΜΌΣ")));  // accents count
    EXPECT_TRUE(tv::ado::IsAutoIncrementColumn(*m_conn, QStringLiteral("λογαριασμός"), QStringLiteral("Αριθμός")));
    _RecordsetPtr rs;
    rs.CreateInstance();
    rs->Open(Text("SELECT * FROM λογαριασμόσ"), m_conn, adOpenStatic, adLockOptimistic, adCmdText);
    ASSERT_EQ(2, rs->GetFields()->GetCount());
    // Opened with SELECT * under yet another spelling, the fields still carry the names as
    // created.
    EXPECT_EQ(QStringLiteral("Αριθμός"), rs->GetFields()->ItemAt(0)->GetName().qt());
    EXPECT_EQ(QStringLiteral("Ποσός"), rs->GetFields()->ItemAt(1)->GetName().qt());
    F(rs, "ΠΟΣΌΣ")->PutValue(_variant_t(6L));
    rs->Update();
    rs->AddNew();
    F(rs, "ποσός")->PutValue(_variant_t(8L));
    rs->Update();
    // The second identity, read back although the table and its key column were found under other
    // spellings.
    EXPECT_EQ(2, static_cast<long>(F(rs, "Αριθμός")->GetValue()));
    rs->MoveFirst();
    rs->Delete();
    // The first row held 6 by then and the second 8, so a sum of 8 shows that the right row was
    // deleted; with both left it would be 14.
    EXPECT_EQ(QStringLiteral("8"), Other("SELECT SUM(Ποσός) FROM Λογαριασμός"));
    try {  // a missing table is named as the statement writes it, not as the back-end keeps names
        m_conn->Execute(_bstr_t("SELECT Ποσός FROM Ταμείο"), nullptr, adCmdText);
        ADD_FAILURE() << "a missing table was read";
    } catch (const _com_error& e) {
        EXPECT_EQ(AdoHr::NoTable, e.Error());
        // The message keeps the capital and the final ς of the statement.
        EXPECT_EQ(QStringLiteral("Invalid object name 'Ταμείο'."), e.Description().qt());
    }
}

TEST_P(AdoRecordsetEdit, AFailedUpdateKeepsThePendingChangesUntilMendedOrCancelled)
{
    _RecordsetPtr rs = OpenItems(adLockOptimistic);
    // NAME is declared NOT NULL, so the refusal comes from the database at Update, not from this
    // assignment.
    F(rs, "NAME")->PutValue(_variant_t::Null());
    F(rs, "QTY")->PutValue(_variant_t(12L));
    EXPECT_EQ(AdoHr::IntegrityViolation, ErrorOf([&] { rs->Update(); }));
    EXPECT_EQ(adEditInProgress, rs->GetEditMode());
    EXPECT_EQ(12, static_cast<long>(F(rs, "QTY")->GetValue()));
    // Moving off a changed row writes it first, so it meets the same refusal.
    EXPECT_EQ(AdoHr::IntegrityViolation, ErrorOf([&] { rs->MoveNext(); }));  // a move cannot leave it either
    // Only the bad value is replaced. The pending QTY of 12 is still there and goes out with the
    // same Update.
    F(rs, "NAME")->PutValue(Text("Ασπιρίνη C"));
    rs->Update();
    EXPECT_EQ(QStringLiteral("Ασπιρίνη C"), Other("SELECT NAME FROM ITEMS WHERE ID = 1"));
    EXPECT_EQ(QStringLiteral("12"), Other("SELECT QTY FROM ITEMS WHERE ID = 1"));

    F(rs, "QTY")->PutValue(_variant_t(99L));
    rs->CancelUpdate();
    // Back to the last value saved, 12, not to the 10 first read.
    EXPECT_EQ(12, static_cast<long>(F(rs, "QTY")->GetValue()));
    EXPECT_EQ(adEditNone, rs->GetEditMode());
    rs->AddNew();
    rs->CancelUpdate();  // the new row goes, the row before it is current again
    EXPECT_EQ(1, static_cast<long>(F(rs, "ID")->GetValue()));
    EXPECT_EQ(2, rs->GetRecordCount());
}

TEST_P(AdoRecordsetEdit, ARowChangedOrDeletedByAnotherUserIsAConflict)
{
    _RecordsetPtr rs = OpenItems(adLockOptimistic);
    // Happens after the recordset has read QTY as 10, so its copy of the row is now out of date.
    OtherExec("UPDATE ITEMS SET QTY = 50 WHERE ID = 1");
    F(rs, "QTY")->PutValue(_variant_t(11L));
    EXPECT_EQ(AdoHr::ConcurrencyViolation, ErrorOf([&] { rs->Update(); }));
    EXPECT_EQ(QStringLiteral("50"), Other("SELECT QTY FROM ITEMS WHERE ID = 1"));  // theirs is not overwritten
    EXPECT_EQ(11, static_cast<long>(F(rs, "QTY")->GetValue()));
    // Tested as a bit, since the status may carry other flags beside it.
    EXPECT_TRUE(rs->GetStatus() & adRecConcurrencyViolation);
    rs->CancelUpdate();
    F(rs, "NAME")->PutValue(Text("Άλλο"));  // another column: the key finds the row
    // Succeeds although the recordset still holds the old QTY of 10 while the table has 50: a
    // stale value in a column that is not being changed is no conflict.
    rs->Update();
    EXPECT_EQ(QStringLiteral("Άλλο"), Other("SELECT NAME FROM ITEMS WHERE ID = 1"));

    rs->MoveNext();
    OtherExec("DELETE FROM ITEMS WHERE ID = 2");
    // The row is gone from the table, so there is nothing to delete. Unlike after a successful
    // Delete, its values must remain readable.
    EXPECT_EQ(AdoHr::ConcurrencyViolation, ErrorOf([&] { rs->Delete(); }));
    EXPECT_EQ(QStringLiteral("Depon"), QString(F(rs, "NAME")->GetValue().BstrText()));  // the row stays
}

TEST_P(AdoRecordsetEdit, ATableWithoutKeyIsMatchedOnAllValuesAndNeverChangesTwoRows)
{
    Exec("CREATE TABLE LOG (TXT varchar(20), N int)");
    Exec("INSERT INTO LOG VALUES ('α', 1)");
    Exec("INSERT INTO LOG VALUES ('β', 2)");
    // An exact copy of the row before it: with no key, no condition on the values can tell the two
    // apart.
    Exec("INSERT INTO LOG VALUES ('β', 2)");
    _RecordsetPtr rs;
    rs.CreateInstance();
    rs->Open(Text("SELECT TXT, N FROM LOG ORDER BY N"), m_conn, adOpenStatic, adLockOptimistic, adCmdText);
    // The first row by N is 'α', and just one row in the table has its values, so this write goes
    // through.
    F(rs, "N")->PutValue(_variant_t(10L));
    rs->Update();
    EXPECT_EQ(QStringLiteral("10"), Other("SELECT N FROM LOG WHERE TXT = 'α'"));
    rs->MoveNext();
    F(rs, "N")->PutValue(_variant_t(20L));
    // Both 'β' rows match the old values ('β', 2). The write is refused and neither of them gets
    // the 20.
    EXPECT_EQ(E_FAIL, ErrorOf([&] { rs->Update(); }));
    EXPECT_EQ(QStringLiteral("0"), Other("SELECT COUNT(*) FROM LOG WHERE N = 20"));
    // Drops the pending 20, so that the Delete below is judged on the values as stored.
    rs->CancelUpdate();
    EXPECT_EQ(E_FAIL, ErrorOf([&] { rs->Delete(); }));  // also refused: it would delete both
    EXPECT_EQ(QStringLiteral("2"), Other("SELECT COUNT(*) FROM LOG WHERE N = 2"));
}

TEST_P(AdoRecordsetEdit, AKeylessRowIsFoundByValuesOfEveryKind)
{
    Exec("CREATE TABLE KINDS (T varchar(40), C char(5), I smallint, B bit, R real, F float, D decimal(12,4), M money, DT datetime, "
         "BIN varbinary(10), TX text)");
    // Values that are easy to lose on the way out and back: a text shorter than its char(5), 0.1
    // in a single-precision column, a time with milliseconds, and a NULL, which an ordinary SQL
    // equality does not match.
    Exec("INSERT INTO KINDS VALUES ('Ελληνικά', 'αβ', -12, 1, 0.1, 1234.5678901234, 12345678.1234, 19.99, '2009-05-17 13:45:12.347', NULL, "
         "'κείμενο')");
    _RecordsetPtr rs;
    rs.CreateInstance();
    rs->Open(Text("SELECT * FROM KINDS"), m_conn, adOpenStatic, adLockOptimistic, adCmdText);
    // The row is looked up by the values read. One that came back altered would match no row, and
    // the Update would fail.
    F(rs, "T")->PutValue(Text("άλλο"));
    EXPECT_EQ(S_OK, ErrorOf([&] { rs->Update(); }));
    EXPECT_EQ(QStringLiteral("άλλο"), Other("SELECT T FROM KINDS"));
    // Looks the row up again, now with the new T among its values.
    rs->Delete();
    EXPECT_EQ(QStringLiteral("0"), Other("SELECT COUNT(*) FROM KINDS"));
}

TEST_P(AdoRecordsetEdit, AssignmentsAreCheckedAgainstTheFieldAndTheLock)
{
    // A read-only recordset refuses at the assignment itself, before any Update.
    _RecordsetPtr ro = OpenItems(adLockReadOnly);
    EXPECT_EQ(AdoHr::FeatureNotAvailable, ErrorOf([&] { F(ro, "QTY")->PutValue(_variant_t(1L)); }));
    EXPECT_EQ(AdoHr::FeatureNotAvailable, ErrorOf([&] { ro->AddNew(); }));
    EXPECT_EQ(AdoHr::FeatureNotAvailable, ErrorOf([&] { ro->Delete(); }));

    _RecordsetPtr rs = OpenItems(adLockOptimistic);
    struct Case {
        const char* field;
        _variant_t value;
        HRESULT error;
        VARTYPE stored;
    };
    // The order matters: all cases act on the same row with no Update between them, so each field
    // goes on from what the case before left. The accepted text for NAME is exactly 20 characters
    // long and the refused one has 22.
    const Case cases[] = {
        {"QTY", Text("42"), S_OK, VT_I4},
        {"QTY", Text("σαράντα"), AdoHr::ErrorsOccurred, VT_I4},
        {"PRICE", Text("12.50"), S_OK, VT_DECIMAL},
        {"PRICE", _variant_t(3.5), S_OK, VT_DECIMAL},
        {"AT", Text("2011-07-08 10:11:12"), S_OK, VT_DATE},
        {"AT", Text("not a date"), AdoHr::ErrorsOccurred, VT_DATE},
        {"NAME", Text("είκοσι χαρακτήρες..."), S_OK, VT_BSTR},
        {"NAME", Text("είκοσι ένας χαρακτήρες"), AdoHr::ErrorsOccurred, VT_BSTR},
        {"NAME", _variant_t(15L), S_OK, VT_BSTR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + (c.value.vt == VT_BSTR ? c.value.BstrText().toStdString() : std::string("number")));
        EXPECT_EQ(c.error, ErrorOf([&] { F(rs, c.field)->PutValue(c.value); }));
        // Checked after refusals too: the field must still hold a value of its own type, as QTY
        // does with the 42 from the case before.
        EXPECT_EQ(c.stored, F(rs, c.field)->GetValue().vt);
    }
    // a failed assignment keeps the row from being saved without the value
    EXPECT_EQ(AdoHr::ErrorsOccurred, ErrorOf([&] { rs->Update(); }));
    // At this point QTY and AT still carry a failed assignment, while NAME was mended by the later
    // 15. Mending QTY alone is not enough; the Update passes once AT has a good value too.
    F(rs, "QTY")->PutValue(_variant_t(42L));
    EXPECT_EQ(AdoHr::ErrorsOccurred, ErrorOf([&] { rs->Update(); }));
    F(rs, "AT")->PutValue(Text("2011-07-08"));
    rs->Update();
    EXPECT_EQ(QStringLiteral("15"), Other("SELECT NAME FROM ITEMS WHERE ID = 1"));
    // Only the start is compared, as the back-ends may write the decimal as 3.5 or 3.50.
    EXPECT_TRUE(Other("SELECT PRICE FROM ITEMS WHERE ID = 1").startsWith(QStringLiteral("3.5")));
}

TEST_P(AdoRecordsetEdit, BatchModeWritesOnlyOnUpdateBatchAndCancelBatchRestores)
{
    _RecordsetPtr rs = OpenItems(adLockBatchOptimistic);
    F(rs, "QTY")->PutValue(_variant_t(11L));
    // In batch mode this ends the edit of the row but leaves the change in the recordset, which
    // the status shows as modified.
    rs->Update();
    EXPECT_EQ(adRecModified, rs->GetStatus());
    rs->MoveNext();
    rs->Delete();
    rs->AddNew();
    F(rs, "NAME")->PutValue(Text("Νέο"));
    rs->Update();
    EXPECT_EQ(QStringLiteral("10"), Other("SELECT QTY FROM ITEMS WHERE ID = 1"));  // nothing written yet
    EXPECT_EQ(QStringLiteral("2"), Other("SELECT COUNT(*) FROM ITEMS"));
    // Two rows, less the deleted one, plus the new one.
    EXPECT_EQ(2, rs->GetRecordCount());

    rs->CancelBatch();
    // The same number as before the cancel but made up of other rows: now the two original ones.
    EXPECT_EQ(2, rs->GetRecordCount());  // the deleted row is back, the new one gone
    rs->MoveFirst();
    EXPECT_EQ(10, static_cast<long>(F(rs, "QTY")->GetValue()));

    F(rs, "QTY")->PutValue(_variant_t(11L));
    // Moving off the row is enough to keep its change for the batch.
    rs->MoveNext();
    F(rs, "QTY")->PutValue(_variant_t(6L));
    rs->Update();
    // Row 2 was read with QTY 5 and has a pending 6, so its write will meet a value it does not
    // expect.
    OtherExec("UPDATE ITEMS SET QTY = 60 WHERE ID = 2");
    rs->AddNew();
    F(rs, "NAME")->PutValue(Text("Νέο"));
    // The added row has had no Update of its own and is still written by the batch. The conflict
    // on row 2 is reported, but it stops neither row 1 nor the new row.
    EXPECT_EQ(AdoHr::ConcurrencyViolation, ErrorOf([&] { rs->UpdateBatch(); }));
    EXPECT_EQ(QStringLiteral("11"), Other("SELECT QTY FROM ITEMS WHERE ID = 1"));  // the other rows are written
    EXPECT_EQ(QStringLiteral("1"), Other("SELECT COUNT(*) FROM ITEMS WHERE NAME = 'Νέο'"));
    EXPECT_EQ(QStringLiteral("60"), Other("SELECT QTY FROM ITEMS WHERE ID = 2"));
    rs->MoveFirst();
    rs->MoveNext();
    // The row that failed stays modified and is marked with the conflict, and it keeps the user's
    // 6, so nothing entered is lost.
    EXPECT_EQ(adRecModified | adRecConcurrencyViolation, rs->GetStatus());
    EXPECT_EQ(6, static_cast<long>(F(rs, "QTY")->GetValue()));
}

// A row of a join is written to the table whose key the fields carry; a value set in another
// table's column would be lost and is refused. A row whose texts are all empty is added.
TEST_P(AdoRecordsetEdit, RowsOfAJoinGoToTheTableOfTheirKey)
{
    Exec("CREATE TABLE H (RN int NOT NULL PRIMARY KEY, DESCR varchar(20))");
    // The key has two columns, and a row is identified only by both together.
    Exec("CREATE TABLE L (RN int NOT NULL, AA int NOT NULL, VAL varchar(20), CONSTRAINT PK_L PRIMARY KEY (RN, AA))");
    Exec("INSERT INTO H VALUES (1, 'Κεφαλή')");
    Exec("INSERT INTO L VALUES (1, 1, 'α')");
    _RecordsetPtr rs;
    rs.CreateInstance();
    // Both key columns of L are selected, but H.RN is not, so L is the table whose rows can be
    // identified.
    rs->Open(Text("SELECT H.DESCR, L.RN, L.AA, L.VAL FROM L JOIN H ON H.RN = L.RN ORDER BY L.AA"), m_conn, adOpenStatic, adLockOptimistic, adCmdText);
    ASSERT_EQ(1, rs->GetRecordCount());
    F(rs, "VAL")->PutValue(Text("γ"));
    EXPECT_EQ(S_OK, ErrorOf([&] { rs->Update(); }));
    EXPECT_EQ(QStringLiteral("γ"), Other("SELECT VAL FROM L WHERE RN = 1 AND AA = 1"));
    EXPECT_EQ(QStringLiteral("Κεφαλή"), Other("SELECT DESCR FROM H WHERE RN = 1"));

    // DESCR is left unset in the new row, so there is nothing in it that would belong to H.
    rs->AddNew();
    F(rs, "RN")->PutValue(_variant_t(1L));
    F(rs, "AA")->PutValue(_variant_t(2L));
    F(rs, "VAL")->PutValue(Text(""));
    EXPECT_EQ(S_OK, ErrorOf([&] { rs->Update(); }));
    EXPECT_EQ(QString(), Other("SELECT VAL FROM L WHERE RN = 1 AND AA = 2"));

    F(rs, "DESCR")->PutValue(Text("άλλη"));
    // DESCR comes from H while the row is written to L. The refusal keeps the value from vanishing
    // unnoticed.
    EXPECT_EQ(E_FAIL, ErrorOf([&] { rs->Update(); }));
    rs->CancelUpdate();
    EXPECT_EQ(QStringLiteral("Κεφαλή"), Other("SELECT DESCR FROM H WHERE RN = 1"));
}

// An added row whose texts are all empty (nothing yet in the store's text arena) is written.
TEST_P(AdoRecordsetEdit, ARowOfEmptyTextsIsAdded)
{
    Exec("CREATE TABLE E (A varchar(5) NOT NULL, B varchar(5) NOT NULL)");
    _RecordsetPtr rs;
    rs.CreateInstance();
    rs->Open(Text("SELECT A, B FROM E"), m_conn, adOpenStatic, adLockOptimistic, adCmdText);
    rs->AddNew();
    F(rs, "A")->PutValue(Text(""));
    F(rs, "B")->PutValue(Text(""));
    // A second time on purpose: here an empty text replaces an empty text.
    F(rs, "A")->PutValue(Text(""));
    EXPECT_EQ(S_OK, ErrorOf([&] { rs->Update(); }));
    EXPECT_EQ(QStringLiteral("1"), Other("SELECT COUNT(*) FROM E WHERE A = '' AND B = ''"));
}

TEST_P(AdoRecordsetEdit, AConnectionServesAnotherThreadOneAtATime)
{
    // opened on this thread, used on a worker (a report), then here again
    QString failure;
    std::thread worker([&] {
        // An exception that leaves a thread's function ends the whole program, so the error is
        // carried out as text and checked after the join.
        try {
            m_conn->Execute(_bstr_t("UPDATE ITEMS SET QTY = 20 WHERE ID = 1"), nullptr, adExecuteNoRecords);
            _RecordsetPtr rs = OpenItems(adLockOptimistic);
            F(rs, "NAME")->PutValue(Text("Ασπιρίνη C"));
            rs->Update();
            rs->Close();
        } catch (const _com_error& e) {
            failure = e.Description().qt();
        }
    });
    // The join both hands over `failure` and makes sure the worker has finished with the
    // connection before this thread uses it again.
    worker.join();
    ASSERT_EQ(QString(), failure);
    EXPECT_EQ(QStringLiteral("20"), Other("SELECT QTY FROM ITEMS WHERE ID = 1"));
    EXPECT_EQ(QStringLiteral("Ασπιρίνη C"), Other("SELECT NAME FROM ITEMS WHERE ID = 1"));
    // Back on the opening thread, the connection must serve a plain statement as well as an edit
    // through a recordset.
    m_conn->Execute(_bstr_t("UPDATE ITEMS SET QTY = 21 WHERE ID = 1"), nullptr, adExecuteNoRecords);
    _RecordsetPtr rs = OpenItems(adLockOptimistic);
    EXPECT_EQ(21, static_cast<long>(F(rs, "QTY")->GetValue()));
    F(rs, "QTY")->PutValue(_variant_t(22L));
    rs->Update();
    EXPECT_EQ(QStringLiteral("22"), Other("SELECT QTY FROM ITEMS WHERE ID = 1"));
}

TEST_P(AdoRecordsetEdit, ARowOpenedThroughACommandWithParametersIsWritten)
{
    Exec("CREATE TABLE CODES (CODE varchar(10) NOT NULL PRIMARY KEY, QTY int NULL)");
    Exec("INSERT INTO CODES VALUES ('A1', 1)");
    // Each statement is opened with three cursor types in two locations, 24 times in all. The last
    // one looks for 'a1' while the table holds 'A1', so the row must be found, and written back,
    // whatever the case of the parameter.
    const struct {
        const char* sql;
        DataTypeEnum type;
        _variant_t key;
        const char* check;
    } cases[] = {
        {"SELECT ID, NAME, QTY FROM ITEMS WHERE ID = ?", adInteger, _variant_t(2L), "SELECT QTY FROM ITEMS WHERE ID = 2"},
        {"SELECT * FROM ITEMS WHERE ID = ?", adVariant, _variant_t(2L), "SELECT QTY FROM ITEMS WHERE ID = 2"},
        {"SELECT * FROM CODES WHERE CODE = ?", adVarChar, _variant_t("A1"), "SELECT QTY FROM CODES WHERE CODE = 'A1'"},
        {"SELECT * FROM CODES WHERE CODE = ?", adVariant, _variant_t("a1"), "SELECT QTY FROM CODES WHERE CODE = 'A1'"},
    };
    // Raised before each write, so the values run from 31 and none repeats; a lost write cannot be
    // hidden by the value of an earlier round.
    long qty = 30;
    for (const auto& k : cases) {
        for (const CursorTypeEnum cursor : {adOpenKeyset, adOpenStatic, adOpenDynamic}) {
            SCOPED_TRACE(QStringLiteral("%1 cursor %2").arg(QString::fromUtf8(k.sql)).arg(cursor).toStdString());
            _CommandPtr cmd;
            cmd.CreateInstance();
            cmd->PutRefActiveConnection(m_conn);
            cmd->PutCommandText(_bstr_t(k.sql));
            cmd->PutCommandType(adCmdText);
            // A size is given for the varchar parameter alone, matching CODE varchar(10); the
            // others pass 0.
            cmd->GetParameters()->Append(cmd->CreateParameter(_bstr_t(""), k.type, adParamInput, k.type == adVarChar ? 10 : 0, k.key));
            // The two locations also differ in how the value arrives: the client cursor opens the
            // command with its parameter, the server cursor the bare text with a list of values.
            for (const CursorLocationEnum location : {adUseClient, adUseServer}) {
                _RecordsetPtr rs;
                rs.CreateInstance();
                rs->PutCursorLocation(location);
                if (location == adUseClient)
                    rs->Open(cmd, cursor, adLockOptimistic);
                else  // the values given with the text
                    rs->Open(_variant_t(_bstr_t(k.sql)), m_conn, cursor, adLockOptimistic, adCmdText, {k.key});
                // Fatal, because assigning to a field needs a current row.
                ASSERT_FALSE(rs->GetEOF());
                F(rs, "QTY")->PutValue(_variant_t(++qty));
                rs->Update();
                EXPECT_EQ(QString::number(qty), Other(k.check));
                rs->Close();
            }
        }
    }
}

TEST_P(AdoRecordsetEdit, AValueSetInAComputedColumnIsRefusedNotLost)
{
    _CommandPtr cmd;
    cmd.CreateInstance();
    cmd->PutRefActiveConnection(m_conn);
    // TOTAL is an expression and has no column in ITEMS that could take a value, while ID and NAME
    // come straight from the table.
    cmd->PutCommandText(_bstr_t("SELECT ID, NAME, QTY + 0 AS TOTAL FROM ITEMS WHERE ID = ?"));
    cmd->GetParameters()->Append(cmd->CreateParameter(_bstr_t(""), adInteger, adParamInput, 0, _variant_t(2L)));
    _RecordsetPtr rs;
    rs.CreateInstance();
    rs->Open(cmd, adOpenKeyset, adLockOptimistic);
    F(rs, "TOTAL")->PutValue(_variant_t(77L));
    EXPECT_EQ(E_FAIL, ErrorOf([&] { rs->Update(); }));
    EXPECT_EQ(adEditInProgress, rs->GetEditMode());  // the edit is kept
    EXPECT_EQ(QStringLiteral("5"), Other("SELECT QTY FROM ITEMS WHERE ID = 2"));
    // Without this the refused TOTAL would still be pending, and the Update of NAME below would be
    // refused with it.
    rs->CancelUpdate();
    F(rs, "NAME")->PutValue(Text("Depon Extra"));  // a column of the table is written
    rs->Update();
    EXPECT_EQ(QStringLiteral("Depon Extra"), Other("SELECT NAME FROM ITEMS WHERE ID = 2"));
}

// Needs no database: it calls the conversion directly with a column described by name and type, so
// it is a plain TEST outside the fixture.
TEST(AdoFieldValues, AWholeNumberIsWrittenWithinItsFieldsTypeOrRefusedByName)
{
    // The cases sit on both sides of the limits. "2:-128" means that a signed tiny integer is kept
    // as a 16-bit variant, and an unsigned int goes into a 64-bit one (20) because 4294967295 does
    // not fit 32 signed bits. An unsigned bigint is limited to the signed 64-bit maximum, and 2.5
    // becomes 2.
    struct Case {
        DataTypeEnum type;
        _variant_t value;
        const char* outcome;   // "vt:value" stored, or the range of the refusal
    } cases[] = {
        {adTinyInt, _variant_t(-128L), "2:-128"},
        {adTinyInt, _variant_t(128L), "-128 to 127"},
        {adUnsignedTinyInt, Text("255"), "17:255"},
        {adUnsignedTinyInt, _variant_t(300L), "0 to 255"},
        {adUnsignedTinyInt, _variant_t(-1L), "0 to 255"},
        {adSmallInt, Text("-32768"), "2:-32768"},
        {adSmallInt, _variant_t(99999L), "-32768 to 32767"},
        {adUnsignedSmallInt, _variant_t(65535L), "3:65535"},
        {adUnsignedSmallInt, _variant_t(70000L), "0 to 65535"},
        {adInteger, _variant_t(2.5), "3:2"},
        {adInteger, _variant_t(5000000000LL), "-2147483648 to 2147483647"},
        {adInteger, _variant_t(1e30), "-2147483648 to 2147483647"},
        {adUnsignedInt, _variant_t(4294967295LL), "20:4294967295"},
        {adUnsignedInt, _variant_t(-1L), "0 to 4294967295"},
        {adBigInt, Text("5000000000"), "20:5000000000"},
        {adUnsignedBigInt, _variant_t(-1L), "0 to 9223372036854775807"},
    };
    auto text = [](const _variant_t& v) { return static_cast<_bstr_t>(v).qt(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + text(c.value).toStdString());
        tv::ado::ColumnInfo column;
        column.name = QStringLiteral("QTY");
        column.type = c.type;
        QString got;
        try {
            const _variant_t v = tv::ado::ValueForColumn(c.value, column);
            // Type and value are joined in the form used by the table of cases, so one comparison
            // covers both.
            got = QString::number(v.vt) + u':' + text(v);
        } catch (const _com_error& e) {
            EXPECT_EQ(AdoHr::ErrorsOccurred, e.Error());
            got = e.Description().qt();
        }
        // The word " to " tells a range from a "vt:value" pair. For a range, the whole message is
        // built from the value, the field name and the range, so a refusal that names the wrong
        // value fails too.
        const QString expected = QByteArray(c.outcome).contains(" to ")
                                     ? QStringLiteral("Multiple-step operation generated errors. The value %1 of field 'QTY' is out of the range of its type (%2).")
                                           .arg(text(c.value), QString::fromUtf8(c.outcome))
                                     : QString::fromUtf8(c.outcome);
        EXPECT_EQ(expected.toStdString(), got.toStdString());
    }
}

TEST_P(AdoRecordsetEdit, AWholeNumberBeyondItsDeclaredTypeIsReadWholeAndNotWrittenBack)
{
    Exec("CREATE TABLE RANGES (ID int NOT NULL PRIMARY KEY, T tinyint NULL, S smallint NULL)");
    Exec("INSERT INTO RANGES (ID, T, S) VALUES (1, 1, 1)");
    // Values beyond the declared types, put there by another program: the server keeps a
    // tinyint as a smallint, SQLite keeps any integer in any column.
    if (IsPostgres()) {
        // past the layer, which refuses them
        const tv::ado::ConnectionString cs(ConnectionString());
        {
            // A named Qt connection separate from the others. The handle lives in an inner block
            // because removeDatabase expects that no QSqlDatabase object still refers to the
            // connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("other-program"));
            db.setHostName(cs.DataSource());
            db.setPort(cs.Value(QStringLiteral("Port")).toInt());
            db.setDatabaseName(cs.Catalog());
            db.setUserName(cs.User());
            db.setPassword(cs.Password());
            ASSERT_TRUE(db.open());
            // The query is a temporary and is gone at the end of this statement, before the
            // connection is closed.
            EXPECT_TRUE(QSqlQuery(db).exec(QStringLiteral("UPDATE dbo.RANGES SET T = 300, S = -32768")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other-program"));
    } else {
        const tv::ado::ConnectionString cs(ConnectionString());
        sqlite3* db = nullptr;
        // The file is the catalog name with ".sqlite" in the folder of the connection string,
        // passed as UTF-8, which is what sqlite3_open takes.
        ASSERT_EQ(SQLITE_OK, sqlite3_open((cs.SqliteFolder() + u'/' + cs.Catalog() + QStringLiteral(".sqlite")).toUtf8().constData(), &db));
        EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, "UPDATE RANGES SET T = 300, S = 99999", nullptr, nullptr, nullptr));
        sqlite3_close(db);
    }
    // The PostgreSQL branch stores the lowest smallint, which is within range; the SQLite branch
    // stores 99999, which is not.
    const QString wideS = IsPostgres() ? QStringLiteral("-32768") : QStringLiteral("99999");
    _RecordsetPtr rs;
    rs.CreateInstance();
    rs->Open(Text("SELECT ID, T, S FROM RANGES"), m_conn, adOpenStatic, adLockOptimistic, adCmdText);
    // Read in full: cut down to one byte, 300 would have shown as 44.
    EXPECT_EQ(QStringLiteral("300"), ValueText(F(rs, "T")->GetValue()));
    EXPECT_EQ(wideS, ValueText(F(rs, "S")->GetValue()));
    // The field still reports its declared type in spite of the value it holds, and that type
    // decides what may be assigned.
    EXPECT_EQ(adUnsignedTinyInt, F(rs, "T")->GetType());
    // the value read cannot go back through the field's type: refused by name, nothing written
    try {
        F(rs, "T")->PutValue(F(rs, "T")->GetValue());
        ADD_FAILURE() << "no refusal";
    } catch (const _com_error& e) {
        EXPECT_EQ(AdoHr::ErrorsOccurred, e.Error());
        EXPECT_EQ("Multiple-step operation generated errors. The value 300 of field 'T' is out of the range of its type (0 to 255).",
                  e.Description().qt().toStdString());
    }
    // Clears the failed assignment, which would otherwise make the Update below fail.
    rs->CancelUpdate();
    F(rs, "T")->PutValue(_variant_t(255L));
    rs->Update();
    EXPECT_EQ(QStringLiteral("255"), Other("SELECT T FROM RANGES"));
    // S was not assigned, so it is neither checked nor rewritten, even where its value lies
    // outside the declared type.
    EXPECT_EQ(wideS, Other("SELECT S FROM RANGES"));
}

TEST_P(AdoRecordsetEdit, TheRefusalOfAWholeNumberNamesTheValueAndTheColumn)
{
    Exec("CREATE TABLE RANGES (ID int NOT NULL PRIMARY KEY, S smallint NULL, I int NULL, B bigint NULL)");
    Exec("INSERT INTO RANGES (ID, S, I, B) VALUES (1, 1, 1, 1)");
    // Between them the cases put the value in the text or in a parameter, in an INSERT or an
    // UPDATE. In the second, B takes 5000000000 without trouble as a bigint, so the message must
    // name I.
    struct Case {
        const char* sql;
        _variant_t param;   // bound to the statement's marker when given
        const char* message;
    } cases[] = {
        {"INSERT INTO RANGES (ID, S, I) VALUES (2, 99999, 5)", _variant_t(),
         "Arithmetic overflow error for data type smallint, value = 99999. The value 99999 of column 'S' does not fit its type (-32768 to 32767)."},
        {"UPDATE RANGES SET B = 5000000000, I = 5000000000 WHERE ID = 1", _variant_t(),
         "Arithmetic overflow error converting expression to data type int. The value 5000000000 of column 'I' does not fit its type (-2147483648 to 2147483647)."},
        {"UPDATE [dbo].[RANGES] SET [S] = ? WHERE ID = 1", _variant_t(-40000L),
         "Arithmetic overflow error for data type smallint, value = -40000. The value -40000 of column 'S' does not fit its type (-32768 to 32767)."},
        {"INSERT INTO RANGES (ID, I) VALUES (3, ?)", _variant_t(5000000000LL),
         "Arithmetic overflow error converting expression to data type int. The value 5000000000 of column 'I' does not fit its type (-2147483648 to 2147483647)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        _CommandPtr cmd;
        cmd.CreateInstance();
        cmd->PutRefActiveConnection(m_conn);
        cmd->PutCommandText(_bstr_t(c.sql));
        // An empty variant means that the value stands in the statement itself. A given one is
        // bound as a bigint, so that 5000000000 fits the parameter and it is the column that
        // refuses it.
        if (c.param.vt != VT_EMPTY)
            cmd->GetParameters()->Append(cmd->CreateParameter(_bstr_t(""), adBigInt, adParamInput, 0, c.param));
        try {
            cmd->Execute(nullptr, nullptr, adCmdText);
            ADD_FAILURE() << "no refusal";
        } catch (const _com_error& e) {
            EXPECT_EQ(std::string(c.message), e.Description().qt().toStdString());
        }
    }
    EXPECT_EQ(QStringLiteral("1"), Other("SELECT COUNT(*) FROM RANGES"));
    EXPECT_EQ(QStringLiteral("1"), Other("SELECT S + I + B - 2 FROM RANGES"));
}

// The TEST_P bodies above run only through an instantiation like this one; the plain TEST of the
// field values does not depend on it.
TV_INSTANTIATE_BACKENDS(AdoRecordsetEdit);

} // namespace
