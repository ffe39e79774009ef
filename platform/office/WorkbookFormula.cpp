#include "platform/office/WorkbookFormula.h"

#include "platform/office/ExcelWorkbook.h"
#include "platform/office/NumberFormat.h"
#include "platform/office/XlsxReader.h"
#include "platform/win32/Locale.h"

#include <QtCore/QHash>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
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
    case Val::Text: {
        bool ok = false;
        n = QString(v.text).replace(tv::UserLocale().decimalSeparator, QStringLiteral(".")).trimmed().toDouble(&ok);
        if (!ok)
            error = Val::Fail(CellError::Value);
        return ok;
    }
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
    enum Kind { Number, Text, Bool, Missing, Ref, Negate, Plus, Percent, Chain, Call } kind = Missing;
    double number = 0;
    QString text;                       // Text: the text; Ref: the sheet's name (empty: own); Call: the name
    bool ownSheet = true;
    ExcelArea area;
    bool single = false;                // Ref: one cell named as such
    std::vector<Node> operands;         // Chain: the operands; Call: the arguments; Negate...: one
    std::vector<QString> operators;     // Chain: the operator before each operand after the first
};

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
        return Primary(out);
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
            return Deeper([&] { return Comparison(out); }) && Take(QStringLiteral(")"));
        }
        if (c == u'"')
            return TextLiteral(out);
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
            return Area(Word(), out);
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
        return Area(Word(), out);
    }
    // "A1", "A1:B2" or "A:C" from its first word on.
    bool Area(const QString& first, Node& out)
    {
        out.kind = Node::Ref;
        int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
        const bool cell = ParseCellName(first, r1, c1);
        if (m_i >= m_s.size() || m_s[m_i] != u':') {
            out.single = true;
            out.area = {r1, c1, r1, c1};
            return cell;
        }
        ++m_i;
        const QString last = Word();
        if (cell && ParseCellName(last, r2, c2)) {
            out.area = {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
            return true;
        }
        const auto column = [](QString letters, int& n) {
            letters.remove(u'$');
            int row = 0;
            return !letters.isEmpty() && std::all_of(letters.begin(), letters.end(), [](QChar ch) { return ch.isLetter(); }) &&
                   ParseCellName(letters + QStringLiteral("1"), row, n);
        };
        if (cell || !column(first, c1) || !column(last, c2))
            return false;
        out.area = {1, std::min(c1, c2), kMaxSheetRows, std::max(c1, c2)};
        return true;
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

// ---- the engine ----

using CellKey = std::tuple<const ExcelSheet*, int, int>;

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
        const CellKey key{&sheet, row, column};
        Solve(key);
        return ToVariant(m_results.at(key));
    }

private:
    const ExcelCell* CellOf(const CellKey& key) const { return std::get<0>(key)->Find(std::get<1>(key), std::get<2>(key)); }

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

    // Calls f(row, column, cell) for the cells that exist inside the area, row by row.
    template <typename F>
    static void ForCells(const ExcelSheet& sheet, const ExcelArea& a, F f)
    {
        const auto& cells = sheet.Cells();
        for (auto it = cells.lower_bound({a.firstRow, a.firstColumn}); it != cells.end() && it->first.first <= a.lastRow; ++it)
            if (it->first.second >= a.firstColumn && it->first.second <= a.lastColumn)
                f(it->first.first, it->first.second, it->second);
    }

    // The formula cells a formula reads (its references, the cells of its ranges).
    void Reads(const Node& node, const ExcelSheet* own, std::vector<CellKey>& out) const
    {
        if (node.kind == Node::Ref) {
            if (const ExcelSheet* sheet = SheetOf(node, own))
                ForCells(*sheet, node.area, [&](int r, int c, const ExcelCell& cell) {
                    if (!cell.formula.isEmpty())
                        out.emplace_back(sheet, r, c);
                });
            return;
        }
        for (const Node& operand : node.operands)
            Reads(operand, own, out);
    }

    std::vector<CellKey> ReadsOf(const CellKey& key)
    {
        std::vector<CellKey> reads;
        const Parsed& parsed = ParsedOf(CellOf(key)->formula);
        if (parsed.ok)
            Reads(parsed.root, std::get<0>(key), reads);
        return reads;
    }

    // Works out the formula cell and every formula it needs, dependencies first (invariant 5).
    void Solve(const CellKey& root)
    {
        if (m_results.count(root))
            return;
        struct Frame {
            CellKey key;
            std::vector<CellKey> reads;
            size_t next = 0;
        };
        std::map<CellKey, int> index, low;
        std::set<CellKey> onStack;
        std::vector<CellKey> stack;
        std::vector<Frame> calls;
        int counter = 0;
        const auto enter = [&](const CellKey& key) {
            index[key] = low[key] = counter++;
            stack.push_back(key);
            onStack.insert(key);
            calls.push_back({key, ReadsOf(key), 0});
        };
        enter(root);
        while (!calls.empty()) {
            Frame& frame = calls.back();
            if (frame.next < frame.reads.size()) {
                const CellKey next = frame.reads[frame.next++];
                if (m_results.count(next))
                    continue;
                if (!index.count(next)) {
                    enter(next);   // `frame` is not used after this
                    continue;
                }
                if (onStack.count(next))
                    low[frame.key] = std::min(low[frame.key], index[next]);
                continue;
            }
            const CellKey key = frame.key;
            if (low[key] == index[key]) {
                std::vector<CellKey> circle;
                CellKey member;
                do {
                    member = stack.back();
                    stack.pop_back();
                    onStack.erase(member);
                    circle.push_back(member);
                } while (member != key);
                const bool readsItself = std::find(frame.reads.begin(), frame.reads.end(), key) != frame.reads.end();
                if (circle.size() > 1 || readsItself) {
                    for (const CellKey& k : circle)
                        m_results[k] = Val::Of(0.0);   // invariant 4
                } else {
                    m_results[key] = Compute(key);
                }
            }
            calls.pop_back();
            if (!calls.empty())
                low[calls.back().key] = std::min(low[calls.back().key], low[key]);
        }
    }

    Val Compute(const CellKey& key)
    {
        const Parsed& parsed = ParsedOf(CellOf(key)->formula);
        if (!parsed.ok)
            return {Val::Unknown, 0, {}, {}};
        try {
            Val v = Scalar(parsed.root, std::get<0>(key));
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
    Val CellValue(const ExcelSheet* sheet, int row, int column, const ExcelCell& cell) const
    {
        if (cell.formula.isEmpty())
            return FromVariant(cell.value);
        const auto found = m_results.find({sheet, row, column});
        if (found == m_results.end() || found->second.kind == Val::Unknown)
            throw NotComputed();
        return found->second;
    }

    Val Scalar(const Node& node, const ExcelSheet* own)
    {
        switch (node.kind) {
        case Node::Number: return Val::Of(node.number);
        case Node::Text: return Val::Of(node.text);
        case Node::Bool: return Val::Of(node.number != 0);
        case Node::Missing: return {};
        case Node::Ref: {
            const ExcelSheet* sheet = SheetOf(node, own);
            if (!sheet)
                return Val::Fail(CellError::Ref);
            if (node.area.firstRow != node.area.lastRow || node.area.firstColumn != node.area.lastColumn)
                throw NotComputed();   // a range where one value is wanted
            const ExcelCell* cell = sheet->Find(node.area.firstRow, node.area.firstColumn);
            return cell ? CellValue(sheet, node.area.firstRow, node.area.firstColumn, *cell) : Val();
        }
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
        case Node::Chain: return Chain(node, own);
        case Node::Call: return Call(node, own);
        }
        return {};
    }

    Val Chain(const Node& node, const ExcelSheet* own)
    {
        Val left = Scalar(node.operands[0], own);
        for (size_t i = 1; i < node.operands.size(); ++i)
            left = Apply(node.operators[i - 1], left, Scalar(node.operands[i], own));
        return left;
    }

    static Val Apply(const QString& op, const Val& a, const Val& b)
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
        case u'+': r = x + y; break;
        case u'-': r = x - y; break;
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

    // Excel's order: numbers, then texts (without regard to case), then booleans; an empty
    // value is the other side's zero, "" or FALSE.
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
            order = a.text.compare(b.text, Qt::CaseInsensitive);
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

    // The numbers of a function's arguments as SUM takes them: from ranges and references only
    // the numbers (their errors pass on), from other arguments numbers, booleans and number
    // texts. COUNT counts instead and passes no error on.
    Val Numbers(const Node& call, const ExcelSheet* own, bool counting, std::vector<double>& numbers)
    {
        for (const Node& argument : call.operands) {
            if (argument.kind == Node::Ref) {
                const ExcelSheet* sheet = SheetOf(argument, own);
                if (!sheet) {
                    if (counting)
                        continue;
                    return Val::Fail(CellError::Ref);
                }
                Val error;
                ForCells(*sheet, argument.area, [&](int r, int c, const ExcelCell& cell) {
                    const Val v = CellValue(sheet, r, c, cell);
                    if (v.kind == Val::Number)
                        numbers.push_back(v.number);
                    else if (v.kind == Val::Error && !counting && error.kind != Val::Error)
                        error = v;
                });
                if (error.kind == Val::Error)
                    return error;
                continue;
            }
            const Val v = Scalar(argument, own);
            double n = 0;
            Val error;
            if (ToNumber(v, n, error))
                numbers.push_back(n);
            else if (!counting)
                return error;
        }
        return {};
    }

    Val Call(const Node& call, const ExcelSheet* own)
    {
        const QString& name = call.text;
        if (name == QLatin1String("IF"))
            return If(call, own);
        if (name == QLatin1String("ROUND"))
            return Round(call, own);
        std::vector<double> numbers;
        const Val error = Numbers(call, own, name == QLatin1String("COUNT"), numbers);
        if (error.kind == Val::Error)
            return error;
        if (name == QLatin1String("COUNT"))
            return Val::Of(static_cast<double>(numbers.size()));
        double sum = 0;
        for (const double n : numbers)
            sum += n;
        if (name == QLatin1String("SUM"))
            return Val::Of(sum);
        if (name == QLatin1String("AVERAGE"))
            return numbers.empty() ? Val::Fail(CellError::Div0) : Val::Of(sum / static_cast<double>(numbers.size()));
        if (numbers.empty())
            return Val::Of(0.0);
        return Val::Of(name == QLatin1String("MIN") ? *std::min_element(numbers.begin(), numbers.end())
                                                    : *std::max_element(numbers.begin(), numbers.end()));
    }

    Val If(const Node& call, const ExcelSheet* own)
    {
        const Val condition = Scalar(call.operands[0], own);
        bool yes = false;
        switch (condition.kind) {
        case Val::Error: return condition;
        case Val::Text:
            if (condition.text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) != 0 &&
                condition.text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) != 0)
                return Val::Fail(CellError::Value);
            yes = condition.text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
            break;
        default: yes = condition.number != 0; break;
        }
        if (yes)
            return Scalar(call.operands[1], own);
        return call.operands.size() > 2 ? Scalar(call.operands[2], own) : Val::Of(false);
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
    std::map<CellKey, Val> m_results;
    QHash<QString, std::shared_ptr<Parsed>> m_parsed;
};

FormulaResults::FormulaResults(const ExcelWorkbook& book) : m_engine(std::make_unique<Engine>(book)) {}

FormulaResults::~FormulaResults() = default;

_variant_t FormulaResults::Value(const ExcelSheet& sheet, int row, int column)
{
    return m_engine->Value(sheet, row, column);
}

} // namespace tv::office
