#include "platform/office/WorkbookFormula.h"

#include "platform/mfc/Collation.h"
#include "platform/office/ExcelWorkbook.h"
#include "platform/office/NumberFormat.h"
#include "platform/office/TextValue.h"
#include "platform/office/XlsxReader.h"
#include "platform/win32/Locale.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace tv::office {

namespace {

constexpr qsizetype kMaxFormulaLength = 8192;

// ---- values ----

struct Val {
    enum Kind { Empty, Number, Text, Bool, Error, Unknown } kind = Empty;
    double number = 0;
    QString text;
    CellError error = CellError::Value;

    static Val Of(double n) { return {Number, n, {}, {}}; }
    static Val Of(bool b) { return {Bool, b ? 1.0 : 0.0, {}, {}}; }
    static Val Of(QString s) { return {Text, 0, std::move(s), {}}; }
    static Val Fail(CellError e) { return {Error, 0, {}, e}; }
};

// Thrown where a formula meets what is not computed (invariant 2).
struct NotComputed {};

Val FromVariant(const _variant_t& v)
{
    switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL: return {};
    case VT_BSTR: return v.BstrText().isEmpty() ? Val() : Val::Of(v.BstrText());
    case VT_BOOL: return Val::Of(v.boolVal != VARIANT_FALSE);
    case VT_ERROR: return Val::Fail(static_cast<CellError>(static_cast<unsigned>(v.scode) & 0xFFFFu));
    case VT_DATE: return Val::Of(ExcelSerialFromOleDate(v.date));
    default: break;
    }
    try {
        return Val::Of(static_cast<double>(v));
    } catch (const _com_error&) {
        return {};
    }
}

_variant_t ToVariant(const Val& v)
{
    switch (v.kind) {
    case Val::Number: return _variant_t(v.number == 0 ? 0.0 : v.number);
    case Val::Text: return _variant_t(v.text);
    case Val::Bool: return _variant_t(v.number != 0);
    case Val::Error: return ErrorValue(v.error);
    default: return _variant_t();
    }
}

// A number from a value; false with `error` set when it is none.
bool ToNumber(const Val& v, double& n, Val& error)
{
    switch (v.kind) {
    case Val::Empty: n = 0; return true;
    case Val::Number:
    case Val::Bool: n = v.number; return true;
    case Val::Error: error = v; return false;
    case Val::Text:
        if (NumberFromText(v.text, tv::UserLocale(), n))
            return true;
        error = Val::Fail(CellError::Value);
        return false;
    case Val::Unknown: break;
    }
    throw NotComputed();
}

QString ToText(const Val& v)
{
    switch (v.kind) {
    case Val::Number: return ShowValue(_variant_t(v.number), QString(), tv::UserLocale());
    case Val::Bool: return v.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Val::Text: return v.text;
    default: return QString();
    }
}

// ---- formulas as trees ----

struct Node {
    enum Kind { Number, Text, Bool, Error, Missing, Ref, Range, Negate, Plus, Percent, Chain, Call } kind = Missing;
    double number = 0;
    CellError error = CellError::Value;   // Error: the error
    QString text;                       // Text: the text; Ref: the sheet's name (empty: own); Call: the name
    bool ownSheet = true;
    ExcelArea area;
    bool single = false;                // Ref: one cell named as such
    bool grouped = false;               // written in parentheses of its own
    std::vector<Node> operands;         // Chain: the operands; Call: the arguments; Range: its two ends; Negate...: one
    std::vector<QString> operators;     // Chain: the operator before each operand after the first
};

// The least area that holds both.
ExcelArea Spanning(const ExcelArea& a, const ExcelArea& b)
{
    return {std::min(a.firstRow, b.firstRow), std::min(a.firstColumn, b.firstColumn), std::max(a.lastRow, b.lastRow),
            std::max(a.lastColumn, b.lastColumn)};
}

// A recursive-descent reader of one formula; any text it does not take fails the whole.
class Parser {
public:
    explicit Parser(const QString& text) : m_s(text) {}

    bool Parse(Node& root)
    {
        m_i = 1;   // after "="
        if (!m_s.startsWith(u'=') || m_s.size() > kMaxFormulaLength || !Comparison(root))
            return false;
        Blanks();
        return m_i == m_s.size();
    }

private:
    void Blanks()
    {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
    }
    bool Take(const QString& op)
    {
        Blanks();
        if (m_s.mid(m_i, op.size()) != op)
            return false;
        m_i += op.size();
        return true;
    }
    // One level of left-associative operators, gathered into one chain; the longer of two
    // operators that begin alike is listed first.
    template <typename Next>
    bool Level(Node& out, std::initializer_list<const char*> ops, Next next)
    {
        if (!(this->*next)(out))
            return false;
        bool chained = false;
        for (;;) {
            QString matched;
            for (const char* op : ops)
                if (Take(QLatin1String(op))) {
                    matched = QLatin1String(op);
                    break;
                }
            if (matched.isEmpty())
                return true;
            Node operand;
            if (!(this->*next)(operand))
                return false;
            if (!chained) {
                Node chain;
                chain.kind = Node::Chain;
                chain.operands.push_back(std::move(out));
                out = std::move(chain);
                chained = true;
            }
            out.operators.push_back(matched);
            out.operands.push_back(std::move(operand));
        }
    }
    bool Comparison(Node& out) { return Level(out, {"<>", "<=", ">=", "=", "<", ">"}, &Parser::Concatenation); }
    bool Concatenation(Node& out) { return Level(out, {"&"}, &Parser::Additive); }
    bool Additive(Node& out) { return Level(out, {"+", "-"}, &Parser::Multiplicative); }
    bool Multiplicative(Node& out) { return Level(out, {"*", "/"}, &Parser::Power); }
    bool Power(Node& out) { return Level(out, {"^"}, &Parser::PercentOf); }
    bool PercentOf(Node& out)
    {
        if (!Signed(out))
            return false;
        while (Take(QStringLiteral("%"))) {
            Node inner = std::move(out);
            out = Node();
            out.kind = Node::Percent;
            out.operands.push_back(std::move(inner));
        }
        return true;
    }
    bool Signed(Node& out)
    {
        Blanks();
        if (m_i < m_s.size() && (m_s[m_i] == u'-' || m_s[m_i] == u'+')) {
            const Node::Kind kind = m_s[m_i++] == u'-' ? Node::Negate : Node::Plus;
            Node inner;
            if (!Deeper([&] { return Signed(inner); }))
                return false;
            out = Node();
            out.kind = kind;
            out.operands.push_back(std::move(inner));
            return true;
        }
        return Spanned(out);
    }
    // References joined by ':' into the area that spans them: "A1:B2:C3", "(A1):B2",
    // "Φύλλο2!A1:Φύλλο2!B2", "IF(X,A1,A2):B9". Two references of one sheet written as such are
    // one reference at once; any other end is worked out when the formula is (Range), and each
    // such span nests one level deeper.
    bool Spanned(Node& out)
    {
        if (!Primary(out))
            return false;
        const int depth = m_depth;
        while (m_i < m_s.size() && m_s[m_i] == u':') {
            ++m_i;
            Node end;
            if (!Primary(end) || !MayBeReference(out) || !MayBeReference(end))
                return false;
            if (out.kind == Node::Ref && end.kind == Node::Ref && out.ownSheet == end.ownSheet &&
                (out.ownSheet || out.text.compare(end.text, Qt::CaseInsensitive) == 0)) {
                out.area = Spanning(out.area, end.area);
                out.single = false;
                out.grouped = false;
                continue;
            }
            if (++m_depth > kMaxNesting)
                return false;
            Node range;
            range.kind = Node::Range;
            range.operands.push_back(std::move(out));
            range.operands.push_back(std::move(end));
            out = std::move(range);
        }
        m_depth = depth;
        return true;
    }
    // Whether the node may stand for a reference: a reference, a span of them, one after a
    // unary plus, or what IF returns.
    static bool MayBeReference(const Node& node)
    {
        switch (node.kind) {
        case Node::Ref:
        case Node::Range: return true;
        case Node::Plus: return MayBeReference(node.operands[0]);
        case Node::Call: return node.text == QLatin1String("IF");
        default: return false;
        }
    }
    template <typename F>
    bool Deeper(F f)
    {
        if (++m_depth > kMaxNesting)
            return false;
        const bool ok = f();
        --m_depth;
        return ok;
    }
    bool Primary(Node& out)
    {
        Blanks();
        if (m_i >= m_s.size())
            return false;
        const QChar c = m_s[m_i];
        if (c == u'(') {
            ++m_i;
            if (!Deeper([&] { return Comparison(out); }) || !Take(QStringLiteral(")")))
                return false;
            out.grouped = true;
            return true;
        }
        if (c == u'"')
            return TextLiteral(out);
        if (c == u'#')
            return ErrorLiteral(out);
        if (c.isDigit() || (c == u'.' && m_i + 1 < m_s.size() && m_s[m_i + 1].isDigit()))
            return NumberLiteral(out);
        if (c == u'\'')
            return QuotedSheet(out);
        const QString name = Word();
        if (name.isEmpty())
            return false;
        if (m_i < m_s.size() && m_s[m_i] == u'!') {
            ++m_i;
            out.ownSheet = false;
            out.text = name;
            return SheetArea(out);
        }
        Blanks();
        if (m_i < m_s.size() && m_s[m_i] == u'(') {
            ++m_i;
            return Deeper([&] { return Call(name.toUpper(), out); });
        }
        if (name.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 || name.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
            out.kind = Node::Bool;
            out.number = name.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ? 1 : 0;
            return true;
        }
        return Area(name, out);
    }
    // A run of the characters of names and references.
    QString Word()
    {
        const qsizetype start = m_i;
        while (m_i < m_s.size() && (m_s[m_i].isLetterOrNumber() || m_s[m_i] == u'_' || m_s[m_i] == u'.' || m_s[m_i] == u'$'))
            ++m_i;
        return m_s.mid(start, m_i - start);
    }
    bool QuotedSheet(Node& out)
    {
        QString name;
        for (++m_i; m_i < m_s.size(); ++m_i) {
            if (m_s[m_i] != u'\'') {
                name += m_s[m_i];
            } else if (m_i + 1 < m_s.size() && m_s[m_i + 1] == u'\'') {
                name += u'\'';
                ++m_i;
            } else {
                break;
            }
        }
        if (m_i + 1 >= m_s.size() || m_s[m_i + 1] != u'!')
            return false;
        m_i += 2;
        out.ownSheet = false;
        out.text = name;
        return SheetArea(out);
    }
    // The area after "Sheet!"; a reference that was moved off the sheet is "Sheet!#REF!".
    bool SheetArea(Node& out)
    {
        if (m_i < m_s.size() && m_s[m_i] == u'#') {
            out = Node();
            return ErrorLiteral(out);
        }
        return Area(Word(), out);
    }
    // An error value written as Excel names it: "#REF!", "#DIV/0!".
    bool ErrorLiteral(Node& out)
    {
        for (const CellError error : {CellError::Null, CellError::Div0, CellError::Value, CellError::Ref, CellError::Name,
                                      CellError::Num, CellError::NA}) {
            const QString name = ErrorName(ErrorValue(error));
            if (m_s.mid(m_i, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
                m_i += name.size();
                out.kind = Node::Error;
                out.error = error;
                return true;
            }
        }
        return false;
    }
    // "A1", "A1:B2" or "A:C" from its first word on. A ':' that a cell or a column does not
    // follow is left to Spanned ("A1:Φύλλο2!B2", "A1:IF(...)").
    bool Area(const QString& first, Node& out)
    {
        out.kind = Node::Ref;
        int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
        const bool cell = ParseCellName(first, r1, c1);
        const qsizetype colon = m_i;
        if (colon < m_s.size() && m_s[colon] == u':') {
            ++m_i;
            const QString last = Word();
            const bool followed = m_i < m_s.size() && (m_s[m_i] == u'(' || m_s[m_i] == u'!');
            if (cell && !followed && ParseCellName(last, r2, c2)) {
                out.area = Spanning({r1, c1, r1, c1}, {r2, c2, r2, c2});
                return true;
            }
            const auto column = [](QString letters, int& n) {
                letters.remove(u'$');
                int row = 0;
                return !letters.isEmpty() && std::all_of(letters.begin(), letters.end(), [](QChar ch) { return ch.isLetter(); }) &&
                       ParseCellName(letters + QStringLiteral("1"), row, n);
            };
            if (!cell && !followed && column(first, c1) && column(last, c2)) {
                out.area = {1, std::min(c1, c2), kMaxSheetRows, std::max(c1, c2)};
                return true;
            }
            m_i = colon;
        }
        out.single = true;
        out.area = {r1, c1, r1, c1};
        return cell;
    }
    bool TextLiteral(Node& out)
    {
        out.kind = Node::Text;
        for (++m_i; m_i < m_s.size(); ++m_i) {
            if (m_s[m_i] != u'"') {
                out.text += m_s[m_i];
            } else if (m_i + 1 < m_s.size() && m_s[m_i + 1] == u'"') {
                out.text += u'"';
                ++m_i;
            } else {
                ++m_i;
                return true;
            }
        }
        return false;   // no closing quote
    }
    bool NumberLiteral(Node& out)
    {
        const qsizetype start = m_i;
        while (m_i < m_s.size() && (m_s[m_i].isDigit() || m_s[m_i] == u'.'))
            ++m_i;
        if (m_i < m_s.size() && (m_s[m_i] == u'E' || m_s[m_i] == u'e')) {
            qsizetype j = m_i + 1;
            if (j < m_s.size() && (m_s[j] == u'+' || m_s[j] == u'-'))
                ++j;
            if (j < m_s.size() && m_s[j].isDigit()) {
                m_i = j;
                while (m_i < m_s.size() && m_s[m_i].isDigit())
                    ++m_i;
            }
        }
        bool ok = false;
        out.kind = Node::Number;
        out.number = m_s.mid(start, m_i - start).toDouble(&ok);
        return ok;
    }
    bool Call(const QString& name, Node& out)
    {
        out.kind = Node::Call;
        out.text = name;
        if (!Take(QStringLiteral(")"))) {
            do {
                Blanks();
                Node argument;
                const bool missing = m_i < m_s.size() && (m_s[m_i] == u',' || m_s[m_i] == u')');
                if (!missing && !Comparison(argument))
                    return false;
                out.operands.push_back(std::move(argument));
            } while (Take(QStringLiteral(",")));
            if (!Take(QStringLiteral(")")))
                return false;
        }
        const size_t n = out.operands.size();
        if (name == QLatin1String("SUM") || name == QLatin1String("AVERAGE") || name == QLatin1String("MIN") ||
            name == QLatin1String("MAX") || name == QLatin1String("COUNT"))
            return n >= 1 && n <= 255;
        if (name == QLatin1String("ROUND"))
            return n == 2;
        if (name == QLatin1String("IF"))
            return n == 2 || n == 3;
        return false;   // a function that is not computed
    }

    const QString& m_s;
    qsizetype m_i = 0;
    int m_depth = 0;
};

struct Parsed {
    bool ok = false;
    Node root;
};

// A reference to an area of a sheet, or (no sheet) a value.
struct Operand {
    const ExcelSheet* sheet = nullptr;
    ExcelArea area;
    Val value;
};

// ---- the engine ----

// The numbers a range or a function's arguments give the functions that take many: their sum
// (a double-double sum, so that it hardly depends on the order the numbers are added in), how
// many there are, the least and the greatest, and the first error met.
struct Tally {
    double sum = 0;
    double carry = 0;                   // what the sum has not taken of the numbers' exact sum
    double least = std::numeric_limits<double>::infinity();
    double greatest = -std::numeric_limits<double>::infinity();
    qint64 count = 0;
    bool failed = false;
    CellError error = CellError::Value;
    int errorRow = 0, errorColumn = 0;  // of the cell that holds the error
    bool unknown = false;               // it reads a formula without a value (invariant 2)

    static Tally Of(double n)
    {
        Tally t;
        t.sum = n;
        t.least = t.greatest = n;
        t.count = 1;
        return t;
    }
    static Tally Failing(CellError error, int row = 0, int column = 0)
    {
        Tally t;
        t.failed = true;
        t.error = error;
        t.errorRow = row;
        t.errorColumn = column;
        return t;
    }
    double Sum() const { return sum + carry; }

    // `first`, then `second`: the first one's error wins.
    static Tally Then(const Tally& first, const Tally& second)
    {
        Tally t = first.failed || !second.failed ? first : second;
        const double s = first.sum + second.sum;
        const double back = s - first.sum;
        const double lost = (first.sum - (s - back)) + (second.sum - back);
        const double carry = first.carry + second.carry + lost;
        t.sum = s + carry;
        t.carry = carry - (t.sum - s);
        t.least = std::min(first.least, second.least);
        t.greatest = std::max(first.greatest, second.greatest);
        t.count = first.count + second.count;
        t.unknown = first.unknown || second.unknown;
        return t;
    }
    // Two columns of one area: the error met first row by row wins.
    static Tally Beside(const Tally& left, const Tally& right)
    {
        Tally t = Then(left, right);
        if (left.failed && right.failed && std::pair(right.errorRow, right.errorColumn) < std::pair(left.errorRow, left.errorColumn)) {
            t.error = right.error;
            t.errorRow = right.errorRow;
            t.errorColumn = right.errorColumn;
        }
        return t;
    }
};

// The cells of one column of a sheet, and over them a segment tree of their tallies: a range
// of the column is a few nodes of the tree, so a range is recorded once and summed in
// logarithmic time, whatever its length.
struct Column {
    const ExcelSheet* sheet = nullptr;
    int column = 0;
    std::vector<int> rows;                  // of its cells, ascending
    std::vector<const ExcelCell*> cells;
    std::vector<Val> results;               // of its formula cells, by position
    int base = 0;                           // the node of the cell at position p is base + p
    int leaves = 0;                         // the tree's leaves, a power of two; 0: no tree yet
    int treeBase = 0;                       // the node of tree node i (1 ≤ i < leaves) is treeBase + i
    std::vector<Tally> tallies;             // of the tree nodes

    int Size() const { return static_cast<int>(rows.size()); }
    bool IsFormula(int p) const { return p < Size() && !cells[static_cast<size_t>(p)]->formula.isEmpty(); }
    // The position of the row's cell; -1 when the column has none there.
    int PositionOf(int row) const
    {
        const auto found = std::lower_bound(rows.begin(), rows.end(), row);
        return found != rows.end() && *found == row ? static_cast<int>(found - rows.begin()) : -1;
    }
    // The tree nodes that make up the rows first..last, in the order of the rows (a node at or
    // after `leaves` is the leaf of position node - leaves).
    void Parts(int first, int last, std::vector<int>& out) const
    {
        int l = static_cast<int>(std::lower_bound(rows.begin(), rows.end(), first) - rows.begin()) + leaves;
        int r = static_cast<int>(std::upper_bound(rows.begin(), rows.end(), last) - rows.begin()) + leaves;
        std::vector<int> fromRight;
        for (; l < r; l >>= 1, r >>= 1) {
            if (l & 1)
                out.push_back(l++);
            if (r & 1)
                fromRight.push_back(--r);
        }
        out.insert(out.end(), fromRight.rbegin(), fromRight.rend());
    }
};

} // namespace

class FormulaResults::Engine {
public:
    explicit Engine(const ExcelWorkbook& book) : m_book(book) {}

    _variant_t Value(const ExcelSheet& sheet, int row, int column)
    {
        const ExcelCell* cell = sheet.Find(row, column);
        if (!cell)
            return _variant_t();
        if (cell->formula.isEmpty())
            return cell->value;
        Column& c = *ColumnOf(&sheet, column);
        const int p = c.PositionOf(row);
        if (!Done(c.base + p))
            Solve(c.base + p);
        return ToVariant(c.results[static_cast<size_t>(p)]);
    }

private:
    // What a node of the dependency graph is: a formula cell or a node of a column's tree.
    struct NodeOf {
        Column* column;
        int local;   // the cell's position or the tree node
        bool tree;
    };
    static constexpr quint8 kOnStack = 1, kDone = 2;

    bool Done(int node) const { return (m_state[static_cast<size_t>(node)] & kDone) != 0; }

    // The first of `count` new nodes of the column.
    int Allocate(Column* column, int count, bool tree)
    {
        const int first = static_cast<int>(m_nodes.size());
        for (int i = 0; i < count; ++i)
            m_nodes.push_back({column, i, tree});
        m_index.resize(m_nodes.size(), -1);
        m_low.resize(m_nodes.size(), -1);
        m_state.resize(m_nodes.size(), 0);
        return first;
    }

    // The column of the sheet; null when it has no cell. The sheet's columns are gathered at
    // its first use, in one pass over its cells.
    Column* ColumnOf(const ExcelSheet* sheet, int column)
    {
        auto [indexed, fresh] = m_sheets.try_emplace(sheet);
        std::map<int, Column>& columns = indexed->second;
        if (fresh) {
            for (const auto& [position, cell] : sheet->Cells()) {
                Column& c = columns[position.second];
                c.rows.push_back(position.first);
                c.cells.push_back(&cell);
            }
            for (auto& [number, c] : columns) {
                c.sheet = sheet;
                c.column = number;
                c.results.resize(c.rows.size());
                c.base = Allocate(&c, c.Size(), false);
            }
        }
        const auto found = columns.find(column);
        return found == columns.end() ? nullptr : &found->second;
    }

    // The column's tree, made at its first use; a column without formulas gets its tallies at once.
    void EnsureTree(Column& c)
    {
        if (c.leaves > 0)
            return;
        c.leaves = 1;
        while (c.leaves < c.Size())
            c.leaves <<= 1;
        c.treeBase = Allocate(&c, c.leaves, true);
        c.tallies.resize(static_cast<size_t>(c.leaves));
        bool formulas = false;
        for (int p = 0; p < c.Size() && !formulas; ++p)
            formulas = c.IsFormula(p);
        if (formulas)
            return;
        for (int i = c.leaves - 1; i >= 1; --i) {
            TallyNode(c, i);
            m_state[static_cast<size_t>(c.treeBase + i)] = kDone;
        }
    }

    // The graph node of tree node (or leaf) i of the column; -1 for a leaf without a formula.
    static int NodeFor(const Column& c, int i)
    {
        if (i < c.leaves)
            return c.treeBase + i;
        const int p = i - c.leaves;
        return c.IsFormula(p) ? c.base + p : -1;
    }

    Tally LeafTally(const Column& c, int p) const
    {
        if (p >= c.Size())
            return {};
        const ExcelCell& cell = *c.cells[static_cast<size_t>(p)];
        const Val v = cell.formula.isEmpty() ? FromVariant(cell.value) : c.results[static_cast<size_t>(p)];
        Tally t;
        switch (v.kind) {
        case Val::Number: return Tally::Of(v.number);
        case Val::Error: return Tally::Failing(v.error, c.rows[static_cast<size_t>(p)], c.column);
        case Val::Unknown: t.unknown = true; return t;
        default: return t;
        }
    }
    Tally TallyOf(const Column& c, int i) const
    {
        return i >= c.leaves ? LeafTally(c, i - c.leaves) : c.tallies[static_cast<size_t>(i)];
    }
    void TallyNode(Column& c, int i) { c.tallies[static_cast<size_t>(i)] = Tally::Then(TallyOf(c, 2 * i), TallyOf(c, 2 * i + 1)); }

    const Parsed& ParsedOf(const QString& formula)
    {
        auto found = m_parsed.find(formula);
        if (found == m_parsed.end()) {
            auto parsed = std::make_shared<Parsed>();
            parsed->ok = Parser(formula).Parse(parsed->root);
            found = m_parsed.insert(formula, parsed);
        }
        return *found.value();
    }

    // The sheet a reference names; null for a sheet that does not exist.
    const ExcelSheet* SheetOf(const Node& ref, const ExcelSheet* own) const
    {
        if (ref.ownSheet)
            return own;
        for (const auto& sheet : m_book.sheets)
            if (sheet->Name().compare(ref.text, Qt::CaseInsensitive) == 0)
                return sheet.get();
        return nullptr;
    }

    static bool OneCell(const ExcelArea& a) { return a.firstRow == a.lastRow && a.firstColumn == a.lastColumn; }

    // Calls f(column) for the columns of the area that hold cells.
    template <typename F>
    void ForColumns(const ExcelSheet* sheet, const ExcelArea& a, F f)
    {
        ColumnOf(sheet, a.firstColumn);   // gathers the sheet's columns
        std::map<int, Column>& columns = m_sheets[sheet];
        for (auto it = columns.lower_bound(a.firstColumn); it != columns.end() && it->first <= a.lastColumn; ++it)
            f(it->second);
    }

    // The nodes a formula reads: the formula cells of its references and the tree nodes of
    // its ranges. A span whose ends are known only when it is worked out (Range) reads, on each
    // sheet, the area that spans every reference its ends may give.
    void Reads(const Node& node, const ExcelSheet* own, std::vector<int>& out)
    {
        if (node.kind == Node::Ref) {
            if (const ExcelSheet* sheet = SheetOf(node, own))
                ReadsArea(sheet, node.area, out);
            return;
        }
        if (node.kind == Node::Range) {
            std::map<const ExcelSheet*, ExcelArea> spans;
            EndsOf(node, own, spans);
            for (const auto& [sheet, area] : spans)
                ReadsArea(sheet, area, out);
        }
        for (const Node& operand : node.operands)
            Reads(operand, own, out);
    }

    // The areas of the references a node may give where a reference is taken, spanned sheet by sheet.
    void EndsOf(const Node& node, const ExcelSheet* own, std::map<const ExcelSheet*, ExcelArea>& spans) const
    {
        if (node.kind == Node::Ref) {
            if (const ExcelSheet* sheet = SheetOf(node, own)) {
                const auto [at, fresh] = spans.try_emplace(sheet, node.area);
                if (!fresh)
                    at->second = Spanning(at->second, node.area);
            }
            return;
        }
        if (node.kind == Node::Call && node.text == QLatin1String("IF")) {
            for (size_t i = 1; i < node.operands.size(); ++i)
                EndsOf(node.operands[i], own, spans);
            return;
        }
        if (node.kind == Node::Range || node.kind == Node::Plus)
            for (const Node& operand : node.operands)
                EndsOf(operand, own, spans);
    }

    void ReadsArea(const ExcelSheet* sheet, const ExcelArea& a, std::vector<int>& out)
    {
        if (OneCell(a)) {
            Column* c = ColumnOf(sheet, a.firstColumn);
            const int p = c ? c->PositionOf(a.firstRow) : -1;
            if (p >= 0 && c->IsFormula(p))
                out.push_back(c->base + p);
            return;
        }
        std::vector<int> parts;
        ForColumns(sheet, a, [&](Column& c) {
            EnsureTree(c);
            parts.clear();
            c.Parts(a.firstRow, a.lastRow, parts);
            for (const int i : parts)
                if (const int n = NodeFor(c, i); n >= 0 && !Done(n))
                    out.push_back(n);
        });
    }

    std::vector<int> Successors(int node)
    {
        const NodeOf of = m_nodes[static_cast<size_t>(node)];   // a copy: reading adds nodes
        Column& c = *of.column;
        std::vector<int> next;
        if (of.tree) {
            for (const int child : {2 * of.local, 2 * of.local + 1})
                if (const int n = NodeFor(c, child); n >= 0)
                    next.push_back(n);
            return next;
        }
        const Parsed& parsed = ParsedOf(c.cells[static_cast<size_t>(of.local)]->formula);
        if (parsed.ok)
            Reads(parsed.root, c.sheet, next);
        return next;
    }

    // Works out the node and every node it needs, dependencies first (invariant 5): Tarjan's
    // strongly connected components on an explicit stack.
    void Solve(int root)
    {
        struct Frame {
            int node;
            std::vector<int> next;
            size_t at = 0;
        };
        std::vector<int> stack;
        std::vector<Frame> calls;
        const auto at = [](std::vector<int>& v, int node) -> int& { return v[static_cast<size_t>(node)]; };
        const auto enter = [&](int node) {
            at(m_index, node) = at(m_low, node) = m_counter++;
            stack.push_back(node);
            m_state[static_cast<size_t>(node)] |= kOnStack;
            calls.push_back({node, Successors(node), 0});
        };
        enter(root);
        while (!calls.empty()) {
            Frame& frame = calls.back();
            if (frame.at < frame.next.size()) {
                const int next = frame.next[frame.at++];
                if (Done(next))
                    continue;
                if (at(m_index, next) < 0) {
                    enter(next);   // `frame` is not used after this
                    continue;
                }
                if (m_state[static_cast<size_t>(next)] & kOnStack)
                    at(m_low, frame.node) = std::min(at(m_low, frame.node), at(m_index, next));
                continue;
            }
            const int node = frame.node;
            if (at(m_low, node) == at(m_index, node)) {
                std::vector<int> members;
                int member = 0;
                do {
                    member = stack.back();
                    stack.pop_back();
                    members.push_back(member);
                } while (member != node);
                const bool readsItself = std::find(frame.next.begin(), frame.next.end(), node) != frame.next.end();
                Finish(members, members.size() > 1 || readsItself);
            }
            calls.pop_back();
            if (!calls.empty())
                at(m_low, calls.back().node) = std::min(at(m_low, calls.back().node), at(m_low, node));
        }
    }

    // Gives the members of a strongly connected component their results.
    void Finish(std::vector<int>& members, bool circle)
    {
        if (!circle) {
            Work(members.front());
        } else {
            // The cells of a circle are 0 (invariant 4); then the tree nodes in it, each after
            // its children.
            for (const int n : members)
                if (const NodeOf of = m_nodes[static_cast<size_t>(n)]; !of.tree)
                    of.column->results[static_cast<size_t>(of.local)] = Val::Of(0.0);
            std::sort(members.begin(), members.end(), [&](int a, int b) {
                const NodeOf& x = m_nodes[static_cast<size_t>(a)];
                const NodeOf& y = m_nodes[static_cast<size_t>(b)];
                return std::tuple(x.column, -x.local) < std::tuple(y.column, -y.local);
            });
            for (const int n : members)
                if (m_nodes[static_cast<size_t>(n)].tree)
                    Work(n);
        }
        for (const int n : members)
            m_state[static_cast<size_t>(n)] = kDone;
    }

    void Work(int node)
    {
        const NodeOf of = m_nodes[static_cast<size_t>(node)];   // a copy: working may add nodes
        if (of.tree)
            TallyNode(*of.column, of.local);
        else
            of.column->results[static_cast<size_t>(of.local)] = Compute(*of.column, of.local);
    }

    Val Compute(const Column& c, int p)
    {
        const Parsed& parsed = ParsedOf(c.cells[static_cast<size_t>(p)]->formula);
        if (!parsed.ok)
            return {Val::Unknown, 0, {}, {}};
        try {
            const Node& root = parsed.root;
            const bool lastAddition = root.kind == Node::Chain && !root.grouped &&
                                      (root.operators.back() == u'+' || root.operators.back() == u'-');
            Val v = root.kind == Node::Chain ? Chain(root, c.sheet, lastAddition) : Scalar(root, c.sheet);
            if (v.kind == Val::Empty)
                return Val::Of(0.0);   // a formula reading an empty cell shows 0
            if (v.kind == Val::Number && !std::isfinite(v.number))
                return Val::Fail(CellError::Num);
            return v;
        } catch (const NotComputed&) {
            return {Val::Unknown, 0, {}, {}};
        }
    }

    // The value of one cell as a formula reads it.
    Val CellValue(const ExcelSheet* sheet, int row, int column)
    {
        const ExcelCell* cell = sheet->Find(row, column);
        if (!cell)
            return {};
        if (cell->formula.isEmpty())
            return FromVariant(cell->value);
        const Column& c = *ColumnOf(sheet, column);
        const int p = c.PositionOf(row);
        const Val& v = c.results[static_cast<size_t>(p)];
        if (!Done(c.base + p) || v.kind == Val::Unknown)
            throw NotComputed();
        return v;
    }

    // The tally of the cells of an area; its parts are worked out already.
    Tally AreaTally(const ExcelSheet* sheet, const ExcelArea& a)
    {
        if (OneCell(a)) {
            const Column* c = ColumnOf(sheet, a.firstColumn);
            const int p = c ? c->PositionOf(a.firstRow) : -1;
            return p < 0 ? Tally() : LeafTally(*c, p);
        }
        Tally all;
        std::vector<int> parts;
        ForColumns(sheet, a, [&](Column& c) {
            EnsureTree(c);
            parts.clear();
            c.Parts(a.firstRow, a.lastRow, parts);
            Tally one;
            for (const int i : parts)
                one = Tally::Then(one, TallyOf(c, i));
            all = Tally::Beside(all, one);
        });
        return all;
    }

    Val Scalar(const Node& node, const ExcelSheet* own)
    {
        switch (node.kind) {
        case Node::Number: return Val::Of(node.number);
        case Node::Text: return Val::Of(node.text);
        case Node::Bool: return Val::Of(node.number != 0);
        case Node::Error: return Val::Fail(node.error);
        case Node::Missing: return {};
        case Node::Ref:
        case Node::Range: return ValueOf(Resolve(node, own));
        case Node::Plus: return Scalar(node.operands[0], own);
        case Node::Negate:
        case Node::Percent: {
            const Val v = Scalar(node.operands[0], own);
            double n = 0;
            Val error;
            if (!ToNumber(v, n, error))
                return error;
            return Val::Of(node.kind == Node::Negate ? -n : n / 100);
        }
        case Node::Chain: return Chain(node, own, false);
        case Node::Call: return Call(node, own);
        }
        return {};
    }

    // What a reference or a value gives where one value is wanted: the value of the one cell
    // a reference names.
    Val ValueOf(const Operand& operand)
    {
        if (!operand.sheet)
            return operand.value;
        if (!OneCell(operand.area))
            throw NotComputed();   // a range where one value is wanted
        return CellValue(operand.sheet, operand.area.firstRow, operand.area.firstColumn);
    }

    // A node as the functions that tell references from values take it: a reference stays a
    // reference through every operation that gives one (a unary plus, parentheses, the span of
    // two references, the branch IF takes); anything else is its value.
    Operand Resolve(const Node& node, const ExcelSheet* own)
    {
        switch (node.kind) {
        case Node::Ref: {
            const ExcelSheet* sheet = SheetOf(node, own);
            return sheet ? Operand{sheet, node.area, {}} : Operand{nullptr, {}, Val::Fail(CellError::Ref)};
        }
        case Node::Plus: return Resolve(node.operands[0], own);
        case Node::Range: return Span(node, own);
        case Node::Call:
            if (node.text == QLatin1String("IF")) {
                Val outcome;
                const Node* branch = Branch(node, own, outcome);
                return branch ? Resolve(*branch, own) : Operand{nullptr, {}, outcome};
            }
            break;
        default: break;
        }
        return {nullptr, {}, Scalar(node, own)};
    }

    // The area that spans the references of a Range's two ends; an end's error, or #VALUE!
    // where an end is no reference. Ends on two sheets are not computed.
    Operand Span(const Node& node, const ExcelSheet* own)
    {
        const Operand first = Resolve(node.operands[0], own);
        const Operand last = Resolve(node.operands[1], own);
        for (const Operand* end : {&first, &last})
            if (!end->sheet)
                return {nullptr, {}, end->value.kind == Val::Error ? end->value : Val::Fail(CellError::Value)};
        if (first.sheet != last.sheet)
            throw NotComputed();
        return {first.sheet, Spanning(first.area, last.area), {}};
    }

    // `last`: the chain is the formula's last operation, and its last operator an addition or a
    // subtraction: a result that is zero but for the binary error of the operands is 0, as
    // Excel (since Excel 97) computes the last operation of a formula.
    Val Chain(const Node& node, const ExcelSheet* own, bool last)
    {
        Val left = Scalar(node.operands[0], own);
        for (size_t i = 1; i < node.operands.size(); ++i)
            left = Apply(node.operators[i - 1], left, Scalar(node.operands[i], own), last && i + 1 == node.operands.size());
        return left;
    }

    // Whether x + y is zero but for the binary error of its operands: -y and x are one number to
    // Excel's 15 significant digits.
    static bool CancelsOut(double x, double y)
    {
        return x != 0 && QString::number(x, 'e', 14) == QString::number(-y, 'e', 14);
    }

    static Val Apply(const QString& op, const Val& a, const Val& b, bool towardsZero = false)
    {
        if (op == QLatin1String("&")) {
            if (a.kind == Val::Error || b.kind == Val::Error)
                return a.kind == Val::Error ? a : b;
            return Val::Of(ToText(a) + ToText(b));
        }
        if (op.front() == u'<' || op.front() == u'>' || op.front() == u'=')
            return Compare(op, a, b);
        double x = 0, y = 0;
        Val error;
        if (!ToNumber(a, x, error) || !ToNumber(b, y, error))
            return error;
        double r = 0;
        switch (op.front().unicode()) {
        case u'+': r = towardsZero && CancelsOut(x, y) ? 0.0 : x + y; break;
        case u'-': r = towardsZero && CancelsOut(x, -y) ? 0.0 : x - y; break;
        case u'*': r = x * y; break;
        case u'/':
            if (y == 0)
                return Val::Fail(CellError::Div0);
            r = x / y;
            break;
        default:
            if (x == 0 && y <= 0)
                return Val::Fail(y == 0 ? CellError::Num : CellError::Div0);
            r = std::pow(x, y);
            break;
        }
        return std::isfinite(r) ? Val::Of(r) : Val::Fail(CellError::Num);
    }

    // The spreadsheet's order: numbers, then texts, then booleans; an empty value is the other
    // side's zero, "" or FALSE. Texts compare in the linguistic order without regard to case:
    // base letters first ("Ήλιος" after "Βήτα", "é" before "f"), accents breaking ties ("e"
    // before "é", "αλφα" before "άλφα"); equal only when they differ in case alone.
    static Val Compare(const QString& op, Val a, Val b)
    {
        if (a.kind == Val::Error || b.kind == Val::Error)
            return a.kind == Val::Error ? a : b;
        if (a.kind == Val::Empty)
            a = b.kind == Val::Text ? Val::Of(QString()) : b.kind == Val::Bool ? Val::Of(false) : Val::Of(0.0);
        if (b.kind == Val::Empty)
            b = a.kind == Val::Text ? Val::Of(QString()) : a.kind == Val::Bool ? Val::Of(false) : Val::Of(0.0);
        const auto rank = [](const Val& v) { return v.kind == Val::Number ? 0 : v.kind == Val::Text ? 1 : 2; };
        int order = rank(a) - rank(b);
        if (order == 0 && a.kind == Val::Text)
            order = tv::CompareLinguistic(a.text, b.text);
        else if (order == 0)
            order = a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
        const bool result = op == QLatin1String("=")    ? order == 0
                            : op == QLatin1String("<>") ? order != 0
                            : op == QLatin1String("<")  ? order < 0
                            : op == QLatin1String(">")  ? order > 0
                            : op == QLatin1String("<=") ? order <= 0
                                                        : order >= 0;
        return Val::Of(result);
    }


    // The numbers of a function's arguments as SUM takes them: from references (a range, a
    // cell, or one that a function returns) only the numbers (their errors pass on), from other
    // arguments numbers, booleans and number texts; the first error met wins. COUNT counts
    // instead and passes no error on.
    Tally Numbers(const Node& call, const ExcelSheet* own, bool counting)
    {
        Tally all;
        for (const Node& argument : call.operands) {
            Tally one;
            const Operand operand = Resolve(argument, own);
            if (operand.sheet) {
                one = AreaTally(operand.sheet, operand.area);
                if (one.unknown)
                    throw NotComputed();
            } else {
                double n = 0;
                Val error;
                if (ToNumber(operand.value, n, error))
                    one = Tally::Of(n);
                else if (counting)
                    continue;
                else
                    one = Tally::Failing(error.error);
            }
            if (counting)
                one.failed = false;
            all = Tally::Then(all, one);
            if (all.failed)
                return all;
        }
        return all;
    }

    Val Call(const Node& call, const ExcelSheet* own)
    {
        const QString& name = call.text;
        if (name == QLatin1String("IF"))
            return ValueOf(Resolve(call, own));
        if (name == QLatin1String("ROUND"))
            return Round(call, own);
        const Tally numbers = Numbers(call, own, name == QLatin1String("COUNT"));
        if (numbers.failed)
            return Val::Fail(numbers.error);
        if (name == QLatin1String("COUNT"))
            return Val::Of(static_cast<double>(numbers.count));
        if (name == QLatin1String("SUM"))
            return Val::Of(numbers.Sum());
        if (name == QLatin1String("AVERAGE"))
            return numbers.count == 0 ? Val::Fail(CellError::Div0) : Val::Of(numbers.Sum() / static_cast<double>(numbers.count));
        if (numbers.count == 0)
            return Val::Of(0.0);
        return Val::Of(name == QLatin1String("MIN") ? numbers.least : numbers.greatest);
    }

    // The argument of IF that its condition takes; null when there is none, with `outcome` the
    // condition's error or, without a third argument, FALSE.
    const Node* Branch(const Node& call, const ExcelSheet* own, Val& outcome)
    {
        const Val condition = Scalar(call.operands[0], own);
        bool yes = false;
        switch (condition.kind) {
        case Val::Error: outcome = condition; return nullptr;
        case Val::Text:
            if (condition.text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) != 0 &&
                condition.text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) != 0) {
                outcome = Val::Fail(CellError::Value);
                return nullptr;
            }
            yes = condition.text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
            break;
        default: yes = condition.number != 0; break;
        }
        if (yes)
            return &call.operands[1];
        if (call.operands.size() > 2)
            return &call.operands[2];
        outcome = Val::Of(false);
        return nullptr;
    }

    Val Round(const Node& call, const ExcelSheet* own)
    {
        double value = 0, places = 0;
        Val error;
        if (!ToNumber(Scalar(call.operands[0], own), value, error) || !ToNumber(Scalar(call.operands[1], own), places, error))
            return error;
        return Val::Of(RoundDecimal(value, static_cast<int>(std::clamp(std::trunc(places), -400.0, 400.0))));
    }


    const ExcelWorkbook& m_book;
    QHash<QString, std::shared_ptr<Parsed>> m_parsed;
    std::unordered_map<const ExcelSheet*, std::map<int, Column>> m_sheets;
    std::vector<NodeOf> m_nodes;        // the graph's nodes, and for each its state in Solve
    std::vector<int> m_index, m_low;
    std::vector<quint8> m_state;
    int m_counter = 0;
};

FormulaResults::FormulaResults(const ExcelWorkbook& book) : m_engine(std::make_unique<Engine>(book)) {}

FormulaResults::~FormulaResults() = default;

_variant_t FormulaResults::Value(const ExcelSheet& sheet, int row, int column)
{
    return m_engine->Value(sheet, row, column);
}

namespace {

bool IsWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$';
}

// One end of a reference moved by the offsets: "B2" (rows and columns move unless anchored
// with "$") or, with `columnOnly`, "B" of "A:C". False when it is no such reference; `off` is
// set when it leaves the sheet.
bool MoveEnd(const QString& word, bool columnOnly, int rows, int columns, QString& moved, bool& off)
{
    static const QRegularExpression kCell(QStringLiteral("^(\\$?)([A-Za-z]{1,3})(\\$?)([0-9]+)$"));
    static const QRegularExpression kColumn(QStringLiteral("^(\\$?)([A-Za-z]{1,3})$"));
    const QRegularExpressionMatch m = (columnOnly ? kColumn : kCell).match(word);
    int row = 1, column = 0;
    if (!m.hasMatch() || !ParseCellName(m.captured(2) + (columnOnly ? QStringLiteral("1") : m.captured(4)), row, column))
        return false;
    if (m.captured(1).isEmpty())
        column += columns;
    if (!columnOnly && m.captured(3).isEmpty())
        row += rows;
    off = off || column < 1 || column > kMaxSheetColumns || row < 1 || row > kMaxSheetRows;
    moved = m.captured(1) + (off ? QString() : ColumnLetters(column));
    if (!columnOnly)
        moved += m.captured(3) + QString::number(row);
    return true;
}

} // namespace

QString MovedFormula(const QString& formula, int rows, int columns)
{
    const QString& s = formula;
    if (!s.startsWith(u'=') || (rows == 0 && columns == 0))
        return formula;
    const qsizetype n = s.size();
    const auto wordEnd = [&](qsizetype at) {
        while (at < n && IsWordCharacter(s[at]))
            ++at;
        return at;
    };
    QString out;
    qsizetype i = 0;
    // The reference that starts at i, one cell or a range of two ends.
    const auto reference = [&] {
        const qsizetype end = wordEnd(i);
        const QString first = s.mid(i, end - i);
        bool off = false;
        QString a, b;
        if (end + 1 < n && s[end] == u':' && IsWordCharacter(s[end + 1])) {
            const qsizetype end2 = wordEnd(end + 1);
            const QString last = s.mid(end + 1, end2 - end - 1);
            for (const bool columnOnly : {false, true})
                if (off = false; MoveEnd(first, columnOnly, rows, columns, a, off) && MoveEnd(last, columnOnly, rows, columns, b, off)) {
                    out += off ? QStringLiteral("#REF!") : a + u':' + b;
                    i = end2;
                    return;
                }
        }
        off = false;
        out += MoveEnd(first, false, rows, columns, a, off) ? (off ? QStringLiteral("#REF!") : a) : first;
        i = end;
    };
    while (i < n) {
        const QChar c = s[i];
        if (c == u'"' || c == u'\'') {
            // A text or a quoted sheet name, to its closing quote (a doubled quote stays inside).
            qsizetype end = i + 1;
            while (end < n && (s[end] != c || (end + 1 < n && s[end + 1] == c && ++end)))
                ++end;
            out += s.mid(i, end + 1 - i);
            i = end + 1;
            if (c == u'\'' && i < n && s[i] == u'!') {
                out += u'!';
                ++i;
                if (i < n && IsWordCharacter(s[i]))
                    reference();
            }
            continue;
        }
        if (!IsWordCharacter(c)) {
            out += c;
            ++i;
            continue;
        }
        const qsizetype end = wordEnd(i);
        qsizetype next = end;
        while (next < n && s[next].isSpace())
            ++next;
        if (end < n && s[end] == u'!') {
            out += s.mid(i, end + 1 - i);   // a sheet's name
            i = end + 1;
            if (i < n && IsWordCharacter(s[i]))
                reference();
        } else if (c.isDigit() || c == u'.' || (next < n && s[next] == u'(')) {
            out += s.mid(i, end - i);   // a number or a function's name
            i = end;
        } else {
            reference();
        }
    }
    return out;
}

} // namespace tv::office
