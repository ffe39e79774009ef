// SQLite: the text functions that SQL Server's Greek collation defines beyond the comparison, and
// the upkeep of indexes ordered by that comparison.
//
// Invariants:
//  1. UPPER and LOWER map each character by itself, as SQL Server does: Greek and every other
//     script fold ('ά' → 'Ά', 'ς' → 'Σ'), accents stay, and the length never changes ('ß' and
//     'ΐ', which have no single capital, stay as they are). SQLite's own fold ASCII alone.
//  2. A database records in user_version the order its text indexes were built in; one built
//     under an earlier order is indexed again when it is opened, so that a lookup through an
//     index finds what a scan finds.
#include "platform/ado/SqliteTextFunctions.h"

#include <QtCore/QChar>

#include <string>

namespace tv::ado {

namespace {

// The order of the collation TVCI: 0 compared code points, 1 is linguistic (base letters first).
constexpr int kCollationOrder = 1;

template <char32_t (*Map)(char32_t)>
void MapCase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = static_cast<const char16_t*>(sqlite3_value_text16(argv[0]));
    const int units = sqlite3_value_bytes16(argv[0]) / 2;
    if (!text) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    std::u16string out(text, static_cast<size_t>(units));
    for (size_t i = 0; i < out.size(); ++i) {
        if (QChar::isHighSurrogate(out[i]) && i + 1 < out.size() && QChar::isLowSurrogate(out[i + 1])) {
            const char32_t mapped = Map(QChar::surrogateToUcs4(out[i], out[i + 1]));
            if (QChar::requiresSurrogates(mapped)) {
                out[i] = QChar::highSurrogate(mapped);
                out[i + 1] = QChar::lowSurrogate(mapped);
            }
            ++i;
            continue;
        }
        const char32_t mapped = Map(out[i]);
        if (!QChar::requiresSurrogates(mapped))
            out[i] = static_cast<char16_t>(mapped);
    }
    sqlite3_result_text16(ctx, out.data(), static_cast<int>(out.size() * 2), SQLITE_TRANSIENT);
}

char32_t Upper(char32_t c) { return QChar::toUpper(c); }
char32_t Lower(char32_t c) { return QChar::toLower(c); }

int UserVersion(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        version = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return version;
}

} // namespace

void RegisterTextFunctions(sqlite3* db)
{
    constexpr int flags = SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function(db, "upper", 1, flags, nullptr, &MapCase<&Upper>, nullptr, nullptr);
    sqlite3_create_function(db, "lower", 1, flags, nullptr, &MapCase<&Lower>, nullptr, nullptr);
}

void MarkCollationOrder(sqlite3* db)
{
    sqlite3_exec(db, ("PRAGMA user_version = " + std::to_string(kCollationOrder)).c_str(), nullptr, nullptr, nullptr);
}

void ReindexUnderCollationOrder(sqlite3* db)
{
    const int version = UserVersion(db);
    if (version < 0 || version >= kCollationOrder || sqlite3_db_readonly(db, "main") == 1)
        return;
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return;  // another connection writes now: the next opening does it
    if (UserVersion(db) < kCollationOrder && sqlite3_exec(db, "REINDEX TVCI", nullptr, nullptr, nullptr) == SQLITE_OK)
        MarkCollationOrder(db);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

} // namespace tv::ado
