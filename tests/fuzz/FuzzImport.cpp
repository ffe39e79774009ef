// The definition-driven import: the input is a text file (or, with bit 3 of the leading byte,
// a workbook packed as the xlsx target packs it) imported into a SQLite company database by a
// definition of the fields CODE (3), NAME (4), BAL (6, a number with the mask "9,99"), SRC (a
// default) and ID (an identity): fixed width, tab, blank or ";" delimited, in the Windows or
// the OEM code page (bits 0..2). Bit 4 refuses short lines. The definitions' procedure copies
// the temporary table's rows into IMPORTED.
//
// After each import the temporary table is gone; the procedure ran exactly when the import
// succeeded (a refused file never reaches it); nothing was written outside the database's
// folder and the input's.
#include "tests/fuzz/FuzzTargets.h"

#include "platform/ado/Ado.h"
#include "tvframelib/data/FrameworkSchema.h"
#include "tvframelib/office/CmImport.h"

#include <QtCore/QDir>

namespace tv::fuzz {

namespace {

constexpr int kDefinitions = 16;  // bit 3: the workbook's
const char* const kDelimiters[] = {"Π", "Τ", "Κ", ";"};

struct ImportDatabase {
    QString driveRoot;  // the drive the database was built on
    QString connectionString;
};
ImportDatabase g_db;
int g_procedureCalls = 0;

void Exec(const _ConnectionPtr& c, const QString& sql)
{
    c->Execute(_bstr_t(sql), nullptr, adExecuteNoRecords);
}

long Count(const _ConnectionPtr& c, const QString& sql)
{
    _RecordsetPtr rs = c->Execute(_bstr_t(sql), nullptr, adCmdText);
    _variant_t v = rs->GetFields()->ItemAt(0)->GetValue();
    v.ChangeType(VT_I4);
    return v.lVal;
}

_ConnectionPtr Open(const QString& connectionString)
{
    _ConnectionPtr c;
    c.CreateInstance();
    c->Open(_bstr_t(connectionString), _bstr_t(), _bstr_t(), 0);
    return c;
}

void AddDefinition(const _ConnectionPtr& c, int n)
{
    const QString code = QStringLiteral("IMP%1").arg(n);
    const QString file = (n & 8) ? QStringLiteral("C:\\In\\BOOK.xls") : QStringLiteral("C:\\In\\data.txt");
    Exec(c, QStringLiteral("INSERT INTO TV_REP_HEAD (REP_CODE, REP_PERIGR, FL_INP_OUT, FILE_NAME, SP_NAME, FILE_DELIMITED, FL_DOS_FORMAT, "
                           "FL_REL_TABLES, FL_USE_LUTIME, TABLE_NAME, FL_TYPE) VALUES ('%1', 'Εισαγωγή', 'I', '%2', 'TV_FuzzImport', '%3', "
                           "'%4', '1', '0', 'CUST', '0')")
                .arg(code, file, QString::fromUtf8(kDelimiters[n & 3]), (n & 4) ? QStringLiteral("1") : QStringLiteral("0")));
    const struct {
        const char* field;
        int width;
        const char* numeric;
        const char* mask;
        const char* defValue;
        const char* identity;
    } lines[] = {
        {"CODE", 3, "0", "NULL", "NULL", "0"},
        {"NAME", 4, "0", "NULL", "NULL", "0"},
        {"BAL", 6, "1", "'9,99'", "NULL", "0"},
        {"SRC", 5, "0", "NULL", "' \"TXT\" '", "0"},
        {"ID", 0, "0", "NULL", "NULL", "1"},
    };
    int rn = 0;
    for (const auto& l : lines) {
        ++rn;
        Exec(c, QStringLiteral("INSERT INTO TV_REP_LINES (REP_CODE, RN_TV_REP_LINES, SEIRA_TAX, TABLE_NAME, FIELD_NAME, COL_LENGTH, COL_JUSTIFY, "
                               "DEF_VALUE, FL_NUMERIC, MASK, FL_IMP_EXP, FL_IDENTITY) VALUES ('%1', %2, %2, NULL, '%3', %4, 'L', %5, '%6', %7, '1', '%8')")
                    .arg(code)
                    .arg(rn)
                    .arg(QString::fromLatin1(l.field))
                    .arg(l.width)
                    .arg(QString::fromUtf8(l.defValue), QString::fromLatin1(l.numeric), QString::fromLatin1(l.mask),
                         QString::fromLatin1(l.identity)));
    }
}

// The company database of this drive, built at the first import on it.
const QString& Database()
{
    if (g_db.driveRoot == DriveRoot())
        return g_db.connectionString;
    tv::data::RegisterFrameworkProcedures();
    tv::ado::RegisterProcedure(QStringLiteral("TV_FuzzImport"), [](_Connection& c, const std::vector<_variant_t>& in) {
        ++g_procedureCalls;
        _variant_t table = in.empty() ? _variant_t() : in[0];
        if (!table.IsNullOrEmpty())
            table.ChangeType(VT_BSTR);
        const CString name = table.IsNullOrEmpty() ? CString() : CString(table.BstrText());
        if (!tv::office::IsSqlIdentifier(name))
            return tv::ado::ExecResult{};
        return c.Run(QStringLiteral("INSERT INTO IMPORTED (ID, CODE, NAME, BAL, SRC) SELECT ID, CODE, NAME, BAL, SRC FROM ") + QString(name), {}, 30);
    });
    const QString folder = DriveRoot() + QStringLiteral("/TV/db");
    QDir().mkpath(folder);
    const QString connectionString = QStringLiteral("Provider=SQLOLEDB;Backend=SQLite;Data Source=%1;Initial Catalog=fuzzimport").arg(folder);
    tv::ado::CreateDatabase(tv::ado::ConnectionString(connectionString));
    _ConnectionPtr c = Open(connectionString);
    tv::data::RunSchemaScript(c, tv::data::CompanySchemaScript());
    Exec(c, QStringLiteral("CREATE TABLE IMPORTED (ID int NULL, CODE varchar(10) NULL, NAME varchar(20) NULL, BAL float NULL, SRC varchar(5) NULL)"));
    for (int n = 0; n < kDefinitions; ++n)
        AddDefinition(c, n);
    c->Close();
    g_db = {DriveRoot(), connectionString};
    return g_db.connectionString;
}

} // namespace

void FuzzImport(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t mode = TakeMode(data, size);
    const int definition = mode & 15;
    const bool workbook = definition & 8;
    bool written = false;
    if (workbook) {
        QDir().mkpath(DriveRoot() + QStringLiteral("/In"));
        written = WriteWorkbook(DriveRoot() + QStringLiteral("/In/BOOK.xls"), data, size);
    } else {
        written = WriteDriveFile(QStringLiteral("C:\\In\\data.txt"), QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    }
    if (!written) {
        CleanDrive();
        return;
    }
    _ConnectionPtr c;
    try {
        c = Open(Database());
    } catch (const _com_error& e) {
        FuzzFail("import", QStringLiteral("the database cannot be built: %1").arg(e.Description().qt()));
    }
    g_procedureCalls = 0;
    BOOL imported = FALSE;
    {
        CCmImport importer;
        importer.m_pConnection = c;
        importer.m_bNoFill = (mode & 16) ? TRUE : FALSE;
        importer.InitCall(CString(QStringLiteral("IMP%1").arg(definition)));
        imported = importer.Import();
    }
    long left = 0;
    try {
        left = Count(c, QStringLiteral("SELECT COUNT(*) FROM sysobjects WHERE xtype = 'U' AND name LIKE 'TV_Import%'"));
        Exec(c, QStringLiteral("DELETE FROM IMPORTED"));
        c->Close();
    } catch (const _com_error& e) {
        FuzzFail("import", QStringLiteral("the database cannot be read after an import: %1").arg(e.Description().qt()));
    }
    FuzzCheck(left == 0, "import", QStringLiteral("%1 temporary tables are left").arg(left));
    FuzzCheck((g_procedureCalls == 1) == (imported == TRUE) && g_procedureCalls <= 1, "import",
              QStringLiteral("the import answered %1 after %2 procedure calls").arg(imported).arg(g_procedureCalls));
    const QStringList outside = FilesOutside({DriveRoot() + QStringLiteral("/TV"), DriveRoot() + QStringLiteral("/In")});
    FuzzCheck(outside.isEmpty(), "import", QStringLiteral("the import wrote %1").arg(outside.join(u',')));
    CleanDrive();
}

} // namespace tv::fuzz
