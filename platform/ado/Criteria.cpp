// Parser and evaluator of recordset criteria texts (see Criteria.h).
#include "platform/ado/Criteria.h"

#include "platform/ado/AdoDefs.h"
#include "platform/ado/Backend.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>

#include <cmath>

namespace tv::ado {

enum class CompareOp { Eq, Ne, Lt, Gt, Le, Ge, Like };
enum class LiteralKind { Text, Number, Date, Null };

struct Criteria::Node {
    enum class Kind { And, Or, Compare } kind = Kind::Compare;
    std::shared_ptr<const Node> left, right;
    QString field;
    CompareOp op = CompareOp::Eq;
    LiteralKind literal = LiteralKind::Null;
    QString text;
    double number = 0;
    // a number literal (or a text read as one) exactly, for fields of exact numbers
    bool exact = false;
    DECIMAL decimal;
};

namespace {

using Node = Criteria::Node;
using NodePtr = std::shared_ptr<const Node>;

[[noreturn]] void Bad(const QString& what)
{
    Raise(AdoHr::InvalidArgument,
          QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another. (%1)").arg(what));
}

bool ParseDateText(const QString& raw, double& out)
{
    const QString text = raw.trimmed();
    static const char* const formats[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd",
                                          "yyyy-MM-ddTHH:mm:ss", "M/d/yyyy H:mm:ss", "M/d/yyyy H:mm",
                                          "M/d/yyyy"};
    for (const char* f : formats) {
        const QDateTime dt = QDateTime::fromString(text, QLatin1String(f));
        if (dt.isValid()) {
            out = DateFromQt(dt);
            return true;
        }
    }
    return false;
}

class Parser {
public:
    explicit Parser(const QString& text) : m_s(text) {}

    NodePtr Run()
    {
        SkipBlanks();
        if (AtEnd())
            return nullptr;
        NodePtr root = Or();
        SkipBlanks();
        if (!AtEnd())
            Bad(QStringLiteral("unexpected text at %1").arg(m_pos + 1));
        return root;
    }

private:
    bool AtEnd() const { return m_pos >= m_s.size(); }
    QChar Peek() const { return AtEnd() ? QChar() : m_s[m_pos]; }
    void SkipBlanks()
    {
        while (!AtEnd() && m_s[m_pos].isSpace())
            ++m_pos;
    }
    bool Keyword(const char* word)
    {
        SkipBlanks();
        const QLatin1String w(word);
        if (m_s.mid(m_pos, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = m_pos + w.size();
        if (end < m_s.size() && (m_s[end].isLetterOrNumber() || m_s[end] == u'_'))
            return false;
        m_pos = end;
        return true;
    }

    NodePtr Or()
    {
        NodePtr left = And();
        while (Keyword("OR"))
            left = Join(Node::Kind::Or, left, And());
        return left;
    }
    NodePtr And()
    {
        NodePtr left = Factor();
        while (Keyword("AND"))
            left = Join(Node::Kind::And, left, Factor());
        return left;
    }
    static NodePtr Join(Node::Kind kind, NodePtr l, NodePtr r)
    {
        auto n = std::make_shared<Node>();
        n->kind = kind;
        n->left = std::move(l);
        n->right = std::move(r);
        return n;
    }
    NodePtr Factor()
    {
        SkipBlanks();
        if (Peek() == u'(') {
            ++m_pos;
            NodePtr inner = Or();
            SkipBlanks();
            if (Peek() != u')')
                Bad(QStringLiteral("missing )"));
            ++m_pos;
            return inner;
        }
        auto n = std::make_shared<Node>();
        n->field = FieldName();
        n->op = Operator();
        Literal(*n);
        if (n->op == CompareOp::Like && n->literal != LiteralKind::Text)
            Bad(QStringLiteral("LIKE needs a quoted pattern"));
        if (n->literal == LiteralKind::Null && n->op != CompareOp::Eq && n->op != CompareOp::Ne)
            Bad(QStringLiteral("NULL compares only with = or <>"));
        return n;
    }
    QString FieldName()
    {
        SkipBlanks();
        if (Peek() == u'[') {
            const qsizetype close = m_s.indexOf(u']', m_pos + 1);
            if (close < 0 || close == m_pos + 1)
                Bad(QStringLiteral("bad field name"));
            const QString name = m_s.mid(m_pos + 1, close - m_pos - 1);
            m_pos = close + 1;
            return name;
        }
        const qsizetype start = m_pos;
        while (!AtEnd() && (m_s[m_pos].isLetterOrNumber() || m_s[m_pos] == u'_' || m_s[m_pos] == u'.'))
            ++m_pos;
        if (m_pos == start)
            Bad(QStringLiteral("field name expected at %1").arg(start + 1));
        return m_s.mid(start, m_pos - start);
    }
    CompareOp Operator()
    {
        SkipBlanks();
        if (Keyword("LIKE"))
            return CompareOp::Like;
        const QString two = m_s.mid(m_pos, 2);
        if (two == QLatin1String("<>") || two == QLatin1String("<=") || two == QLatin1String(">=")) {
            m_pos += 2;
            return two == QLatin1String("<>") ? CompareOp::Ne : two == QLatin1String("<=") ? CompareOp::Le : CompareOp::Ge;
        }
        const QChar c = Peek();
        ++m_pos;
        if (c == u'=')
            return CompareOp::Eq;
        if (c == u'<')
            return CompareOp::Lt;
        if (c == u'>')
            return CompareOp::Gt;
        Bad(QStringLiteral("operator expected at %1").arg(m_pos));
    }
    QString Delimited(QChar close)
    {
        QString out;
        ++m_pos;
        for (;;) {
            if (AtEnd())
                Bad(QStringLiteral("unterminated value"));
            const QChar c = m_s[m_pos++];
            if (c != close) {
                out += c;
                continue;
            }
            if (close != u'#' && Peek() == close) {
                out += c;
                ++m_pos;
                continue;
            }
            return out;
        }
    }
    void Literal(Node& n)
    {
        SkipBlanks();
        const QChar c = Peek();
        if (c == u'\'' || c == u'"') {
            n.literal = LiteralKind::Text;
            n.text = Delimited(c);
            return;
        }
        if (c == u'#') {
            n.literal = LiteralKind::Date;
            n.text = Delimited(c);
            if (!ParseDateText(n.text, n.number))
                Bad(QStringLiteral("bad date #%1#").arg(n.text));
            return;
        }
        if (Keyword("NULL")) {
            n.literal = LiteralKind::Null;
            return;
        }
        const qsizetype start = m_pos;
        while (!AtEnd() && (m_s[m_pos].isDigit() || m_s[m_pos] == u'.' || m_s[m_pos] == u'-' || m_s[m_pos] == u'+'
                            || m_s[m_pos] == u'e' || m_s[m_pos] == u'E'))
            ++m_pos;
        bool ok = false;
        n.number = m_s.mid(start, m_pos - start).toDouble(&ok);
        if (!ok)
            Bad(QStringLiteral("value expected at %1").arg(start + 1));
        n.literal = LiteralKind::Number;
        n.text = m_s.mid(start, m_pos - start);
        n.exact = DecimalFromTextWhole(n.text, n.decimal);
    }

    const QString& m_s;
    qsizetype m_pos = 0;
};

bool IsText(const _variant_t& v)
{
    return v.vt == VT_BSTR;
}

bool OrderMatches(CompareOp op, int order)
{
    switch (op) {
    case CompareOp::Eq: return order == 0;
    case CompareOp::Ne: return order != 0;
    case CompareOp::Lt: return order < 0;
    case CompareOp::Gt: return order > 0;
    case CompareOp::Le: return order <= 0;
    case CompareOp::Ge: return order >= 0;
    case CompareOp::Like: return false;
    }
    return false;
}

int Order(double a, double b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

QString AsText(const _variant_t& v)
{
    return IsText(v) ? v.BstrText() : static_cast<_bstr_t>(v).qt();
}

bool Like(const QString& value, const QString& pattern)
{
    // "*" is ADO's "%"; inside [brackets] it is the character itself, so "[*]" matches a star.
    QString p = pattern;
    bool inSet = false;
    for (QChar& c : p) {
        if (c == u'[')
            inSet = true;
        else if (c == u']')
            inSet = false;
        else if (c == u'*' && !inSet)
            c = u'%';
    }
    return LikeMatchCI(reinterpret_cast<const char16_t*>(value.utf16()), value.size(),
                       reinterpret_cast<const char16_t*>(p.utf16()), p.size());
}

// The field's value as a number (dates as OLE dates); false when it is text that is no number.
bool AsNumber(const _variant_t& v, double& out)
{
    if (!IsText(v)) {
        out = static_cast<double>(v);
        return true;
    }
    bool ok = false;
    out = v.BstrText().trimmed().toDouble(&ok);
    return ok;
}

bool CompareOne(const Node& n, const _variant_t& v)
{
    if (n.literal == LiteralKind::Null)
        return (n.op == CompareOp::Eq) == v.IsNullOrEmpty();
    if (v.IsNullOrEmpty())
        return false;
    if (n.op == CompareOp::Like)
        return Like(AsText(v), n.text);
    if (n.literal == LiteralKind::Text) {
        if (IsText(v) || v.vt == VT_BOOL)
            return OrderMatches(n.op, CompareTextCI(AsText(v), n.text));
        DECIMAL exact;
        DECIMAL field;
        if (ExactDecimalOf(v, field) && DecimalFromTextWhole(n.text.trimmed(), exact))
            return OrderMatches(n.op, DecimalCompare(field, exact));
        double literal = 0;
        if (v.vt == VT_DATE) {
            if (!ParseDateText(n.text, literal))
                Bad(QStringLiteral("'%1' is no date").arg(n.text));
        } else {
            bool ok = false;
            literal = n.text.trimmed().toDouble(&ok);
            if (!ok)
                Bad(QStringLiteral("'%1' is no number").arg(n.text));
        }
        return OrderMatches(n.op, Order(static_cast<double>(v), literal));
    }
    DECIMAL exact;
    if (n.exact && ExactDecimalOf(v, exact))
        return OrderMatches(n.op, DecimalCompare(exact, n.decimal));
    double field = 0;
    if (n.literal == LiteralKind::Date && IsText(v)) {
        if (!ParseDateText(v.BstrText(), field))
            return false;
        return OrderMatches(n.op, Order(field, n.number));
    }
    if (!AsNumber(v, field))
        return false;
    return OrderMatches(n.op, Order(field, n.number));
}

bool Eval(const Node& n, const Criteria::FieldValue& value)
{
    switch (n.kind) {
    case Node::Kind::And: return Eval(*n.left, value) && Eval(*n.right, value);
    case Node::Kind::Or: return Eval(*n.left, value) || Eval(*n.right, value);
    case Node::Kind::Compare: break;
    }
    return CompareOne(n, value(n.field));
}

} // namespace

Criteria Criteria::Parse(const QString& text)
{
    Criteria c;
    c.m_root = Parser(text).Run();
    return c;
}

bool Criteria::Matches(const FieldValue& value) const
{
    return !m_root || Eval(*m_root, value);
}

bool Criteria::IsSingleClause() const
{
    return m_root && m_root->kind == Node::Kind::Compare;
}

} // namespace tv::ado
