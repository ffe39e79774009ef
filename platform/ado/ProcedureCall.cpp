// Recognising a stored-procedure call in statement text and reading its arguments.
#include "platform/ado/ProcedureCall.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

namespace tv::ado {

namespace {

[[noreturn]] void BadCall(const QString& name)
{
    CommandError(QStringLiteral("Incorrect syntax in the call of procedure '%1'.").arg(name));
}

class CallReader {
public:
    explicit CallReader(const QString& text) : m_s(text) {}

    void SkipBlanks()
    {
        while (m_i < m_s.size() && (m_s[m_i].isSpace()))
            ++m_i;
    }
    bool AtEnd()
    {
        SkipBlanks();
        while (m_i < m_s.size() && m_s[m_i] == u';')
            ++m_i;
        SkipBlanks();
        return m_i >= m_s.size();
    }
    bool Peek(QChar c)
    {
        SkipBlanks();
        return m_i < m_s.size() && m_s[m_i] == c;
    }
    bool Take(QChar c)
    {
        if (!Peek(c))
            return false;
        ++m_i;
        return true;
    }
    // A word (letters, digits, '_', '@', '#', '$'), or a [bracketed] name without its brackets.
    QString Word()
    {
        SkipBlanks();
        if (m_i < m_s.size() && m_s[m_i] == u'[') {
            const qsizetype end = m_s.indexOf(u']', m_i);
            if (end < 0)
                return QString();
            const QString w = m_s.mid(m_i + 1, end - m_i - 1);
            m_i = end + 1;
            return w;
        }
        const qsizetype start = m_i;
        while (m_i < m_s.size() && (m_s[m_i].isLetterOrNumber() || m_s[m_i] == u'_' || m_s[m_i] == u'@' || m_s[m_i] == u'#' || m_s[m_i] == u'$'))
            ++m_i;
        return m_s.mid(start, m_i - start);
    }
    // The procedure name with an optional owner; empty when none.
    QString Name()
    {
        QString w = Word();
        if (Take(u'.'))
            w = Word();
        return w;
    }
    // One argument; false when the text there is not one.
    bool Argument(const std::vector<_variant_t>& params, size_t& nextParam, _variant_t& out)
    {
        SkipBlanks();
        if (m_i < m_s.size() && m_s[m_i] == u'@') {
            const qsizetype named = m_i;
            Word();
            if (!Take(u'='))
                m_i = named;
        }
        SkipBlanks();
        if (m_i >= m_s.size())
            return false;
        if (m_s[m_i] == u'?') {
            ++m_i;
            if (nextParam >= params.size())
                return false;
            out = params[nextParam++];
            return true;
        }
        if ((m_s[m_i] == u'N' || m_s[m_i] == u'n') && m_i + 1 < m_s.size() && m_s[m_i + 1] == u'\'')
            ++m_i;
        if (m_s[m_i] == u'\'')
            return Literal(out);
        if (m_s.mid(m_i, 4).compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
            m_i += 4;
            out = _variant_t::Null();
            return true;
        }
        return Number(out);
    }

private:
    bool Literal(_variant_t& out)
    {
        QString text;
        ++m_i;
        while (m_i < m_s.size()) {
            if (m_s[m_i] == u'\'') {
                if (m_i + 1 < m_s.size() && m_s[m_i + 1] == u'\'') {
                    text += u'\'';
                    m_i += 2;
                    continue;
                }
                ++m_i;
                out = _variant_t(text);
                return true;
            }
            text += m_s[m_i++];
        }
        return false;
    }
    bool Number(_variant_t& out)
    {
        SkipBlanks();
        const qsizetype start = m_i;
        if (m_i < m_s.size() && (m_s[m_i] == u'-' || m_s[m_i] == u'+'))
            ++m_i;
        while (m_i < m_s.size() && (m_s[m_i].isDigit() || m_s[m_i] == u'.'))
            ++m_i;
        const QString n = m_s.mid(start, m_i - start);
        bool ok = false;
        if (!n.contains(u'.')) {
            const long v = n.toLong(&ok);
            if (ok)
                out = _variant_t(v);
            return ok;
        }
        const double d = n.toDouble(&ok);
        if (ok)
            out = _variant_t(d);
        return ok;
    }

    const QString& m_s;
    qsizetype m_i = 0;
};

} // namespace

bool MatchProcedureCall(const QString& tsql, const std::vector<_variant_t>& params, const StoredProcedure*& procedure, std::vector<_variant_t>& arguments)
{
    CallReader r(tsql);
    QString name = r.Name();
    const bool exec = name.compare(QLatin1String("EXEC"), Qt::CaseInsensitive) == 0 || name.compare(QLatin1String("EXECUTE"), Qt::CaseInsensitive) == 0;
    if (exec)
        name = r.Name();
    if (name.isEmpty())
        return false;
    const StoredProcedure* found = FindProcedure(name);
    if (!found)
        return false;
    std::vector<_variant_t> args;
    size_t nextParam = 0;
    const bool parenthesised = r.Take(u'(');
    if (!(parenthesised ? r.Peek(u')') : r.AtEnd())) {
        for (;;) {
            _variant_t v;
            if (!r.Argument(params, nextParam, v))
                BadCall(name);
            args.push_back(v);
            if (!r.Take(u','))
                break;
        }
    }
    if (parenthesised && !r.Take(u')'))
        BadCall(name);
    if (!r.AtEnd())
        BadCall(name);
    procedure = found;
    arguments = std::move(args);
    return true;
}

QString UnregisteredProcedure(const QString& tsql)
{
    // the words that begin a statement; any other first word names a procedure, as on SQL Server
    static const QSet<QString> kStatements = {
        QStringLiteral("SELECT"),   QStringLiteral("INSERT"),    QStringLiteral("UPDATE"),     QStringLiteral("DELETE"),   QStringLiteral("CREATE"),
        QStringLiteral("ALTER"),    QStringLiteral("DROP"),      QStringLiteral("TRUNCATE"),   QStringLiteral("WITH"),     QStringLiteral("IF"),
        QStringLiteral("SET"),      QStringLiteral("DECLARE"),   QStringLiteral("BEGIN"),      QStringLiteral("COMMIT"),   QStringLiteral("ROLLBACK"),
        QStringLiteral("SAVE"),     QStringLiteral("BACKUP"),    QStringLiteral("RESTORE"),    QStringLiteral("USE"),      QStringLiteral("PRINT"),
        QStringLiteral("GRANT"),    QStringLiteral("REVOKE"),    QStringLiteral("DENY"),       QStringLiteral("WHILE"),    QStringLiteral("RETURN"),
        QStringLiteral("DBCC"),     QStringLiteral("CHECKPOINT"), QStringLiteral("KILL"),      QStringLiteral("MERGE"),    QStringLiteral("OPEN"),
        QStringLiteral("CLOSE"),    QStringLiteral("FETCH"),     QStringLiteral("DEALLOCATE"), QStringLiteral("RAISERROR"), QStringLiteral("GOTO"),
        QStringLiteral("WAITFOR"),  QStringLiteral("BREAK"),     QStringLiteral("CONTINUE"),   QStringLiteral("BULK"),     QStringLiteral("VALUES"),
        QStringLiteral("READTEXT"), QStringLiteral("WRITETEXT"), QStringLiteral("UPDATETEXT"), QStringLiteral("SHUTDOWN"), QStringLiteral("RECONFIGURE"),
    };
    CallReader r(tsql);
    QString name = r.Name();
    if (name.compare(QLatin1String("EXEC"), Qt::CaseInsensitive) == 0 || name.compare(QLatin1String("EXECUTE"), Qt::CaseInsensitive) == 0)
        return r.Name();
    if (name.isEmpty() || name.startsWith(u'@') || name.startsWith(u'#') || kStatements.contains(name.toUpper()))
        return QString();
    return name;
}

bool IsNeutralSessionSetting(const QString& tsql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*SET\\s+(IMPLICIT_TRANSACTIONS\\s+OFF|NOCOUNT\\s+(ON|OFF))\\s*;?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(tsql).hasMatch();
}

} // namespace tv::ado
