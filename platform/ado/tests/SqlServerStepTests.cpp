// Statement tables: files of T-SQL steps, each with SQL Server's documented answer beside it,
// run on both back-ends. Every *.steps file under data/sqlserver runs in a new database of its
// own; every step that does not answer as written is reported with its file and line, and the
// rest of the file still runs.
//
// A file is read line by line:
//   # text                  a comment (where SQL Server documents the answer, say where)
//   > statement             run; it must succeed unless an "!" line follows
//   ? query                 opened as a recordset; its rows must be the "=" lines that follow,
//                           in order, and no others ("?" with no "=" line: no rows)
//     continuation          a line that starts with blanks continues the statement above
//   $ type value            a parameter bound to the statement's next "?" marker (ADO types by
//                           name: adInteger, adSmallInt, adTinyInt, adUnsignedTinyInt,
//                           adBigInt, adNumeric(p,s), adCurrency, adDouble, adVarChar,
//                           adVarWChar, adDBTimeStamp, adBoolean; the value NULL, or text as
//                           the type reads it: "12.50", "2026-12-17 10:20:00.000"; none, an empty text)
//   = v1 | v2               one row: each field as SQL Server shows it (below)
//   : type1 | type2         the query's column types, as SQL Server names them
//   @ name1 | name2         the query's column names, as SQL Server spells them
//   ! text                  the statement fails and its error's description contains text
//
// Values are shown as SQL Server Management Studio shows them: decimal and numeric with their
// column's scale ("2.50"; more decimals where the value holds more), money with four decimals, float in its shortest exact form, bit as 0
// or 1, datetime "yyyy-mm-dd hh:mm:ss.fff", date "yyyy-mm-dd", texts as they are, NULL as NULL.
#include "platform/ado/Ado.h"
#include "tests/support/AdoTestDb.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using tv::ado::BackendKind;

struct Param {
    DataTypeEnum type = adEmpty;
    BYTE precision = 0;
    BYTE scale = 0;
    _variant_t value;
};

struct Step {
    int line = 0;
    bool query = false;
    QString sql;
    std::vector<Param> params;
    std::optional<QString> error;  // the text the error must contain
    QStringList rows;
    std::optional<QString> types;
    std::optional<QString> names;
};

// The ADO type named `name` ("adNumeric(10,2)"); adEmpty when unknown.
Param ParamType(const QString& name)
{
    static const QRegularExpression shape(QStringLiteral("^(\\w+)(?:\\((\\d+),(\\d+)\\))?$"));
    const QRegularExpressionMatch m = shape.match(name);
    Param p;
    if (!m.hasMatch())
        return p;
    static const std::pair<const char*, DataTypeEnum> kTypes[] = {
        {"adInteger", adInteger}, {"adSmallInt", adSmallInt}, {"adTinyInt", adTinyInt},
        {"adUnsignedTinyInt", adUnsignedTinyInt}, {"adBigInt", adBigInt}, {"adNumeric", adNumeric},
        {"adDecimal", adDecimal}, {"adCurrency", adCurrency}, {"adDouble", adDouble},
        {"adVarChar", adVarChar}, {"adVarWChar", adVarWChar}, {"adDBTimeStamp", adDBTimeStamp},
        {"adDBDate", adDBDate}, {"adDate", adDate}, {"adBoolean", adBoolean},
    };
    for (const auto& [text, type] : kTypes)
        if (m.captured(1) == QLatin1String(text))
            p.type = type;
    p.precision = static_cast<BYTE>(m.captured(2).toInt());
    p.scale = static_cast<BYTE>(m.captured(3).toInt());
    return p;
}

// The value `text` as a variant of the parameter's type; FALSE when the text is not one.
bool ParamValue(Param& p, const QString& text)
{
    if (text == QLatin1String("NULL")) {
        p.value.vt = VT_NULL;
        return true;
    }
    bool ok = true;
    switch (p.type) {
    case adInteger: p.value = _variant_t(static_cast<long>(text.toLong(&ok))); break;
    case adSmallInt: p.value = _variant_t(static_cast<short>(text.toShort(&ok))); break;
    case adTinyInt:
    case adUnsignedTinyInt:
    case adBigInt: p.value = _variant_t(static_cast<LONGLONG>(text.toLongLong(&ok))); break;
    case adDouble: p.value = _variant_t(text.toDouble(&ok)); break;
    case adBoolean: p.value = _variant_t(text == QLatin1String("1") || text == QLatin1String("true")); break;
    case adNumeric:
    case adDecimal:
    case adCurrency: {
        DECIMAL d;
        ok = tv::ado::DecimalFromText(text, d);
        p.value = _variant_t(d);
        break;
    }
    case adDBTimeStamp:
    case adDBDate:
    case adDate: {
        const QDateTime dt = QDateTime::fromString(text, text.size() > 19 ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                                            : text.size() > 10 ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                                                               : QStringLiteral("yyyy-MM-dd"));
        ok = dt.isValid();
        p.value = _variant_t(tv::ado::DateFromQt(dt), VT_DATE);
        break;
    }
    case adVarChar:
    case adVarWChar: p.value = _variant_t(text); break;
    default: ok = false;
    }
    return ok;
}

// Reads the steps of `path`; a line it cannot read fails the test and is left out.
std::vector<Step> ReadSteps(const QString& path)
{
    std::vector<Step> steps;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return steps;
    }
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    int number = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++number;
        const QString body = line.mid(2);
        const QString where = QStringLiteral("%1:%2").arg(QFileInfo(path).fileName()).arg(number);
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        if (line[0].isSpace()) {
            if (steps.empty())
                ADD_FAILURE() << where.toStdString() << ": a continuation before any statement";
            else
                steps.back().sql += u' ' + line.trimmed();
            continue;
        }
        const QChar kind = line[0];
        if ((kind == u'>' || kind == u'?') && line.size() > 1 && line[1] == u' ') {
            steps.push_back({number, kind == u'?', body.trimmed(), {}, {}, {}, {}, {}});
            continue;
        }
        if (steps.empty() || line.size() < 2 || line[1] != u' ') {
            ADD_FAILURE() << where.toStdString() << ": cannot read \"" << line.toStdString() << "\"";
            continue;
        }
        Step& step = steps.back();
        if (kind == u'=') {
            step.rows << body.trimmed();
        } else if (kind == u':') {
            step.types = body.trimmed();
        } else if (kind == u'@') {
            step.names = body.trimmed();
        } else if (kind == u'!') {
            step.error = body.trimmed();
        } else if (kind == u'$') {
            const QString spec = body.trimmed();
            const int blank = static_cast<int>(spec.indexOf(u' '));
            Param p = ParamType(blank < 0 ? spec : spec.left(blank));
            if (p.type == adEmpty || !ParamValue(p, blank < 0 ? QString() : spec.mid(blank + 1)))  // no value: an empty text
                ADD_FAILURE() << where.toStdString() << ": cannot read the parameter \"" << spec.toStdString() << "\"";
            else
                step.params.push_back(p);
        } else {
            ADD_FAILURE() << where.toStdString() << ": cannot read \"" << line.toStdString() << "\"";
        }
    }
    return steps;
}

// A double in its shortest form that reads back as the same double ("0.1", "1E+20").
QString ShortestDouble(double v)
{
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<qlonglong>(v));
    for (int digits = 1; digits <= 17; ++digits) {
        const QString s = QString::number(v, 'g', digits);
        if (s.toDouble() == v)
            return s.toUpper();
    }
    return QString::number(v, 'g', 17);
}

// A field's value as SQL Server shows it.
QString Shown(const FieldPtr& field)
{
    const _variant_t v = field->GetValue();
    if (v.vt == VT_NULL || v.vt == VT_EMPTY)
        return QStringLiteral("NULL");
    const DataTypeEnum type = field->GetType();
    if (type == adNumeric || type == adDecimal || type == adCurrency || v.vt == VT_DECIMAL || v.vt == VT_CY) {
        const int scale = type == adCurrency || v.vt == VT_CY ? 4 : field->GetNumericScale();
        DECIMAL d;
        try {
            d = static_cast<DECIMAL>(v);
        } catch (const _com_error&) {
            return QStringLiteral("<not a number: %1>").arg(static_cast<_bstr_t>(v).qt());
        }
        // Never fewer decimals than the value holds: a value past its column's scale shows so.
        return tv::ado::DecimalToText(tv::ado::DecimalRescaled(d, std::max<int>(scale, d.scale)));
    }
    if (v.vt == VT_R8 || v.vt == VT_R4)
        return ShortestDouble(static_cast<double>(v));
    if (v.vt == VT_BOOL)
        return v.boolVal ? QStringLiteral("1") : QStringLiteral("0");
    if (v.vt == VT_DATE) {
        const QDateTime dt = tv::ado::DateToQt(v.date);
        return dt.toString(type == adDBDate ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    }
    return static_cast<_bstr_t>(v).qt();
}

// A field's type as SQL Server names it, from what ADO reports.
QString TypeName(const FieldPtr& field)
{
    switch (field->GetType()) {
    case adInteger: return QStringLiteral("int");
    case adSmallInt: return QStringLiteral("smallint");
    case adUnsignedTinyInt: return QStringLiteral("tinyint");
    case adBigInt: return QStringLiteral("bigint");
    case adBoolean: return QStringLiteral("bit");
    case adDouble: return QStringLiteral("float");
    case adSingle: return QStringLiteral("real");
    case adCurrency: return QStringLiteral("money");
    case adNumeric:
    case adDecimal: return QStringLiteral("decimal(%1,%2)").arg(field->GetPrecision()).arg(field->GetNumericScale());
    case adDBTimeStamp: return QStringLiteral("datetime");
    case adDBDate: return QStringLiteral("date");
    case adVarChar: return QStringLiteral("varchar");
    case adVarWChar: return QStringLiteral("nvarchar");
    case adChar: return QStringLiteral("char");
    case adWChar: return QStringLiteral("nchar");
    case adLongVarChar: return QStringLiteral("text");
    case adLongVarWChar: return QStringLiteral("ntext");
    default: return QStringLiteral("ado type %1").arg(static_cast<int>(field->GetType()));
    }
}

// Runs one step on `c`; what differs from the step's answer, empty when it answers as written.
QString RunStep(const _ConnectionPtr& c, const Step& step)
{
    QStringList rows;
    QStringList types;
    QStringList names;
    try {
        _CommandPtr cmd;
        cmd.CreateInstance();
        cmd->PutRefActiveConnection(c);
        cmd->PutCommandText(_bstr_t(step.sql));
        for (const Param& p : step.params) {
            _ParameterPtr param = cmd->CreateParameter(_bstr_t("p"), p.type, adParamInput, p.type == adVarChar || p.type == adVarWChar ? 4000 : 0,
                                                       p.value);
            if (p.type == adNumeric || p.type == adDecimal) {
                param->PutPrecision(p.precision);
                param->PutNumericScale(p.scale);
            }
            cmd->GetParameters()->Append(param);
        }
        if (!step.query) {
            cmd->Execute(nullptr, nullptr, static_cast<long>(adCmdText) | static_cast<long>(adExecuteNoRecords));
        } else {
            _RecordsetPtr rs;
            rs.CreateInstance();
            rs->PutCursorLocation(adUseClient);
            rs->Open(cmd, adOpenStatic, adLockReadOnly);
            FieldsPtr fields = rs->GetFields();
            for (long i = 0; i < fields->GetCount(); ++i) {
                types << TypeName(fields->ItemAt(i));
                names << fields->ItemAt(i)->GetName().qt();
            }
            for (; !rs->GetEOF(); rs->MoveNext()) {
                QStringList row;
                for (long i = 0; i < fields->GetCount(); ++i)
                    row << Shown(fields->ItemAt(i));
                rows << row.join(QLatin1String(" | "));
            }
        }
    } catch (const _com_error& e) {
        const QString text = e.Description().qt();
        if (!step.error)
            return QStringLiteral("failed: %1").arg(text);
        if (!text.contains(*step.error, Qt::CaseInsensitive))
            return QStringLiteral("failed with \"%1\", where SQL Server says \"%2\"").arg(text, *step.error);
        return {};
    }
    if (step.error)
        return QStringLiteral("succeeded, where SQL Server says \"%1\"").arg(*step.error);
    QString diff;
    if (step.types && types.join(QLatin1String(" | ")) != *step.types)
        diff += QStringLiteral("types %1, where SQL Server gives %2\n").arg(types.join(QLatin1String(" | ")), *step.types);
    if (step.names && names.join(QLatin1String(" | ")) != *step.names)
        diff += QStringLiteral("names %1, where SQL Server gives %2\n").arg(names.join(QLatin1String(" | ")), *step.names);
    if (rows != step.rows)
        diff += QStringLiteral("rows:\n    %1\n  where SQL Server gives:\n    %2").arg(rows.join(QLatin1String("\n    ")), step.rows.join(QLatin1String("\n    ")));
    return diff;
}

class SqlServerSteps : public ::testing::TestWithParam<BackendKind> {};

TEST_P(SqlServerSteps, EveryStepAnswersAsSqlServer)
{
    const BackendKind kind = GetParam();
    if (kind == BackendKind::PostgreSQL && !tv::test::PostgresAvailable())
        GTEST_SKIP() << "PostgreSQL half skipped: TV_PG_HOST is not set (scripts/pg-cluster start provides a server)";
    const QDir folder(qEnvironmentVariable("TV_TEST_DATA") + QStringLiteral("/sqlserver"));
    const QStringList files = folder.entryList({QStringLiteral("*.steps")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << "no statement tables in " << folder.path().toStdString();
    QTemporaryDir dir;
    int serial = 0;
    for (const QString& name : files) {
        const std::vector<Step> steps = ReadSteps(folder.filePath(name));
        const QString db = QStringLiteral("tvsteps_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        const QString connection = tv::test::AdoConnectionString(kind, db, dir.path());
        try {
            tv::ado::CreateDatabase(tv::ado::ConnectionString(connection));
        } catch (const _com_error& e) {
            ADD_FAILURE() << "cannot create a database for " << name.toStdString() << ": " << e.Description().qt().toStdString();
            continue;
        }
        {
            _ConnectionPtr c;
            c.CreateInstance();
            c->Open(_bstr_t(connection), _bstr_t(), _bstr_t(), 0);
            for (const Step& step : steps) {
                const QString diff = RunStep(c, step);
                EXPECT_TRUE(diff.isEmpty()) << name.toStdString() << ":" << step.line << ": " << step.sql.toStdString() << "\n  "
                                            << diff.toStdString();
            }
            c->Close();
        }
        try {
            tv::ado::DropDatabase(tv::ado::ConnectionString(connection));
        } catch (const _com_error& e) {
            ADD_FAILURE() << "cannot drop the database of " << name.toStdString() << ": " << e.Description().qt().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, SqlServerSteps, ::testing::Values(BackendKind::SQLite, BackendKind::PostgreSQL), tv::test::BackendName);

} // namespace
