// OLE DB connection strings as the ADO stand-in reads them.
//
// Form: "Provider=SQLOLEDB;Backend=SQLite|PostgreSQL;Data Source=<server or folder>;
//        Initial Catalog=<database>;User ID=<user>;Password=<password>[;Port=<port>]"
//  - Keys are matched without regard to case and surrounding blanks; a value may be quoted with
//    "..." or '...' when it holds ';' (the quote itself doubled inside). Unknown keys are kept
//    and ignored.
//  - Backend picks the database engine; without it the setting TV_ADO_BACKEND (environment)
//    decides, and without that SQLite, the embedded default.
//  - SQLite: a database is the file <folder>/<Initial Catalog>.sqlite. The folder is Data Source
//    when that is an absolute path, else the setting TV_ADO_DATA_DIR, else the user's data folder
//    + "/data". A server name in Data Source (as stored connection strings carry) is ignored.
//  - PostgreSQL: Data Source is the host ("host", "host,port" or "host:port"); Port= overrides;
//    Initial Catalog the database; User ID / Password the login.
//  - A password never leaves through Masked(): "Password=***".
#pragma once

#include <QtCore/QString>
#include <QtCore/QList>
#include <QtCore/QPair>

namespace tv::ado {

enum class BackendKind { SQLite, PostgreSQL };

class ConnectionString {
public:
    ConnectionString() = default;
    explicit ConnectionString(const QString& text);

    // The value of `key` (any case), or `fallback` when the key is absent.
    QString Value(const QString& key, const QString& fallback = QString()) const;
    bool Has(const QString& key) const;
    // Whether a password key ("Password" or "PWD") is present, with any value.
    bool HasPassword() const { return Has(QStringLiteral("Password")) || Has(QStringLiteral("PWD")); }
    void Set(const QString& key, const QString& value);
    // The text with every value as given (passwords included): for handing on, never for display.
    QString Text() const;

    BackendKind Backend() const;
    QString Catalog() const { return Value(QStringLiteral("Initial Catalog"), Value(QStringLiteral("Database"))); }
    QString DataSource() const { return Value(QStringLiteral("Data Source"), Value(QStringLiteral("Server"))); }
    QString User() const { return Value(QStringLiteral("User ID"), Value(QStringLiteral("UID"))); }
    QString Password() const { return Value(QStringLiteral("Password"), Value(QStringLiteral("PWD"))); }
    // The SQLite folder (rules above).
    QString SqliteFolder() const;

    // `value` as it is written after "key=": quoted with '...' (its own ' doubled) when it holds
    // ';' or '"', begins with ' or has blanks at either end, else as it stands.
    static QString Quoted(const QString& value);
    // `text` with the value of every password key replaced by "***"; keys and other values as they
    // stand. Also safe on text that does not parse.
    static QString Masked(const QString& text);

private:
    QList<QPair<QString, QString>> m_items;
};

// The passwords of this process's logins, held in memory only (never in a connection string
// that is shown, traced or stored). An open connection reports its string without the password,
// as SQL Server's provider does; a string read back that way still opens another connection to
// the same server as the same user.
//  - RememberLogin: keeps the password of `cs` for its back-end, server, port and user; a
//    string without a password changes nothing.
//  - SupplyRememberedPassword: when `cs` has no password key at all, gives it the kept password of
//    its back-end, server, port and user; a string with a password (even an empty one), or one
//    without a kept login, stays as it is.
void RememberLogin(const ConnectionString& cs);
void SupplyRememberedPassword(ConnectionString& cs);

// The database name is a bare name: letters, digits, '_', '-', '.', blanks; no separators or
// "..". FALSE for anything else (no file outside the data folder can be named).
bool IsSafeDatabaseName(const QString& name);

} // namespace tv::ado
