// The criteria texts of a recordset's Filter and Find, parsed once and evaluated on the typed
// values of a row.
//
// Syntax: `Field op value` clauses joined by AND / OR (AND binds tighter) with parentheses;
// op is one of = <> < > <= >= LIKE; a field name may be written in [brackets]; a value is a
// quoted text ('..' or "..", the quote doubled inside), a date in #..#, a number or NULL.
// LIKE takes * or % for any run of characters (and _ for one) and compares as the database does,
// without regard to case. Comparisons follow the field's type: text with text (case-blind,
// trailing blanks ignored), numbers as numbers, dates as dates. A NULL field matches only
// `= NULL`; `<> NULL` matches every other value.
#pragma once

#include "platform/ado/Variant.h"

#include <QtCore/QString>

#include <functional>
#include <memory>

namespace tv::ado {

class Criteria {
public:
    // The value of the named field in the row being tested; raises _com_error
    // (adErrItemNotFound) for a field the row does not have.
    using FieldValue = std::function<_variant_t(const QString& name)>;

    // Parses `text`; raises _com_error adErrInvalidArgument (3001) for a malformed criteria text.
    // An empty text gives criteria that match every row.
    static Criteria Parse(const QString& text);

    // Whether the row matches. Raises _com_error adErrInvalidArgument when a value cannot be
    // compared with the field's type (a text that is no number against a number field), and
    // what `value` raises.
    bool Matches(const FieldValue& value) const;
    // Whether the text was one comparison (what Find accepts).
    bool IsSingleClause() const;
    bool IsEmpty() const { return !m_root; }

    struct Node;

private:
    std::shared_ptr<const Node> m_root;
};

} // namespace tv::ado
