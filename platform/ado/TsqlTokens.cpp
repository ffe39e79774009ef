// The bridge's tokenizer (see TsqlTokens.h).
#include "platform/ado/TsqlTokens.h"

#include <QtCore/QRegularExpression>

namespace tv::ado::tsql {

namespace {
bool IsWordStart(QChar c) { return c.isLetter() || c == u'_'; }
bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }
} // namespace

std::vector<Token> Tokenize(const QString& s)
{
    std::vector<Token> out;
    bool national = false;
    const int n = static_cast<int>(s.size());
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        const int start = i;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            out.push_back({Tok::Space, s.mid(start, i - start)});
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n')
                ++i;
            out.push_back({Tok::Comment, s.mid(start, i - start)});
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const int end = static_cast<int>(s.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 2;
            out.push_back({Tok::Comment, s.mid(start, i - start)});
        } else if (c == u'\'' || c == u'"') {
            ++i;
            while (i < n) {
                if (s[i] == c && i + 1 < n && s[i + 1] == c) {
                    i += 2;
                    continue;
                }
                if (s[i] == c) {
                    ++i;
                    break;
                }
                ++i;
            }
            out.push_back({c == u'\'' ? Tok::String : Tok::Quoted, s.mid(start, i - start), national});
            national = false;
        } else if ((c == u'N' || c == u'n') && i + 1 < n && s[i + 1] == u'\'') {
            ++i;  // N'...' literal: the prefix is dropped, the literal kept
            national = true;
            continue;
        } else if (c == u'[') {
            const int end = static_cast<int>(s.indexOf(u']', i + 1));
            i = end < 0 ? n : end + 1;
            out.push_back({Tok::Bracket, s.mid(start, i - start)});
        } else if (c == u'@') {
            ++i;
            while (i < n && (IsWordChar(s[i]) || s[i] == u'@'))
                ++i;
            out.push_back({Tok::Var, s.mid(start, i - start)});
        } else if (IsWordStart(c) || c == u'#') {
            ++i;
            while (i < n && IsWordChar(s[i]))
                ++i;
            out.push_back({Tok::Word, s.mid(start, i - start)});
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            while (i < n && (s[i].isDigit() || s[i] == u'.'))
                ++i;
            if (i < n && (s[i] == u'e' || s[i] == u'E')) {
                ++i;
                if (i < n && (s[i] == u'+' || s[i] == u'-'))
                    ++i;
                while (i < n && s[i].isDigit())
                    ++i;
            }
            out.push_back({Tok::Number, s.mid(start, i - start)});
        } else {
            ++i;
            out.push_back({Tok::Punct, s.mid(start, 1)});
        }
    }
    return out;
}

bool Is(const Token& t, const char* word)
{
    return t.kind == Tok::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}
bool IsServerName(const Token& t) { return t.kind == Tok::Var && t.text.compare(QLatin1String("@@SERVERNAME"), Qt::CaseInsensitive) == 0; }

bool IsP(const Token& t, char16_t ch) { return t.kind == Tok::Punct && t.text.size() == 1 && t.text[0] == ch; }

// Index of the next significant token after i (skipping blanks and comments), or -1.
int Next(const std::vector<Token>& t, int i)
{
    for (int j = i + 1; j < static_cast<int>(t.size()); ++j)
        if (t[j].kind != Tok::Space && t[j].kind != Tok::Comment)
            return j;
    return -1;
}

int Prev(const std::vector<Token>& t, int i)
{
    for (int j = i - 1; j >= 0; --j)
        if (t[j].kind != Tok::Space && t[j].kind != Tok::Comment)
            return j;
    return -1;
}

// The index of the ')' closing the '(' at `open`, or `end` when none does before it.
int Closing(const std::vector<Token>& t, int open, int end)
{
    int depth = 0;
    for (int i = open; i < end; ++i) {
        if (IsP(t[i], u'('))
            ++depth;
        else if (IsP(t[i], u')') && --depth == 0)
            return i;
    }
    return end;
}

bool IsNameToken(const Token& t)
{
    return t.kind == Tok::Word || t.kind == Tok::Bracket || t.kind == Tok::Quoted;
}

// Whether `t` is one of the words (any case).
bool IsAnyOf(const Token& t, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (Is(t, w))
            return true;
    return false;
}

bool IsKeyword(const Token& t)
{
    return IsAnyOf(t, {"AND", "OR", "NOT", "WHERE", "ON", "WHEN", "THEN", "ELSE", "HAVING", "SELECT", "CASE", "IN", "EXISTS"});
}

bool IsPlainName(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch();
}

QString BracketInner(const QString& b) { return b.mid(1, b.size() - 2); }

// A name token (word, [bracketed], "quoted", #temp) as plain text.
QString NameOf(const Token& t)
{
    if (t.kind == Tok::Bracket)
        return BracketInner(t.text);
    if (t.kind == Tok::Quoted)
        return t.text.mid(1, t.text.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    return t.text;
}

QString NameFor(const QString& name, BackendKind kind)
{
    if (name.startsWith(u'#'))
        return QChar(u'"') + name.toLower() + QChar(u'"');
    if (kind == BackendKind::SQLite)
        return IsPlainName(name) ? name : QChar(u'[') + name + QChar(u']');
    return IsPlainName(name) ? name : QChar(u'"') + name.toLower().replace(u'"', QLatin1String("\"\"")) + QChar(u'"');
}

QString Literal(QString text) { return QChar(u'\'') + text.replace(u'\'', QLatin1String("''")) + QChar(u'\''); }

QString LiteralText(const Token& t) { return t.text.mid(1, t.text.size() - 2).replace(QLatin1String("''"), QLatin1String("'")); }

} // namespace tv::ado::tsql
