// The functions each SQLite connection registers for the T-SQL function table's SQLite forms
// (TsqlFunctions.cpp): each computes what SQL Server's function of the same name computes, and
// fails with SQL Server's message where SQL Server fails. NULL in gives NULL out unless said.
#include "platform/ado/Backend.h"
#include "platform/ado/SqlTypes.h"
#include "platform/ado/TsqlDates.h"

#include <QtCore/QRegularExpression>

#include <sqlite3.h>

#include <cmath>

namespace tv::ado {

namespace {

QString TextOf(sqlite3_value* v)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void ResultText(sqlite3_context* ctx, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void ResultError(sqlite3_context* ctx, const QString& text) { sqlite3_result_error(ctx, text.toUtf8().constData(), -1); }

bool AnyNull(int argc, sqlite3_value** argv)
{
    for (int k = 0; k < argc; ++k)
        if (sqlite3_value_type(argv[k]) == SQLITE_NULL)
            return true;
    return false;
}

// A date argument: a date text (the stored form, or another read under `dateFormat`) or a
// number of days since 1900-01-01. False, with SQL Server's error raised, for a text that is no date.
bool MomentOf(sqlite3_context* ctx, sqlite3_value* v, const QString& dateFormat, TsqlMoment& out)
{
    const int storage = sqlite3_value_type(v);
    if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
        QString error;
        if (MomentFromDays(sqlite3_value_double(v), out, error))
            return true;
        ResultError(ctx, error);
        return false;
    }
    // the stored form first: it is no text a user wrote, and reads the same under every DATEFORMAT
    const QString text = TextOf(v);
    if (MomentFromStored(text, out))
        return true;
    bool outOfRange = false;
    if (ParseTsqlDate(text, dateFormat, out, &outOfRange))
        return true;
    ResultError(ctx, DateConversionError(outOfRange));
    return false;
}

QString DatePartArgument(sqlite3_value* v) { return CanonicalDatePart(TextOf(v)); }

// Whether `find` (not empty) stands in `text` at `at`, compared as the collation compares (case
// ignored, accents not); a blank at its end matches a blank only.
bool FoundAt(const QString& text, qsizetype at, const QString& find)
{
    const qsizetype n = find.size();
    return at + n <= text.size() &&
           CompareTextCI(reinterpret_cast<const char16_t*>(text.utf16()) + at, n, reinterpret_cast<const char16_t*>(find.utf16()), n) == 0 &&
           (find.back() != u' ' || text[at + n - 1] == u' ');
}

// tv_charindex(find, text, start): the 1-based place of `find` in `text` from `start`; 0 when it
// is not there or `find` is empty.
void CharIndex(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString find = TextOf(argv[0]);
    const QString text = TextOf(argv[1]);
    const qsizetype start = std::max<qsizetype>(argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL ? sqlite3_value_int64(argv[2]) : 1, 1);
    if (!find.isEmpty())
        for (qsizetype at = start - 1; at + find.size() <= text.size(); ++at)
            if (FoundAt(text, at, find)) {
                sqlite3_result_int64(ctx, at + 1);
                return;
            }
    sqlite3_result_int64(ctx, 0);
}

// tv_replace(text, find, with): every `find` in `text` (found as CHARINDEX finds it, left to
// right, not overlapping) replaced by `with`; `text` itself when `find` is empty.
void Replace(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = TextOf(argv[0]);
    const QString find = TextOf(argv[1]);
    if (find.isEmpty()) {
        ResultText(ctx, text);
        return;
    }
    const QString with = TextOf(argv[2]);
    QString out;
    qsizetype from = 0;
    for (qsizetype at = 0; at + find.size() <= text.size();) {
        if (FoundAt(text, at, find)) {
            out += text.mid(from, at - from) + with;
            at += find.size();
            from = at;
        } else {
            ++at;
        }
    }
    ResultText(ctx, out + text.mid(from));
}

// tv_substring(text, start, length): the characters at the places start .. start + length - 1
// that the text has (places before 1 count, and give nothing); a negative length fails.
void Substring(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const sqlite3_int64 start = sqlite3_value_int64(argv[1]);
    const sqlite3_int64 length = sqlite3_value_int64(argv[2]);
    if (length < 0) {
        ResultError(ctx, QStringLiteral("Invalid length parameter passed to the substring function."));
        return;
    }
    const QString text = TextOf(argv[0]);
    const sqlite3_int64 first = std::max<sqlite3_int64>(start, 1);
    const sqlite3_int64 end = start > INT64_MAX - length ? INT64_MAX : std::min<sqlite3_int64>(start + length, text.size() + 1);
    ResultText(ctx, end > first ? text.mid(static_cast<qsizetype>(first - 1), static_cast<qsizetype>(end - first)) : QString());
}

// tv_left(text, n) and tv_right(text, n): a negative n fails as SQL Server's LEFT and RIGHT do.
void LeftRight(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const bool left = sqlite3_user_data(ctx) != nullptr;
    const sqlite3_int64 n = sqlite3_value_int64(argv[1]);
    if (n < 0) {
        ResultError(ctx, QStringLiteral("Invalid length parameter passed to the %1 function.").arg(left ? QLatin1String("left") : QLatin1String("right")));
        return;
    }
    const QString text = TextOf(argv[0]);
    const qsizetype count = static_cast<qsizetype>(std::min<sqlite3_int64>(n, text.size()));
    ResultText(ctx, left ? text.left(count) : text.right(count));
}

// tv_concat(a, b, ...): the texts of the arguments joined, NULL as ''.
void Concat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    QString out;
    for (int k = 0; k < argc; ++k)
        if (sqlite3_value_type(argv[k]) != SQLITE_NULL)
            out += TextOf(argv[k]);
    ResultText(ctx, out);
}

// tv_replicate(text, n): NULL for a negative n.
void Replicate(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv) || sqlite3_value_int64(argv[1]) < 0) {
        sqlite3_result_null(ctx);
        return;
    }
    const sqlite3_int64 n = sqlite3_value_int64(argv[1]);
    const QString text = TextOf(argv[0]);
    if (!text.isEmpty() && n > 100000000 / text.size()) {
        sqlite3_result_error_toobig(ctx);
        return;
    }
    ResultText(ctx, text.repeated(static_cast<qsizetype>(n)));
}

// tv_str(number, length, decimals): the number right-aligned in `length` characters with up to
// `decimals` decimals (at most 16), fewer when they do not fit, '*' x length when the whole
// number does not; NULL for a length outside 1 .. 8000 or negative decimals.
void Str(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const double x = sqlite3_value_double(argv[0]);
    const sqlite3_int64 length = sqlite3_value_int64(argv[1]);
    sqlite3_int64 decimals = sqlite3_value_int64(argv[2]);
    if (length <= 0 || length > 8000 || decimals < 0) {
        sqlite3_result_null(ctx);
        return;
    }
    decimals = std::min<sqlite3_int64>(decimals, 16);
    // rounded half away from zero from the number's shortest decimal text, as a decimal would be
    const auto rounded = [x](int places) {
        const double scaled = std::round(QString::number(x, 'g', 17).toDouble() * std::pow(10.0, places)) / std::pow(10.0, places);
        return QString::number(scaled, 'f', places);
    };
    const QString whole = rounded(0);
    const QString stars(static_cast<qsizetype>(length), u'*');
    if (whole.size() > length) {
        ResultText(ctx, stars);
        return;
    }
    if (decimals > 0 && whole.size() + 1 + decimals > length)
        decimals = std::max<sqlite3_int64>(length - whole.size() - 1, 0);
    const QString text = rounded(static_cast<int>(decimals));
    ResultText(ctx, text.size() > length ? stars : text.rightJustified(static_cast<qsizetype>(length)));
}

// tv_isnumeric(value): 1 when the value converts to a number type (int, decimal, float, money:
// blanks around, a sign, a currency symbol, thousands commas, an exponent), else 0; NULL gives 0.
void IsNumeric(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const int storage = sqlite3_value_type(argv[0]);
    if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT || storage == SQLITE_NULL) {
        sqlite3_result_int(ctx, storage == SQLITE_NULL ? 0 : 1);
        return;
    }
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?\\s*[$€£¥]?\\s*[-+]?\\s*((\\d[\\d,]*(\\.\\d*)?|\\.\\d+)([eE][-+]?\\d+)?)?\\s*$"));
    static const QRegularExpression something(QStringLiteral("[-+$€£¥0-9]"));
    const QString text = TextOf(argv[0]);
    sqlite3_result_int(ctx, number.match(text).hasMatch() && something.match(text).hasMatch() ? 1 : 0);
}

// tv_dateadd(part, number, date, dateformat)
void DateAddFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    TsqlMoment m;
    TsqlMoment out;
    long long number = 0;
    QString error;
    const int storage = sqlite3_value_type(argv[1]);
    const bool counted = storage == SQLITE_INTEGER ? DateAddNumber(static_cast<double>(sqlite3_value_int64(argv[1])), number, error)
                                                   : DateAddNumber(sqlite3_value_double(argv[1]), number, error);
    if (!counted) {
        ResultError(ctx, error);
        return;
    }
    if (!MomentOf(ctx, argv[2], TextOf(argv[3]), m))
        return;
    if (!DateAdd(DatePartArgument(argv[0]), number, m, out)) {
        ResultError(ctx, DateAddOverflowError());
        return;
    }
    ResultText(ctx, StoredMoment(out));
}

// tv_datediff(part, start, end, dateformat)
void DateDiffFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    TsqlMoment a;
    TsqlMoment b;
    long long out = 0;
    if (!MomentOf(ctx, argv[1], TextOf(argv[3]), a) || !MomentOf(ctx, argv[2], TextOf(argv[3]), b))
        return;
    if (!DateDiff(DatePartArgument(argv[0]), a, b, out)) {
        ResultError(ctx, QStringLiteral("The datediff function resulted in an overflow. The number of dateparts separating two date/time instances is too "
                                        "large. Try to use datediff with a less precise datepart."));
        return;
    }
    sqlite3_result_int64(ctx, out);
}

// tv_datepart(part, date, datefirst, dateformat) and tv_datename(...)
void DatePartFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    TsqlMoment m;
    if (!MomentOf(ctx, argv[1], TextOf(argv[3]), m))
        return;
    const QString part = DatePartArgument(argv[0]);
    const int dateFirst = sqlite3_value_int(argv[2]);
    if (sqlite3_user_data(ctx))
        ResultText(ctx, DateName(part, m, dateFirst));
    else
        sqlite3_result_int64(ctx, DatePart(part, m, dateFirst));
}

// tv_convert(value, style, length, fixed, decimals, tooLong): CONVERT and CAST to a text type
// (TextConversionForm): a date in CONVERT's style (style -1: the value is no date), a number
// with `decimals` decimals (-1: as it is) or a text; longer than `length` it is cut, '*' or
// refused with `tooLong` (empty, "*" or SQL Server's message); `fixed` pads it to `length`.
void ConvertFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const int storage = sqlite3_value_type(argv[0]);
    if (storage == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const int style = sqlite3_value_int(argv[1]);
    const qsizetype length = static_cast<qsizetype>(sqlite3_value_int64(argv[2]));
    const int decimals = sqlite3_value_int(argv[4]);
    QString text;
    TsqlMoment m;
    if (style >= 0) {
        if (!MomentOf(ctx, argv[0], QStringLiteral("ymd"), m))
            return;
        text = ConvertMoment(m, style);
    } else if (decimals == -2 && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
        text = FloatStyleText(sqlite3_value_double(argv[0]));
    } else if (storage == SQLITE_FLOAT && decimals >= 0) {
        text = QString::number(sqlite3_value_double(argv[0]), 'f', decimals);
    } else if (storage == SQLITE_INTEGER && decimals > 0) {
        text = TextOf(argv[0]) + u'.' + QString(decimals, u'0');
    } else {
        text = TextOf(argv[0]);
    }
    if (text.size() > length) {
        const QString tooLong = TextOf(argv[5]);
        if (tooLong.size() > 1) {
            ResultError(ctx, tooLong);
            return;
        }
        text = tooLong.isEmpty() ? text.left(length) : tooLong;
    }
    ResultText(ctx, sqlite3_value_int(argv[3]) ? text.leftJustified(length, u' ') : text);
}

// tv_datalength(text, unit): DATALENGTH of a text, `unit` bytes a UTF-16 unit.
void DataLength(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(TextOf(argv[0]).size()) * sqlite3_value_int(argv[1]));
}

// tv_todate(value, kind, dateformat): CAST(value AS datetime) (kind 0), AS date (1) or AS
// smalldatetime (2) in the stored form, rounded to the type and refused outside its range.
void ToDate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    TsqlMoment m;
    if (!MomentOf(ctx, argv[0], TextOf(argv[2]), m))
        return;
    const int kind = sqlite3_value_int(argv[1]);
    TsqlMoment held;
    QString error;
    if (!HoldMoment(m, kind == 1 ? DateKind::Date : kind == 2 ? DateKind::SmallDatetime : DateKind::Datetime, held, error)) {
        ResultError(ctx, error);
        return;
    }
    ResultText(ctx, StoredMoment(held));
}

} // namespace

void RegisterTsqlFunctions(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    static int kLeft = 1;
    static int kName = 1;
    struct Entry {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
        void* data;
    };
    const Entry entries[] = {
        {"tv_charindex", 3, &CharIndex, nullptr}, {"tv_left", 2, &LeftRight, &kLeft},       {"tv_right", 2, &LeftRight, nullptr},
        {"tv_concat", -1, &Concat, nullptr},      {"tv_replicate", 2, &Replicate, nullptr}, {"tv_str", 3, &Str, nullptr},
        {"tv_isnumeric", 1, &IsNumeric, nullptr}, {"tv_dateadd", 4, &DateAddFunction, nullptr}, {"tv_datediff", 4, &DateDiffFunction, nullptr},
        {"tv_datepart", 4, &DatePartFunction, nullptr}, {"tv_datename", 4, &DatePartFunction, &kName}, {"tv_convert", 6, &ConvertFunction, nullptr},
        {"tv_todate", 3, &ToDate, nullptr},       {"tv_datalength", 2, &DataLength, nullptr}, {"tv_replace", 3, &Replace, nullptr},
        {"tv_substring", 3, &Substring, nullptr},
    };
    for (const Entry& e : entries)
        sqlite3_create_function(db, e.name, e.args, flags, e.data, e.fn, nullptr, nullptr);
}

} // namespace tv::ado
