#include "platform/ado/ConnectionString.h"

#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>

namespace tv::ado {

namespace {

struct Item {
    QString key;
    QString value;
    int valueBegin = 0;  // the value's text in the string, quotes and blanks included
    int valueEnd = 0;
};

// Splits "k=v;k2='v;2'" into items; a quoted value may hold ';' and its own quote doubled. A
// quote that is never closed takes the rest of the text.
QList<Item> Split(const QString& text)
{
    QList<Item> items;
    int i = 0;
    const int n = static_cast<int>(text.size());
    while (i < n) {
        const int eq = static_cast<int>(text.indexOf(u'=', i));
        int semi = static_cast<int>(text.indexOf(u';', i));
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            const QString key = text.mid(i, (semi < 0 ? n : semi) - i).trimmed();
            const int at = semi < 0 ? n : semi;
            if (!key.isEmpty())
                items.append({key, QString(), at, at});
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
            semi = end >= n ? -1 : static_cast<int>(text.indexOf(u';', end));
        } else {
            semi = static_cast<int>(text.indexOf(u';', v));
            value = text.mid(v, (semi < 0 ? n : semi) - v).trimmed();
        }
        items.append({key, value, eq + 1, semi < 0 ? n : semi});
        i = semi < 0 ? n : semi + 1;
    }
    return items;
}

bool IsPasswordKey(const QString& key)
{
    return key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0 || key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0;
}

} // namespace

ConnectionString::ConnectionString(const QString& text)
{
    for (const Item& it : Split(text))
        m_items.append({it.key, it.value});
}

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
        parts << it.first + QChar(u'=') + Quoted(it.second);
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

QString ConnectionString::Quoted(const QString& value)
{
    const bool plain = !value.contains(u';') && !value.contains(u'"') && !value.startsWith(u'\'') && value == value.trimmed();
    if (plain)
        return value;
    return QChar(u'\'') + QString(value).replace(u'\'', QLatin1String("''")) + QChar(u'\'');
}

QString ConnectionString::Masked(const QString& text)
{
    // Each password's whole value as the reader takes it (up to the ';' that ends it, quotes
    // and doubled quotes included) is replaced, last first so that earlier places stay put.
    QString out = text;
    const QList<Item> items = Split(text);
    for (auto it = items.crbegin(); it != items.crend(); ++it)
        if (IsPasswordKey(it->key))
            out.replace(it->valueBegin, it->valueEnd - it->valueBegin, QStringLiteral("***"));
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
        .arg(QString::number(static_cast<int>(cs.Backend())), cs.DataSource().trimmed().toLower(), cs.Value(QStringLiteral("Port")).trimmed(),
             cs.User().trimmed().toLower());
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
