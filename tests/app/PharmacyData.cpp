/*
 * Builds the pharmacy's root and company databases on a first start and then writes the start-up
 * file that names the root. PrepareFirstStart drives it: it reads the passwords, settles a
 * Backend, prepares the server account when PostgreSQL is used, makes the folders and calls
 * BuildDatabases. The Backend value is handed down so that the databases created and the
 * connection strings stored in the rows and in the start-up file agree. The start-up file is
 * written last because its presence alone makes later starts skip all of this.
 */
#include "PharmacyData.h"

#include "tvframelib/core/IniFile.h"
#include "tvframelib/data/FrameworkSchema.h"
#include "tvframelib/data/SessionServices.h"
#include "tvframelib/data/UserPasswords.h"

#include "platform/ado/Backend.h"
#include "platform/ado/ConnectionString.h"
#include "platform/win32/Path.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>

namespace pharmacy {

namespace {

// A relative name, so both the test for a first start and the writing of the file depend on the
// process's current folder.
constexpr const char* kStartupFile = "Tarvo.ini";

// A company's catalog goes through Backend::Connection twice: for the ConnStr stored in the root
// and for the database that is created. The two must come from the same value, or the stored row
// would name a database that was not built.
struct Company {
    const char* code;
    const char* name;
    const char* catalog;
};
// FillRoot repeats the code ΦΑΡΜ01 as a plain literal in the subsystem's DEF_KOD_ETA, so a change
// of the first code has to be made there too.
constexpr Company kCompanies[] = {{"ΦΑΡΜ01", "Φαρμακείο Παπαδόπουλου", "PHARM01"}, {"ΦΑΡΜ02", "Φαρμακείο Αλεξίου", "PHARM02"}};

struct Category {
    const char* code;
    const char* name;
};
constexpr Category kCategories[] = {{"ΦΑΡ", "Φάρμακα"}, {"ΣΥΜ", "Συμπληρώματα διατροφής"}, {"ΥΓΕ", "Υγειονομικό υλικό"}, {"ΚΑΛ", "Καλλυντικά"}};

struct Product {
    const char* code;
    const char* name;
    const char* category;
    const char* price;   // a T-SQL literal; NULL for a product not yet priced
};
// Each category here must be one of the codes in kCategories. The tables have no foreign key
// between them, so a mistyped code would be stored without an error.
constexpr Product kProducts[] = {
    {"ΑΛΓ01", "Algofren 200mg 20 δισκία", "ΦΑΡ", "4.35"},      {"ΑΝΤ01", "Augmentin 625mg 16 δισκία", "ΦΑΡ", "9.80"},
    {"ΑΣΠ01", "Aspirin 500mg 20 δισκία", "ΦΑΡ", "3.90"},       {"ΒΙΤ01", "Βιταμίνη C 1000mg 20 αναβρ.", "ΣΥΜ", "6.50"},
    {"ΒΙΤ02", "Βιταμίνη D3 2000IU 60 κάψουλες", "ΣΥΜ", "11.20"}, {"ΓΑΖ01", "Γάζες αποστειρωμένες 10x10", "ΥΓΕ", "2.10"},
    {"ΔΕΠ01", "Depon 500mg 20 δισκία", "ΦΑΡ", "2.66"},         {"ΕΠΙ01", "Επίδεσμος ελαστικός 8cm", "ΥΓΕ", "3.40"},
    {"ΘΕΡ01", "Θερμόμετρο ψηφιακό", "ΥΓΕ", "NULL"},            {"ΚΡΕ01", "Κρέμα χεριών 75ml", "ΚΑΛ", "5.60"},
    {"ΛΟΣ01", "Λοσιόν σώματος 200ml", "ΚΑΛ", "8.75"},          {"ΜΑΓ01", "Μαγνήσιο 375mg 30 δισκία", "ΣΥΜ", "9.10"},
    {"ΜΑΣ01", "Μάσκες χειρουργικές 50 τεμ.", "ΥΓΕ", "4.99"},    {"ΝΟΥ01", "Nurofen 200mg 24 δισκία", "ΦΑΡ", "5.20"},
    {"ΟΙΝ01", "Οινόπνευμα 70% 250ml", "ΥΓΕ", "1.80"},          {"ΠΑΝ01", "Panadol 500mg 24 δισκία", "ΦΑΡ", "2.95"},
    {"ΠΡΟ01", "Προβιοτικά 10 κάψουλες", "ΣΥΜ", "12.40"},       {"ΣΑΜ01", "Σαμπουάν αντιπιτυριδικό 200ml", "ΚΑΛ", "9.95"},
    {"ΣΙΔ01", "Σίδηρος 14mg 30 δισκία", "ΣΥΜ", "7.30"},        {"ΣΠΡ01", "Σπρέι ρινικό 20ml", "ΦΑΡ", "6.15"},
    {"ΤΑΙ01", "Ταινίες μέτρησης σακχάρου 50", "ΥΓΕ", "18.00"}, {"ΧΑΠ01", "Χαπάκια λαιμού μέλι-λεμόνι", "ΦΑΡ", "4.10"},
    {"ΨΕΚ01", "Ψεκαστήρας ρινικός θαλασσινό νερό", "ΥΓΕ", "5.45"}, {"ΩΤΟ01", "Ωτοσταγόνες 10ml", "ΦΑΡ", "6.80"},
};

// `value` as a T-SQL string literal.
QString Literal(const QString& value)
{
    // Doubling the quote keeps it inside the literal: O'Neil becomes 'O''Neil'. The copy is needed
    // because replace() changes the string it is called on, and value is const.
    return u'\'' + QString(value).replace(u'\'', QLatin1String("''")) + u'\'';
}

// Decides where databases live. Connection() is the one place that turns a catalog name into a
// connection string, so root, companies and start-up file follow the same rule.
struct Backend {
    bool postgres = false;
    QString folder; // SQLite: where the files go
    QString stem;   // PostgreSQL: before each database's name, so that pharmacies share a server
    // The connection string of database `catalog`, without a password.
    QString Connection(const QString& catalog) const
    {
        // With SQLite the folder is the data source and the catalog keeps its name and case; stem
        // plays no part.
        if (!postgres)
            return QStringLiteral("Provider=SQLOLEDB;Backend=SQLite;Data Source=%1;Initial Catalog=%2").arg(folder, catalog);
        // The stem and the catalog are joined and lower-cased: stem "pharm4242_51234_" with
        // PHARM01 gives "pharm4242_51234_pharm01". The port falls back to 5432 when TV_PG_PORT is
        // not set.
        return QStringLiteral("Provider=SQLOLEDB;Backend=PostgreSQL;Data Source=%1;Port=%2;Initial Catalog=%3;User ID=TARVO")
            .arg(qEnvironmentVariable("TV_PG_HOST"), qEnvironmentVariable("TV_PG_PORT", QStringLiteral("5432")), (stem + catalog).toLower());
    }
};

// The built-in account TARVO on the PostgreSQL server, with the password of the installation.
bool PrepareServerAccount(QString* error)
{
    // Tested before the server is contacted, so a missing password leaves the role on the server
    // as it was.
    const QString password = tv::session::BuiltInAccountPassword().qt();
    if (password.isEmpty()) {
        *error = QStringLiteral("TV_TARVO_PASSWORD is not set: the databases on the server belong to the account TARVO, which needs it");
        return false;
    }
    // A connection name of its own keeps this short administrative connection apart from Qt's
    // default connection.
    const QString name = QStringLiteral("pharmacy-admin");
    bool ok = false;
    {
        // The inner block ends the life of db and of its queries before removeDatabase below. Qt
        // requires that: removing a connection still in use gives a warning and leaves those
        // objects unusable.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(qEnvironmentVariable("TV_PG_HOST"));
        db.setPort(qEnvironmentVariable("TV_PG_PORT", QStringLiteral("5432")).toInt());
        db.setUserName(qEnvironmentVariable("TV_PG_USER"));
        db.setPassword(qEnvironmentVariable("TV_PG_PASSWORD"));
        // The pharmacy's own databases do not exist yet, so the connection goes to the server's
        // standard maintenance database.
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open()) {
            *error = QStringLiteral("the PostgreSQL server does not open: ") + db.lastError().text();
        } else {
            QSqlQuery exists(db);
            exists.prepare(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"));
            // The name is compared with its exact case, and the statement below quotes "TARVO" for
            // the same reason: PostgreSQL folds an unquoted name to lower case, which would be
            // another role.
            exists.addBindValue(QStringLiteral("TARVO"));
            // A role's password cannot be a bound value: it goes as a standard string literal.
            const QString verb = exists.exec() && exists.next() ? QStringLiteral("ALTER") : QStringLiteral("CREATE");
            QSqlQuery role(db);
            // CREATEDB is needed because the databases are created afterwards under this account,
            // not under TV_PG_USER. Both values are given to one arg() call, so a password that
            // contains "%1" is not expanded again.
            ok = role.exec(QStringLiteral("%1 ROLE \"TARVO\" LOGIN CREATEDB PASSWORD %2").arg(verb, Literal(password)));
            if (!ok)
                *error = QStringLiteral("the account TARVO cannot be prepared: ") + role.lastError().text();
            db.close();
        }
    }
    // Reached on success and on failure alike, so the name is free again if the function is called
    // once more.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Takes a connection string without a password and adds the password just for the call. The user
// and password arguments stay empty because the string itself carries the account.
_ConnectionPtr Open(const QString& connection)
{
    _ConnectionPtr c;
    c.CreateInstance();
    c->Open(_bstr_t(tv::session::WithBuiltInAccountPassword(CString(connection)).qt()), _bstr_t(), _bstr_t(), 0);
    return c;
}

// For statements that return no rows: adExecuteNoRecords spares making a recordset. Values must
// already be in the text as literals, hence the use of Literal by the callers.
void Exec(const _ConnectionPtr& c, const QString& tsql)
{
    c->Execute(_bstr_t(tsql), nullptr, adExecuteNoRecords);
}

// One row of STO_ETA: name and description point to constant text, while value is owned because it
// is often worked out, such as a folder's path. Names are read as Latin-1 and so must stay ASCII;
// descriptions are UTF-8.
struct Parameter {
    const char* name;
    QString value;
    const char* description;
};

// Rows of STO_ETA, written over the ones of those names.
void SetParameters(const _ConnectionPtr& c, const std::vector<Parameter>& parameters)
{
    for (const Parameter& p : parameters) {
        // Deleting first makes the result the same whether or not the schema script already put a
        // row of that name there. A name given twice in the list keeps its last value.
        Exec(c, QStringLiteral("DELETE FROM dbo.STO_ETA WHERE NAME = %1").arg(Literal(QString::fromLatin1(p.name))));
        Exec(c, QStringLiteral("INSERT INTO dbo.STO_ETA (NAME, VAL, PERIGR) VALUES (%1, %2, %3)")
                    .arg(Literal(QString::fromLatin1(p.name)), Literal(p.value), Literal(QString::fromUtf8(p.description))));
    }
}

// Creates the database, opens it and runs the schema script, in that order, and returns the
// connection still open; the caller fills the tables through it and closes it. The tv::ado::
// prefix picks the library's function of the same name.
_ConnectionPtr CreateDatabase(const QString& connection, const QStringList& script)
{
    tv::ado::CreateDatabase(tv::ado::ConnectionString(tv::session::WithBuiltInAccountPassword(CString(connection)).qt()));
    _ConnectionPtr c = Open(connection);
    tv::data::RunSchemaScript(c, script);
    return c;
}

// The message catalogue's texts of the windows the pharmacy opens: the captions, labels,
// choices and questions of the backup and restore dialogs, and the caption and column titles
// (a message's print label) of the user groups.
struct Message {
    // The group is stored as TABLENAME and the number as MsgID; the text goes into both Prompt and
    // PrnLabel.
    const char* group;
    int number;
    const char* text;
};
constexpr Message kMessages[] = {
    {"BACKUPB", 1, "Αντίγραφο ασφαλείας της εταιρείας"},
    {"BACKUPB", 101, "Αρχικές Επιλογές - Κανονικό"},
    {"BACKUPB", 102, "Αρχικές Επιλογές - για E-Mail"},
    {"BACKUPB", 103, "Νέες Επιλογές - Κανονικό"},
    {"BACKUPB", 104, "Νέες Επιλογές - για E-Mail"},
    {"BACKUPB", 109, "Είστε βέβαιος/α για την έναρξη του BACKUP ;"},
    {"BACKUPR", 1, "Επαναφορά αντιγράφου της εταιρείας"},
    {"BACKUPR", 101, "Είστε βέβαιος/α για την έναρξη του RESTORE ;"},
    {"BACKUPR", 102, "ΠΡΟΕΛΕΥΣΗ"},
    {"BACKUPR", 103, "ΠΡΟΟΡΙΣΜΟΣ"},
    {"BACKUPR", 104, "Οδηγός"},
    {"BACKUPR", 105, "Διαδρομή"},
    {"BACKUPR", 106, "Βάση Δεδομένων"},
    {"BACKUPR", 107, "Όνομα Εταιρείας"},
    {"BACKUPR", 108, "Διαδρομή Αρχείων Εταιρείας"},
    {"BACKUPR", 109, "Αρχικό Μέγεθος :"},
    {"BACKUPR", 110, "Συμπιεσμένο Αρχείο :"},
    {"BACKUPR", 111, "Αριθμ. Δισκεττών :"},
    {"BACKUPR", 112, "Αρχικές Επιλογές"},
    {"BACKUPR", 113, "Νέο Μέσο Αποθήκευσης"},
    {"USER_GROUPS", 1, "Ομάδες Χρηστών"},
    {"USER_GROUPS", 2, "Κωδικός"},
    {"USER_GROUPS", 3, "Περιγραφή"},
    {"USER_GROUPS", 4, "Απομακρυσμένη"},
};

// The data dictionary of the user groups' grid (message 1 of the group is the dialog's
// caption): field, length, prompt number, width and whether it is the key.
struct GroupField {
    const char* field;
    int length;
    int prompt;
    int width;
    int key;
};
// The prompts 2, 3 and 4 are the USER_GROUPS messages of kMessages that title the columns, and
// they also serve as FLDORDER, so renumbering one moves its column. The key flag fills OK_DEF_SORT
// as well as COLKEY: USRGRPCODE, with prompt 2 and key 1, is second in order number, the key and
// the default sort.
constexpr GroupField kGroupFields[] = {{"USRGRPCODE", 5, 2, 80, 1}, {"DESCR", 40, 3, 200, 0}, {"FL_REMOTE", 1, 4, 110, 0}};

struct User {
    const char* name;
    const char* fullName;
    const char* group;
    // The name of the environment variable, not the password itself; the error for a missing
    // password quotes it.
    const char* passwordVariable;
    // Plain text held in memory between PrepareFirstStart, which reads it, and FillRoot, which
    // stores only its hash.
    QString password;
};

// The users and their groups, the company list, the subsystem menus and the server's backup
// folders. The login dialog's password edit upper-cases what is typed, so a password is kept
// in that form.
void FillRoot(const _ConnectionPtr& root, const Backend& backend, const std::vector<User>& users)
{
    // ConnStr is stored without a password but with the PostgreSQL stem already in the database
    // name, so later starts need not know the stem.
    for (const Company& company : kCompanies)
        Exec(root, QStringLiteral("INSERT INTO dbo.ETEREIES (Kodikos, Epon, ConnStr, Xrhsh) VALUES (%1, %2, %3, '2026')")
                       .arg(Literal(QString::fromUtf8(company.code)), Literal(QString::fromUtf8(company.name)),
                            Literal(backend.Connection(QString::fromUtf8(company.catalog)))));
    Exec(root, QStringLiteral("INSERT INTO dbo.LANGUAGES (LangCode, LangName) VALUES (1253, 'Ελληνικά')"));
    Exec(root, QStringLiteral("INSERT INTO dbo.USER_GROUPS (UsrGrpCode, Descr, FL_REMOTE) VALUES ('ADMIN', 'Διαχειριστές', '0'), "
                              "(%1, 'Βοηθοί φαρμακείου', '0')")
                   .arg(Literal(QString::fromUtf8(kAssistantGroup))));
    // The upper-casing works on a temporary CString, so "abc1" is hashed as "ABC1" while the
    // user's entry stays unchanged. Each user's group must be a code inserted into USER_GROUPS
    // above.
    for (const User& user : users)
        Exec(root, QStringLiteral("INSERT INTO dbo.USERS (UserName, PWD, Eponymia, UsrGrpCode, LangCode) VALUES (%1, %2, %3, %4, 1253)")
                       .arg(Literal(QString::fromUtf8(user.name)), Literal(tv::users::HashPassword(CString(user.password).MakeUpper()).qt()),
                            Literal(QString::fromUtf8(user.fullName)), Literal(QString::fromUtf8(user.group))));
    Exec(root, QStringLiteral("INSERT INTO dbo.PP_YPOSYS (APP_TYPE, KPP_YPOSYS, PER_YPOSYS, RESOURCE_ID, TAXINOM, FL_ACTIVE, DEF_KOD_ETA) "
                              "VALUES (0, 1, 'Αποθήκη', 501, 1, '1', 'ΦΑΡΜ01')"));
    // RESOURCE_ID 501 ties this row to the subsystem above, and MENU_ID is the text form of
    // ID_PHARMACY_PRODUCTS (33920), so the ids have to change together.
    Exec(root, QStringLiteral("INSERT INTO dbo.PP_YPOSYS_KATHG (APP_TYPE, RESOURCE_ID, MENU_ID, PER_YPO_KATHG, DEF_CODE) VALUES (0, 501, '33920', 'Είδη', 'Α')"));
    for (const Message& m : kMessages)
        Exec(root, QStringLiteral("INSERT INTO dbo.zMessages_App (LangID, TABLENAME, MsgID, Prompt, PrnLabel) VALUES (1253, %1, %2, %3, %3)")
                       .arg(Literal(QString::fromLatin1(m.group))).arg(m.number).arg(Literal(QString::fromUtf8(m.text))));
    for (const GroupField& f : kGroupFields)
        Exec(root, QStringLiteral("INSERT INTO dbo.zFIELDS (TABLENAME, FLDNAME, FLDTYPE, FLDLEN, FLDDEC, PERIGR_ID, WIDTH, OK_SORT, OK_DEF_SORT, "
                                  "FLDORDER, ALIGN, COLKEY, VISIBLE) VALUES ('USER_GROUPS', %1, 200, %2, 0, %3, %4, 1, %5, %3, 'L', %5, 1)")
                       .arg(Literal(QString::fromLatin1(f.field))).arg(f.length).arg(f.prompt).arg(f.width).arg(f.key));
    SetParameters(root, {{"9INST_BREVANTO", tv::WindowsPath(ServerBackupFolder()), "Διαδρομή Backup στον Server"},
                         {"9INST_DATABASE", tv::WindowsPath(backend.folder), "Διαδρομή αρχείων των βάσεων"}});
}

// The company's code, its backup parameters (complete backups and the restore's source in the
// backup folder, five archives kept) and its tables with their rows.
void FillCompany(const _ConnectionPtr& company, const Company& which)
{
    // "Z:\folder\sub" as the drive and the rest
    const QString backups = tv::WindowsPath(BackupFolder());
    // The first two characters are the drive only for a path that begins with a drive letter. The
    // same pair is written for complete, sliced and restore parameters, so a restore looks where
    // the backups go.
    const QString drive = backups.left(2);
    const QString folder = backups.mid(2);
    SetParameters(company, {{"30EKT_VB_KOD_ETAIR", QString::fromUtf8(which.code), "Κωδικός εταιρίας"},
                            {"9BKP_COMPL_DRV", drive, "Οδηγός πλήρους Backup"},
                            {"9BKP_COMPL_DIR", folder, "Διαδρομή πλήρους Backup"},
                            {"9BKP_SLICE_DRV", drive, "Οδηγός τεμαχισμένου Backup"},
                            {"9BKP_SLICE_DIR", folder, "Διαδρομή τεμαχισμένου Backup"},
                            {"9BKP_SLICE_SZ", QStringLiteral("1"), "Μέγεθος τεμαχίου (MB)"},
                            {"9BKP_FILE_HISTORY", QStringLiteral("5"), "Αρχεία Backup που φυλάσσονται"},
                            {"9BKP_RES_LOG_FILE", QStringLiteral("Backup.log"), "Αρχείο αποτελεσμάτων"},
                            {"9BKP_AUTO_DAYS", QStringLiteral("0"), "Ημέρες αυτόματου Backup"},
                            {"9BKP_AUTO_TIME", QString(), "Ώρα αυτόματου Backup"},
                            {"9RES_DRV", drive, "Οδηγός Restore"},
                            {"9RES_DIR", folder, "Διαδρομή Restore"},
                            {"9RES_NEWDB_DIR", QString(), "Διαδρομή νέας βάσης"}});
    Exec(company, QStringLiteral("CREATE TABLE dbo.PRODUCTS (KODIKOS varchar(10) NOT NULL PRIMARY KEY, PERIGR varchar(60) NULL, "
                                 "KATHG varchar(4) NULL, TIMH decimal(14,2) NULL)"));
    Exec(company, QStringLiteral("CREATE TABLE dbo.KATEGORIES (KODIKOS varchar(4) NOT NULL PRIMARY KEY, PERIGR varchar(40) NULL)"));
    for (const Category& c : kCategories)
        Exec(company, QStringLiteral("INSERT INTO dbo.KATEGORIES (KODIKOS, PERIGR) VALUES (%1, %2)")
                          .arg(Literal(QString::fromUtf8(c.code)), Literal(QString::fromUtf8(c.name))));
    // The price goes in without Literal, which lets "NULL" become an SQL null and "4.35" a number;
    // quoted, "NULL" would be text that decimal cannot take.
    for (const Product& p : kProducts)
        Exec(company, QStringLiteral("INSERT INTO dbo.PRODUCTS (KODIKOS, PERIGR, KATHG, TIMH) VALUES (%1, %2, %3, %4)")
                          .arg(Literal(QString::fromUtf8(p.code)), Literal(QString::fromUtf8(p.name)), Literal(QString::fromUtf8(p.category)),
                               QString::fromLatin1(p.price)));
}

// Builds the root first, then each company. The root's company rows are written before those
// databases exist, which works because both sides take the string from the same Backend. A
// _com_error from any step ends the build and its description goes to *error.
bool BuildDatabases(const Backend& backend, const std::vector<User>& users, QString* error)
{
    try {
        tv::data::RegisterFrameworkProcedures();
        _ConnectionPtr root = CreateDatabase(backend.Connection(QStringLiteral("PHARMROOT")), tv::data::RootSchemaScript());
        FillRoot(root, backend, users);
        root->Close();
        for (const Company& company : kCompanies) {
            _ConnectionPtr c = CreateDatabase(backend.Connection(QString::fromUtf8(company.catalog)), tv::data::CompanySchemaScript());
            FillCompany(c, company);
            c->Close();
        }
        return true;
    } catch (const _com_error& e) {
        *error = QStringLiteral("the pharmacy's databases cannot be built: ") + e.Description().qt();
        return false;
    }
}

} // namespace

// Worked out anew at each call, so the result follows the process's current folder. The path is
// absolute because FillCompany splits its Windows form into drive and rest.
QString BackupFolder()
{
    return QDir::current().absoluteFilePath(QStringLiteral("Αντίγραφα"));
}

QString ServerBackupFolder()
{
    return QDir::current().absoluteFilePath(QStringLiteral("Bkp"));
}

bool PrepareFirstStart(QString* error)
{
    // Just the presence of the file is tested; its content is not read here.
    if (QFile::exists(QString::fromLatin1(kStartupFile)))
        return true;
    std::vector<User> users = {{kUserName, "Μαρία Οικονόμου", "ADMIN", kPasswordVariable, {}},
                               {kAssistantName, "Νίκος Παππάς", kAssistantGroup, kAssistantPasswordVariable, {}}};
    // The loop takes users by reference so that the passwords stay in the vector passed on to
    // BuildDatabases. It runs before anything is created, and it treats an empty variable like an
    // unset one.
    for (User& user : users) {
        user.password = qEnvironmentVariable(user.passwordVariable);
        if (user.password.isEmpty()) {
            *error = QStringLiteral("first start: %1 gives the password of the user %2, and it is not set")
                         .arg(QString::fromLatin1(user.passwordVariable), QString::fromUtf8(user.name));
            return false;
        }
    }
    Backend backend;
    // A TV_PG_HOST that is set but empty counts as not set and gives SQLite.
    backend.postgres = !qEnvironmentVariableIsEmpty("TV_PG_HOST");
    backend.folder = QDir::current().absoluteFilePath(QStringLiteral("Data"));
    // Process id and the last five digits of the clock's milliseconds: process 4242 at ...651234
    // gives "pharm4242_51234_". The value is not worked out again later; it lives on in the stored
    // connection strings.
    backend.stem = QStringLiteral("pharm%1_%2_").arg(QCoreApplication::applicationPid()).arg(QDateTime::currentMSecsSinceEpoch() % 100000);
    if (backend.postgres && !PrepareServerAccount(error))
        return false;
    // With PostgreSQL the first entry is empty and is skipped, since no data files are kept here.
    // mkpath also makes missing parents and succeeds when the folder is already there.
    for (const QString& folder : {backend.postgres ? QString() : backend.folder, ServerBackupFolder()}) {
        if (!folder.isEmpty() && !QDir().mkpath(folder)) {
            *error = QStringLiteral("the folder %1 cannot be made").arg(folder);
            return false;
        }
    }
    if (!BuildDatabases(backend, users, error))
        return false;
    // Reached only after every database was built, so a failed build leaves no start-up file from
    // this run and the next start comes through here again.
    CIniFile ini{CString(kStartupFile)};
    ini.SetValue(CString("DataBase"), CString("Connection"), CString(backend.Connection(QStringLiteral("PHARMROOT"))));
    ini.SetValue(CString("Users"), CString("ShowUserName"), CString("0"));
    ini.WriteFile();
    // Looks for the file itself, since that is what the next start will test.
    if (!QFile::exists(QString::fromLatin1(kStartupFile))) {
        *error = QStringLiteral("%1 cannot be written").arg(QString::fromLatin1(kStartupFile));
        return false;
    }
    return true;
}

} // namespace pharmacy
