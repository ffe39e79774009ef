// OLE DB connection strings as the ADO stand-in reads them.
//
// Form: "Provider=SQLOLEDB;Backend=SQLite|PostgreSQL;Data Source=<server or folder>;
//        Initial Catalog=<database>;User ID=<user>;Password=<password>[;Port=<port>]"
//  - Keys are matched without regard to case and surrounding blanks; a value may be quoted with
//    "..." or '...' when it holds ';'. Unknown keys are kept and ignored.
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

    // `text` with the value of every password key replaced by "***"; keys and other values as they
    // stand. Also safe on text that does not parse.
    static QString Masked(const QString& text);

private:
    QList<QPair<QString, QString>> m_items;
};

// The database name is a bare name: letters, digits, '_', '-', '.', blanks; no separators or
// "..". FALSE for anything else (no file outside the data folder can be named).
bool IsSafeDatabaseName(const QString& name);

} // namespace tv::ado
