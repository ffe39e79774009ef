// Hostile and outsized statements on both back-ends, as an application sends them: each is
// refused with a clear error or answered as written, quickly, nothing else runs (the table K
// keeps its rows), and the connection goes on. The statements that a text file cannot hold (a
// NUL, thousands of levels, a literal of a megabyte) are made here; the rest stand in the
// statement tables (safety-*.steps).
#include "platform/ado/Ado.h"
#include "tests/support/AdoTestDb.h"

#include <QtCore/QElapsedTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

class AdoSafety : public tv::test::AdoBackendTest {
protected:
    // The first field of the first row `sql` gives, as text; the error's description when it
    // raises one, prefixed "error: ".
    static QString Answer(_ConnectionPtr c, const QString& sql)
    {
        try {
            _RecordsetPtr rs = OpenQuery(c, sql, adOpenStatic, adLockReadOnly);
            return rs->GetEOF() ? QStringLiteral("<no rows>") : ValueText(rs->GetFields()->ItemAt(0)->GetValue());
        } catch (const _com_error& e) {
            return QStringLiteral("error: ") + e.Description().qt();
        }
    }
};

QString Repeated(const char* text, int times) { return QString::fromLatin1(text).repeated(times); }

TEST_P(AdoSafety, HostileStatementsAreRefusedOrAnsweredAndRunNothingElse)
{
    _ConnectionPtr c = Connection();
    c->Execute(_bstr_t("CREATE TABLE K (ID int)"), nullptr, adExecuteNoRecords);
    c->Execute(_bstr_t("INSERT INTO K VALUES (1)"), nullptr, adExecuteNoRecords);
    c->Execute(_bstr_t("INSERT INTO K VALUES (2)"), nullptr, adExecuteNoRecords);
    const QString megabyte = QString(1 << 20, u'κ');
    const QString nestedTooDeeply = QStringLiteral("error: Some part of your SQL statement is nested too deeply.");
    const QString nul = QStringLiteral("error: Incorrect syntax near NUL");
    struct Case {
        QString sql;
        QString answer;  // the whole answer, or the start of the error
    };
    const Case cases[] = {
        {QStringLiteral("SELECT 1") + QChar(u'\0'), nul},
        {QStringLiteral("SELECT 1") + QChar(u'\0') + QStringLiteral("; DELETE FROM K"), nul},
        {QStringLiteral("SELECT N'a") + QChar(u'\0') + QStringLiteral("b'"), nul},
        // SQL Server: "Msg 191", deeper than its parser goes
        {QStringLiteral("SELECT ") + Repeated("(", 8000) + QStringLiteral("1") + Repeated(")", 8000), nestedTooDeeply},
        {QStringLiteral("SELECT ") + Repeated("ISNULL(", 8000) + QStringLiteral("1") + Repeated(", 0)", 8000), nestedTooDeeply},
        {QStringLiteral("SELECT ") + Repeated("- ", 8000) + QStringLiteral("1"), nestedTooDeeply},
        {QStringLiteral("SELECT 1") + Repeated(" + 1", 100000), nestedTooDeeply},
        {QStringLiteral("SELECT 1") + Repeated(" + 1.5", 30), QStringLiteral("46.0")},
        // SQL Server: "Msg 125", CASE nests ten levels deep at most
        {QStringLiteral("SELECT ") + Repeated("CASE WHEN 1 = 1 THEN ", 500) + QStringLiteral("1") + Repeated(" END", 500),
         QStringLiteral("error: Case expressions may only be nested to level 10.")},
        {QStringLiteral("SELECT ") + Repeated("CASE WHEN 1 = 1 THEN ", 10) + QStringLiteral("2.5 * 2") + Repeated(" END", 10), QStringLiteral("5.0")},
        {QStringLiteral("SELECT LEN(N'") + megabyte + QStringLiteral("')"), QString::number(megabyte.size())},
        {QStringLiteral("SELECT N'") + megabyte + QStringLiteral("' + N'; DELETE FROM K; --'"), megabyte + QStringLiteral("; DELETE FROM K; --")},
        {QStringLiteral("SELECT N'") + megabyte, QStringLiteral("error: Unclosed quotation mark after the character string '") + megabyte + u'\''},
        // long but flat: read, typed and written in time that grows with the statement
        {QStringLiteral("SELECT ") + Repeated("1.5 * 2 + ?, ", 5000) + QStringLiteral("1"), QStringLiteral("error: ")},
        {QStringLiteral("SELECT 7 WHERE 3.0 IN (") + Repeated("1.5 * 2, ", 20000) + QStringLiteral("1)"), QStringLiteral("7")},
        {QStringLiteral("SELECT COUNT(*) FROM K WHERE ID IN (") + Repeated("1, ", 50000) + QStringLiteral("2)"), QStringLiteral("2")},
        // a marker with no value bound to it runs nothing, in no statement of the batch (an
        // engine would take it as NULL); a '?' inside a literal or a comment is no marker
        {QStringLiteral("SELECT ?"), QStringLiteral("error: No value given for one or more required parameters.")},
        {QStringLiteral("DELETE FROM K; SELECT COUNT(*) FROM K WHERE ID <> ?"), QStringLiteral("error: No value given for one or more required parameters.")},
        {QStringLiteral("SELECT N'?' -- ?"), QStringLiteral("?")},
        // a line comment ends at the end of its line on every reader
        {QStringLiteral("SELECT 3 -- a comment\r; DELETE FROM K"), QStringLiteral("3")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sql.left(80).toStdString());
        QElapsedTimer clock;
        clock.start();
        const QString answer = Answer(c, k.sql);
        EXPECT_LT(clock.elapsed(), 30000);  // sanitizers and a busy machine included
        if (k.answer.startsWith(QLatin1String("error: ")))
            EXPECT_TRUE(answer.startsWith(k.answer)) << answer.left(300).toStdString();
        else
            EXPECT_EQ(k.answer.left(300).toStdString(), answer.left(300).toStdString());
        EXPECT_EQ(QStringLiteral("2"), Answer(c, QStringLiteral("SELECT COUNT(*) FROM K")));
    }
    // SQL Server reads a string alias here (E '\'); whatever a back-end makes of it, the text
    // after the first literal is never a statement of its own
    Answer(c, QStringLiteral("SELECT E'\\', N'; DELETE FROM K; --' FROM (SELECT 1 AS E) AS T"));
    EXPECT_EQ(QStringLiteral("2"), Answer(c, QStringLiteral("SELECT COUNT(*) FROM K")));
}

TV_INSTANTIATE_BACKENDS(AdoSafety);

} // namespace
