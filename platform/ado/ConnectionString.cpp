#include "platform/ado/ConnectionString.h"

#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>

namespace tv::ado {

namespace {

// Splits "k=v;k2='v;2'" into items; a quoted value may hold ';'.
QList<QPair<QString, QString>> Split(const QString& text)
{
    QList<QPair<QString, QString>> items;
    int i = 0;
    const int n = static_cast<int>(text.size());
    while (i < n) {
        const int eq = static_cast<int>(text.indexOf(u'=', i));
        int semi = static_cast<int>(text.indexOf(u';', i));
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            const QString key = text.mid(i, (semi < 0 ? n : semi) - i).trimmed();
            if (!key.isEmpty())
                items.append({key, QString()});
            i = semi < 0 ? n : semi + 1;
            continue;
        }
        const QString key = text.mid(i, eq - i).trimmed();
        int v = eq + 1;
        while (v < n && text[v] == u' ')
            ++v;
        QString value;
        if (v < n && (text[v] == u'"' || text[v] == u'\'')) {
            const QChar q = text[v];
            int end = v + 1;
            while (end < n) {
                if (text[end] == q && end + 1 < n && text[end + 1] == q) {
                    value += q;
                    end += 2;
                    continue;
                }
                if (text[end] == q)
                    break;
                value += text[end++];
            }
            semi = static_cast<int>(text.indexOf(u';', end));
        } else {
            semi = static_cast<int>(text.indexOf(u';', v));
            value = text.mid(v, (semi < 0 ? n : semi) - v).trimmed();
        }
        items.append({key, value});
        i = semi < 0 ? n : semi + 1;
    }
    return items;
}

} // namespace

ConnectionString::ConnectionString(const QString& text) : m_items(Split(text)) {}

QString ConnectionString::Value(const QString& key, const QString& fallback) const
{
    for (const auto& it : m_items)
        if (it.first.compare(key, Qt::CaseInsensitive) == 0)
            return it.second;
    return fallback;
}

bool ConnectionString::Has(const QString& key) const
{
    for (const auto& it : m_items)
        if (it.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void ConnectionString::Set(const QString& key, const QString& value)
{
    for (auto& it : m_items)
        if (it.first.compare(key, Qt::CaseInsensitive) == 0) {
            it.second = value;
            return;
        }
    m_items.append({key, value});
}

QString ConnectionString::Text() const
{
    QStringList parts;
    for (const auto& it : m_items) {
        QString v = it.second;
        if (v.contains(u';') || v.contains(u'"'))
            v = QChar(u'\'') + v.replace(u'\'', QLatin1String("''")) + QChar(u'\'');
        parts << it.first + QChar(u'=') + v;
    }
    return parts.join(u';');
}

BackendKind ConnectionString::Backend() const
{
    QString b = Value(QStringLiteral("Backend"));
    if (b.isEmpty())
        b = qEnvironmentVariable("TV_ADO_BACKEND");
    b = b.trimmed().toLower();
    if (b == QLatin1String("postgresql") || b == QLatin1String("postgres") || b == QLatin1String("pg"))
        return BackendKind::PostgreSQL;
    return BackendKind::SQLite;
}

QString ConnectionString::SqliteFolder() const
{
    const QString ds = DataSource().trimmed();
    if (!ds.isEmpty() && QDir::isAbsolutePath(ds) && ds.startsWith(u'/'))
        return ds;
    const QString setting = qEnvironmentVariable("TV_ADO_DATA_DIR");
    if (!setting.isEmpty())
        return setting;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/TVSuite/data");
}

QString ConnectionString::Masked(const QString& text)
{
    // Works on the raw text so that a string which does not parse is still masked.
    static const QRegularExpression re(QStringLiteral("((?:^|;)\\s*(?:Password|PWD)\\s*=)\\s*(\"[^\"]*\"|'[^']*'|[^;]*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(re, QStringLiteral("\\1***"));
    return out;
}

namespace {

struct LoginStore {
    QMutex mutex;
    QHash<QString, QString> passwords;
};

LoginStore& Logins()
{
    static LoginStore store;
    return store;
}

// Back-end, server, port and user; servers and users compare without regard to case.
QString LoginKey(const ConnectionString& cs)
{
    return QStringLiteral("%1\n%2\n%3\n%4")
        .arg(static_cast<int>(cs.Backend()))
        .arg(cs.DataSource().trimmed().toLower(), cs.Value(QStringLiteral("Port")).trimmed(), cs.User().trimmed().toLower());
}

} // namespace

void RememberLogin(const ConnectionString& cs)
{
    if (!cs.HasPassword())
        return;
    LoginStore& store = Logins();
    QMutexLocker lock(&store.mutex);
    store.passwords.insert(LoginKey(cs), cs.Password());
}

void SupplyRememberedPassword(ConnectionString& cs)
{
    if (cs.HasPassword())
        return;
    LoginStore& store = Logins();
    QMutexLocker lock(&store.mutex);
    const auto it = store.passwords.constFind(LoginKey(cs));
    if (it != store.passwords.constEnd())
        cs.Set(QStringLiteral("Password"), it.value());
}

bool IsSafeDatabaseName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[\\p{L}\\p{N}_][\\p{L}\\p{N}_ .\\-]{0,127}$"));
    if (!re.match(name).hasMatch() || name.contains(QLatin1String("..")))
        return false;
    return true;
}

} // namespace tv::ado
