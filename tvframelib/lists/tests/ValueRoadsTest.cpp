// Every road a value takes from the database to what the user sees, on both back-ends: one
// fixture table read through each query road (plain column, view, view over view, derived
// table, common table expression, UNION ALL under a whole first branch, scalar subquery,
// CASE/IIF/COALESCE/ISNULL/NULLIF, SUM/AVG/MIN/MAX, CAST/CONVERT, bound parameters of each ADO
// type) into each place that shows it: the Field's description and value, the text the print-out
// and the exports read (CGenData::GetStrField), and the database-bound list's cell.
//
// The answers are SQL Server's, written from its documentation, not from this code:
//  - types and ADO's description of them: data-type-precedence-transact-sql, precision-scale-
//    and-length-transact-sql (decimal results of CASE/UNION: s = max(s1, s2),
//    p = s + max(p1 - s1, p2 - s2); an int takes part as decimal(10,0)), sum-transact-sql and
//    avg-transact-sql "Return types" (decimal(38, s) and decimal(38, max(s, 6)); int for the
//    whole numbers; money for money), isnull-transact-sql (the first argument's type),
//    ado/reference/ado-api/datatypeenum and the OLE DB provider's column descriptions
//    (decimal: adNumeric with its precision and scale, 19 bytes; money: adCurrency, 19 digits,
//    8 bytes; datetime: adDBTimeStamp 23,3; nvarchar(n): adVarWChar of n characters);
//  - values: decimals carry their column's scale whatever the row ("12.00" of a decimal(12,2)
//    even where the row's own value is the whole number 12), money four decimals; the sums and
//    averages were worked out with Python's decimal module (12 + -0.05 = 11.95, 11.95 / 2 =
//    5.975, (5 + -12.3456) / 2 = -3.6728, (1 + 255) / 2 = 128 in int arithmetic).
#include "tests/support/AdoTestDb.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/lists/ADOListCtrl.h"

#include "platform/mfc/Wnd.h"

#include <gtest/gtest.h>

namespace {

// One result column: its SQL Server type ("decimal(9,2)", "money", "nvarchar(20)", ...) and
// its text in each row ("" for NULL).
struct Column {
    const char* type;
    std::vector<const char*> texts;
};

struct Road {
    const char* name;
    const char* sql;
    std::vector<Column> columns;
    // bound parameters: ADO type, precision, scale, size and value
    struct Param {
        DataTypeEnum type;
        BYTE precision;
        BYTE scale;
        long size;
        _variant_t value;
    };
    std::vector<Param> params = {};
};

// What ADO reports for a column of SQL Server type `type`: Type, Precision, NumericScale,
// DefinedSize.
struct Described {
    DataTypeEnum type = adEmpty;
    int precision = 0;
    int scale = 0;
    long size = 0;
};

Described Describe(const QString& type)
{
    const QString name = type.section(u'(', 0, 0);
    const QStringList args = type.section(u'(', 1).remove(u')').split(u',', Qt::SkipEmptyParts);
    const int a = args.isEmpty() ? 0 : args[0].toInt();
    const int b = args.size() > 1 ? args[1].toInt() : 0;
    if (name == u"decimal")
        return {adNumeric, a, b, 19};
    if (name == u"nvarchar")
        return {adVarWChar, 255, 255, a};
    static const std::pair<const char*, Described> fixed[] = {
        {"money", {adCurrency, 19, 255, 8}},     {"int", {adInteger, 10, 255, 4}},     {"smallint", {adSmallInt, 5, 255, 2}},
        {"tinyint", {adUnsignedTinyInt, 3, 255, 1}}, {"bit", {adBoolean, 255, 255, 2}},  {"float", {adDouble, 15, 255, 8}},
        {"datetime", {adDBTimeStamp, 23, 3, 16}},
    };
    for (const auto& [n, d] : fixed)
        if (name == QLatin1String(n))
            return d;
    ADD_FAILURE() << "no description for " << type.toStdString();
    return {};
}

QString DescribedText(const Described& d)
{
    return QStringLiteral("type %1 precision %2 scale %3 size %4").arg(static_cast<int>(d.type)).arg(d.precision).arg(d.scale).arg(d.size);
}

class ValueRoads : public tv::test::AdoBackendTest {
protected:
    void SetUp() override
    {
        AdoBackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // the first row holds whole numbers in every number column; the fourth the widest
        // values each back-end keeps (fifteen significant digits in a decimal with a fraction
        // on the embedded one)
        Exec("CREATE TABLE R (ID int NOT NULL PRIMARY KEY, D92 decimal(9,2) NULL, D184 decimal(18,4) NULL, M money NULL, I int NULL, "
             "SI smallint NULL, TI tinyint NULL, B bit NULL, F float NULL, N nvarchar(20) NULL, DT datetime NULL)");
        Exec("INSERT INTO R VALUES (1, 12, 7, 5, 3, 2, 1, 1, 2, N'Αθήνα', '20260105')");
        Exec("INSERT INTO R VALUES (2, -0.05, -1234.5678, -12.3456, -7, -300, 255, 0, -0.125, N'αθήνα', '20260301 13:45:10')");
        Exec("INSERT INTO R (ID) VALUES (3)");
        Exec("INSERT INTO R VALUES (4, 1234567.89, 12345678901.2345, 922337203.5807, 2147483647, 32767, 0, 1, 1e300, N'ΑΘΗΝΑ ', '19000101')");
        Exec("CREATE VIEW RV AS SELECT * FROM R");
        Exec("CREATE VIEW RVV AS SELECT ID, D92, D184, M, I, SI, TI, B, F, N, DT FROM RV");
        connection = Connection();
        parent.CreateEx(0, u"", u"Τιμές", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 400, nullptr, nullptr);
    }
    void TearDown() override
    {
        if (parent.GetSafeHwnd())
            parent.DestroyWindow();
        connection.Release();
        AdoBackendTest::TearDown();
    }

    _RecordsetPtr Open(const Road& road)
    {
        _CommandPtr command;
        command.CreateInstance();
        command->PutRefActiveConnection(connection);
        command->PutCommandText(_bstr_t(QString::fromUtf8(road.sql)));
        for (const Road::Param& p : road.params) {
            _ParameterPtr param = command->CreateParameter(_bstr_t(""), p.type, adParamInput, p.size, p.value);
            if (p.precision) {
                param->PutPrecision(p.precision);
                param->PutNumericScale(p.scale);
            }
            command->GetParameters()->Append(param);
        }
        _RecordsetPtr rs;
        rs.CreateInstance();
        rs->PutCursorLocation(adUseClient);
        rs->Open(command, adOpenStatic, adLockReadOnly);
        return rs;
    }

    // The road's rows as the database-bound list shows them, column by column.
    std::vector<std::vector<CString>> ListTexts(const Road& road, const FieldsPtr& fields)
    {
        CADOListCtrl list;
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 860, 360), &parent, 1001);
        list.OnInit(TRUE, TRUE, FALSE);
        for (long i = 0; i < fields->GetCount(); ++i) {
            const CString name(fields->ItemAt(i)->GetName().qt());
            list.m_Columns.AddColumn(name, name, 100, 40, 0, CString(), 200, 1, CString(), 0, CString(), i == 0, CString(), CString());
            list.InsertColumnEx(static_cast<int>(i), name, LVCFMT_LEFT, 100);
        }
        list.m_pConnection = connection;
        list.SetDefSQL(CString(road.sql));
        list.SetBufferMode(FALSE);
        list.m_bFocusOnRedraw = 0;
        list.LoadItems();
        std::vector<std::vector<CString>> out(static_cast<size_t>(fields->GetCount()));
        for (long c = 0; c < fields->GetCount(); ++c)
            for (int row = 0; row < list.GetItemCount(); ++row)
                out[static_cast<size_t>(c)].push_back(list.GetItemText(row, static_cast<int>(c)));
        list.DestroyWindow();
        return out;
    }

    _ConnectionPtr connection;
    CWnd parent;
};

// The text a list shows for a datetime: its day in the framework's date form (two digits of
// the year within the framework's century, four outside it; NULL the empty date).
CString ListedDay(const CString& value)
{
    if (value.IsEmpty())
        return CString("  /  /  ");
    static const std::pair<const char*, const char*> days[] = {{"2026-01-05", "05/01/26"}, {"2026-03-01", "01/03/26"}, {"1900-01-01", "01/01/1900"}};
    for (const auto& [day, shown] : days)
        if (value.Left(10) == CString(day))
            return CString(shown);
    return value;
}

TEST_P(ValueRoads, EveryColumnOnEveryRoadIsDescribedAndShownAsSqlServerGivesIt)
{
    // the plain columns, as every road that keeps them must give them
    const std::vector<Column> plain = {
        {"decimal(9,2)", {"12.00", "-0.05", "", "1234567.89"}},
        {"decimal(18,4)", {"7.0000", "-1234.5678", "", "12345678901.2345"}},
        {"money", {"5.0000", "-12.3456", "", "922337203.5807"}},
        {"int", {"3", "-7", "", "2147483647"}},
        {"smallint", {"2", "-300", "", "32767"}},
        {"tinyint", {"1", "255", "", "0"}},
        {"bit", {"True", "False", "", "True"}},
        {"float", {"2", "-0.125", "", "1E+300"}},
        {"nvarchar(20)", {"Αθήνα", "αθήνα", "", "ΑΘΗΝΑ "}},
        {"datetime", {"2026-01-05", "2026-03-01 13:45:10", "", "1900-01-01"}},
    };
    const char* const columns = "D92, D184, M, I, SI, TI, B, F, N, DT";
    const auto over = [&](const char* from) { return QStringLiteral("SELECT %1 FROM %2 ORDER BY ID").arg(QLatin1String(columns), QString::fromUtf8(from)); };
    const QByteArray fromTable = over("R").toUtf8();
    const QByteArray fromViewOverView = over("RVV").toUtf8();
    const QByteArray fromDerived = over("(SELECT * FROM RV) AS X").toUtf8();
    const QByteArray fromCte = QStringLiteral("WITH X AS (SELECT * FROM RVV) SELECT %1 FROM X ORDER BY ID").arg(QLatin1String(columns)).toUtf8();

    const std::vector<Road> roads = {
        {"table", fromTable.constData(), plain},
        {"view over view", fromViewOverView.constData(), plain},
        {"derived table over a view", fromDerived.constData(), plain},
        {"common table expression", fromCte.constData(), plain},
        // the first branch's whole numbers take the UNION's type: decimal(12,2) of int and
        // decimal(9,2), decimal(18,4) of int and decimal(18,4), money, float
        {"UNION ALL under a whole first branch",
         "SELECT 0 AS ID, 1 AS D92, 2 AS D184, 3 AS M, 4 AS F UNION ALL SELECT ID, D92, D184, M, F FROM R ORDER BY ID",
         {{"int", {"0", "1", "2", "3", "4"}},
          {"decimal(12,2)", {"1.00", "12.00", "-0.05", "", "1234567.89"}},
          {"decimal(18,4)", {"2.0000", "7.0000", "-1234.5678", "", "12345678901.2345"}},
          {"money", {"3.0000", "5.0000", "-12.3456", "", "922337203.5807"}},
          {"float", {"4", "2", "-0.125", "", "1E+300"}}}},
        {"scalar subqueries",
         "SELECT (SELECT D92 FROM R WHERE ID = 1) AS A, (SELECT M FROM RV WHERE ID = 1) AS B, (SELECT D184 FROM RVV WHERE ID = 2) AS C, "
         "(SELECT N FROM R WHERE ID = 4) AS D, (SELECT DT FROM R WHERE ID = 3) AS E",
         {{"decimal(9,2)", {"12.00"}}, {"money", {"5.0000"}}, {"decimal(18,4)", {"-1234.5678"}}, {"nvarchar(20)", {"ΑΘΗΝΑ "}}, {"datetime", {""}}}},
        // CASE of decimal(9,2) and int: decimal(12,2), each row at scale 2; IIF of money and
        // decimal(9,2): decimal(19,4); COALESCE is a CASE; ISNULL and NULLIF the first argument's
        {"CASE, IIF, COALESCE, ISNULL, NULLIF",
         "SELECT CASE WHEN ID = 1 THEN D92 ELSE I END AS A, IIF(ID = 1, M, D92) AS B, COALESCE(D92, 0) AS C, ISNULL(D92, 0) AS D, "
         "NULLIF(D92, 12) AS E, ISNULL(N, N'') AS G, COALESCE(N, N'x') AS H, ISNULL(M, 0) AS J FROM RV ORDER BY ID",
         {{"decimal(12,2)", {"12.00", "-7.00", "", "2147483647.00"}},
          {"decimal(19,4)", {"5.0000", "-0.0500", "", "1234567.8900"}},
          {"decimal(12,2)", {"12.00", "-0.05", "0.00", "1234567.89"}},
          {"decimal(9,2)", {"12.00", "-0.05", "0.00", "1234567.89"}},
          {"decimal(9,2)", {"", "-0.05", "", "1234567.89"}},
          {"nvarchar(20)", {"Αθήνα", "αθήνα", "", "ΑΘΗΝΑ "}},
          {"nvarchar(20)", {"Αθήνα", "αθήνα", "x", "ΑΘΗΝΑ "}},
          {"money", {"5.0000", "-12.3456", "0.0000", "922337203.5807"}}}},
        {"SUM and AVG",
         "SELECT SUM(D92) AS A, AVG(D92) AS B, SUM(D184) AS C, AVG(D184) AS D, SUM(M) AS E, AVG(M) AS G, SUM(I) AS H, AVG(I) AS J, "
         "SUM(SI) AS K, AVG(TI) AS L, SUM(F) AS O, AVG(F) AS P FROM RV WHERE ID < 3",
         {{"decimal(38,2)", {"11.95"}},
          {"decimal(38,6)", {"5.975000"}},
          {"decimal(38,4)", {"-1227.5678"}},
          {"decimal(38,6)", {"-613.783900"}},
          {"money", {"-7.3456"}},
          {"money", {"-3.6728"}},
          {"int", {"-4"}},
          {"int", {"-2"}},
          {"int", {"-298"}},
          {"int", {"128"}},
          {"float", {"1.875"}},
          {"float", {"0.9375"}}}},
        // MIN over Greek_CI_AS: the unaccented capitals come before the accented word
        {"MIN and MAX over a view",
         "SELECT MIN(D92) AS A, MAX(D184) AS B, MIN(M) AS C, MAX(TI) AS D, MIN(N) AS E, MAX(DT) AS G, MIN(SI) AS H FROM RV",
         {{"decimal(9,2)", {"-0.05"}},
          {"decimal(18,4)", {"12345678901.2345"}},
          {"money", {"-12.3456"}},
          {"tinyint", {"255"}},
          {"nvarchar(20)", {"ΑΘΗΝΑ "}},
          {"datetime", {"2026-03-01 13:45:10"}},
          {"smallint", {"-300"}}}},
        // CAST and CONVERT round half away from zero (-1234.5678 to -1234.6, -12.3456 to
        // -12.35, -0.125 to -0.13); money as text has two decimals (cast-and-convert-transact-
        // sql, money styles: 0, the default)
        {"CAST and CONVERT",
         "SELECT CAST(D92 AS decimal(10,3)) AS A, CONVERT(decimal(12,1), D184) AS B, CAST(M AS decimal(19,2)) AS C, CAST(I AS money) AS D, "
         "CAST(F AS decimal(9,2)) AS E, CAST(N AS nvarchar(5)) AS G, CONVERT(nvarchar(30), D92) AS H, CAST(M AS nvarchar(30)) AS J, "
         "CAST(TI AS decimal(5,1)) AS K FROM R WHERE ID < 4 ORDER BY ID",
         {{"decimal(10,3)", {"12.000", "-0.050", ""}},
          {"decimal(12,1)", {"7.0", "-1234.6", ""}},
          {"decimal(19,2)", {"5.00", "-12.35", ""}},
          {"money", {"3.0000", "-7.0000", ""}},
          {"decimal(9,2)", {"2.00", "-0.13", ""}},
          {"nvarchar(5)", {"Αθήνα", "αθήνα", ""}},
          {"nvarchar(30)", {"12.00", "-0.05", ""}},
          {"nvarchar(30)", {"5.00", "-12.35", ""}},
          {"decimal(5,1)", {"1.0", "255.0", ""}}}},
        // a bound parameter takes part as its declared type: adInteger int, adDouble float,
        // adCurrency money, adNumeric decimal(Precision, NumericScale), adVarWChar
        // nvarchar(Size), adDBTimeStamp datetime
        {"bound parameters",
         "SELECT ? AS A, ? AS B, ? AS C, ? AS D, ? AS E, ? AS G, D92 + ? AS H, ISNULL(N, ?) AS J FROM R WHERE ID IN (1, 3) ORDER BY ID",
         {{"int", {"42", "42"}},
          {"float", {"-0.125", "-0.125"}},
          {"money", {"12.5000", "12.5000"}},
          {"decimal(9,2)", {"12.00", "12.00"}},
          {"nvarchar(20)", {"Άλφα", "Άλφα"}},
          {"datetime", {"2026-03-01 13:45:10", "2026-03-01 13:45:10"}},
          {"decimal(10,2)", {"24.00", ""}},
          {"nvarchar(20)", {"Αθήνα", "ΑΒΓ"}}},
         {{adInteger, 0, 0, 0, _variant_t(42L)},
          {adDouble, 0, 0, 0, _variant_t(-0.125)},
          {adCurrency, 0, 0, 0, _variant_t(QStringLiteral("12.5"))},
          {adNumeric, 9, 2, 0, _variant_t(QStringLiteral("12"))},
          {adVarWChar, 0, 0, 20, _variant_t(QStringLiteral("Άλφα"))},
          {adDBTimeStamp, 0, 0, 0, _variant_t(46082.0 + (13 * 3600 + 45 * 60 + 10) / 86400.0, VT_DATE)},
          {adNumeric, 9, 2, 0, _variant_t(QStringLiteral("12"))},
          {adVarWChar, 0, 0, 20, _variant_t(QStringLiteral("ΑΒΓ"))}}},
    };

    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        _RecordsetPtr rs;
        try {
            rs = Open(road);
        } catch (const _com_error& e) {
            ADD_FAILURE() << road.sql << ": " << e.Description().qt().toStdString();
            continue;
        }
        FieldsPtr fields = rs->GetFields();
        ASSERT_EQ(static_cast<long>(road.columns.size()), fields->GetCount());
        CGenData data;
        data.m_bShowErrors = FALSE;
        data.SetRecordsetPtr(rs, FALSE);
        std::vector<std::vector<CString>> read(road.columns.size());
        for (; !rs->GetEOF(); rs->MoveNext())
            for (size_t c = 0; c < road.columns.size(); ++c)
                read[c].push_back(data.GetStrField(static_cast<int>(c), 0));
        data.SetRecordsetPtr(_RecordsetPtr(), FALSE);
        const std::vector<std::vector<CString>> shown = ListTexts(road, fields);
        for (size_t c = 0; c < road.columns.size(); ++c) {
            const Column& want = road.columns[c];
            FieldPtr field = fields->ItemAt(static_cast<long>(c));
            SCOPED_TRACE(field->GetName().qt().toStdString() + " " + want.type);
            const Described d = Describe(QString::fromLatin1(want.type));
            const Described got{field->GetType(), field->GetPrecision(), field->GetNumericScale(), field->GetDefinedSize()};
            EXPECT_EQ(DescribedText(d), DescribedText(got));
            std::vector<CString> texts;
            for (const char* t : want.texts)
                texts.emplace_back(t);
            EXPECT_EQ(texts, read[c]) << "as the print-out and the exports read it";
            // the list runs its statement without parameters (a road of its own below); it
            // shows a date by its day, everything else as the value's text
            if (!road.params.empty())
                continue;
            std::vector<CString> listed = texts;
            if (d.type == adDBTimeStamp)
                for (CString& t : listed)
                    t = ListedDay(t);
            EXPECT_EQ(listed, shown[c]) << "as the list shows it";
        }
    }
}

TEST_P(ValueRoads, AListFindsEveryTextWhereTheDatabaseSortedIt)
{
    // The rows come sorted by the database's collation (Greek_CI_AS: the accented letter with
    // its plain one, case ignored, trailing blanks ignored); the list's search halves them by
    // the same order, so every text is found at its row, in any case and with blanks after it.
    Exec("CREATE TABLE NAMES (ID int NOT NULL PRIMARY KEY, N nvarchar(20) NULL)");
    const char* const names[] = {"alpha", "Άγγελος", "Αθήνα", "Βόλος", "έλατο", "Ζάκυνθος", "ήλιος", "Ίος",
                                 "Κως", "όμορφη", "Πάρος", "ύδωρ", "Χίος", "ώρα", "Ωρωπός"};
    int id = 0;
    for (const char* n : names)
        Exec(QStringLiteral("INSERT INTO NAMES (ID, N) VALUES (%1, N'%2')").arg(++id).arg(QString::fromUtf8(n)));
    for (bool pages : {false, true}) {
        SCOPED_TRACE(pages ? "pages" : "all rows");
        CADOListCtrl list;
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 860, 360), &parent, 1001);
        list.OnInit(TRUE, TRUE, FALSE);
        list.m_Columns.AddColumn(CString("Α/Α"), CString("ID"), 60, 10, 0, CString(), adInteger, 1, CString(), 0, CString(), 1, CString(), CString());
        list.m_Columns.AddColumn(CString("Όνομα"), CString("N"), 120, 20, 0, CString(), adVarWChar, 1, CString(), 0, CString(), 0, CString(), CString());
        list.InsertColumnEx(0, CString("Α/Α"), LVCFMT_LEFT, 60);
        list.InsertColumnEx(1, CString("Όνομα"), LVCFMT_LEFT, 120);
        list.m_pConnection = connection;
        list.SetDefSQL(CString("SELECT ID, N FROM NAMES"));
        list.SetDefTable(CString("NAMES"));
        list.SetBufferMode(pages ? TRUE : FALSE);
        list.m_bFocusOnRedraw = 0;
        list.SetSortImage(1, 1);
        list.LoadItems();
        list.SetPageSize(4, TRUE);
        _RecordsetPtr sorted = connection->Execute(_bstr_t("SELECT N FROM NAMES ORDER BY N"), nullptr, adCmdText);
        long row = 0;
        for (; !sorted->GetEOF(); sorted->MoveNext(), ++row) {
            const QString name = static_cast<_bstr_t>(sorted->GetFields()->ItemAt(0)->GetValue()).qt();
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(row, list.FindItemExact2(CString(name), 1));
            EXPECT_EQ(row, list.FindItemExact2(CString(name.toUpper() + QStringLiteral("  ")), 1));
            EXPECT_EQ(row, list.FindItemExact(CString(name.toLower()), 1));
        }
        EXPECT_EQ(-1, list.FindItemExact2(CString("Αθηνα"), 1)) << "accents count";
        // a beginning finds the first row not below it: "ωρ" without its accent stands before
        // "ώρα", which comes before "Ωρωπός" (α before ω)
        EXPECT_EQ(13, list.FindItemExact(CString("ωρ"), 1));
        EXPECT_EQ(14, list.FindItemExact(CString("ωρω"), 1));
        EXPECT_EQ(2, list.FindItemExact(CString("ΑΘ"), 1));
        list.DestroyWindow();
    }
}

TV_INSTANTIATE_BACKENDS(ValueRoads);

} // namespace
