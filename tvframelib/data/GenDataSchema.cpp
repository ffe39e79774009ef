// CGenData: copying a table's structure into a temporary table, the command text that copies
// rows within a table, the server's user databases, DB2's last identity and two diagnostics.
#include "tvframelib/data/GenData.h"

#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/DataIds.h"
#include "tvframelib/data/DataUi.h"

#include <algorithm>

namespace {
QStringList SplitList(const CString& text)
{
    // no pieces for an empty text; pieces are not trimmed
    return text.IsEmpty() ? QStringList() : text.qt().split(u',');
}

bool IsTemporaryName(const CString& name)
{
    return name.qt().startsWith(u'#');
}
} // namespace

CString CGenData::BuildCreateTmpTableText(const CString& target, const std::vector<TmpColumn>& columns, BOOL keepIdentity, int* badType)
{
    CString text;
    text.Format("CREATE TABLE %s (", target);
    for (const TmpColumn& c : columns) {
        const CString nullability = (c.attributes == 2 || c.attributes == 3) ? CString("NULL") : CString("NOT NULL");
        CString clause;
        if (c.autoIncrement) {
            if (keepIdentity)
                clause.Format("%s decimal(18, 0) IDENTITY (1, 1) NOT NULL, ", c.name);
            text += clause;
            continue;
        }
        switch (c.type) {
        case adSmallInt: clause.Format("%s smallint %s, ", c.name, nullability); break;
        case adInteger: clause.Format("%s INT %s, ", c.name, nullability); break;
        case adDouble: clause.Format("%s float(%d) %s, ", c.name, 53, nullability); break;
        case adChar:
        case adWChar: clause.Format("%s CHAR(%d) %s, ", c.name, static_cast<int>(c.definedSize), nullability); break;
        case adNumeric: clause.Format("%s decimal(%d, %d) %s, ", c.name, c.precision, c.scale, nullability); break;
        case adDBTimeStamp: clause.Format("%s DATETIME %s, ", c.name, nullability); break;
        case adVarChar:
        case adVarWChar: clause.Format("%s VARCHAR(%d) %s, ", c.name, static_cast<int>(c.definedSize), nullability); break;
        default:
            if (badType)
                *badType = c.type;
            return CString();
        }
        text += clause;
    }
    text = CStringEx::PadL(text, std::max(0, text.GetLength() - 2)) + CString(")");
    return text;
}

CString CGenData::CreateTmpTable(CString table, BOOL keepIdentity, CString prefix)
{
    const CString target = (prefix.IsEmpty() ? CString("#") : prefix) + table;
    if (!ADOXCreateCatalog())
        return CString();
    // only a temporary table is dropped to make room: a permanent table of that name stays, and
    // the CREATE below then fails and is reported
    if (IsTemporaryName(target)) {
        m_bShowErrors = FALSE;
        ADOExecuteSQL(CString("DROP TABLE ") + target);
    }
    m_bShowErrors = TRUE;

    ADOX::_CatalogPtr catalog;
    catalog.CreateInstance();
    catalog->PutActiveConnection(m_pConnection);
    ADOX::TablePtr source = catalog->GetTables()->GetItem(_variant_t(table));
    CString probe;
    probe.Format("SELECT * FROM %s WHERE 1=0 ", table);
    ADOOpenRecordset(probe, adOpenKeyset, adUseClient, adCmdText, TRUE);
    ADOX::ColumnsPtr columns = source->GetColumns();
    std::vector<TmpColumn> described;
    for (long i = 0; i < columns->GetCount(); ++i) {
        ADOX::ColumnPtr col = columns->GetItem(_variant_t(i));
        TmpColumn c;
        c.name = CString(col->GetName().qt());
        c.type = col->GetType();
        c.attributes = col->GetAttributes();
        c.definedSize = col->GetDefinedSize();
        c.precision = col->GetPrecision();
        c.scale = col->GetNumericScale();
        c.autoIncrement = static_cast<bool>(col->GetProperties()->GetItem(_variant_t("Autoincrement"))->GetValue());
        described.push_back(c);
    }
    int badType = 0;
    const CString create = BuildCreateTmpTableText(target, described, keepIdentity, &badType);
    if (create.IsEmpty()) {
        CString message;
        message.Format("Mή Αποδεκτός τύπος στήλης !!!\nADO Type:%d\nΑποδεκτοί τύποι :\nSmalInt, Int, Float, Decimal\nDateTime, Char, VarChar", badType);
        tv::data::ShowMessageBox(message, MB_OK);
        return CString();
    }
    ADOCloseRecordset();
    if (!ADOExecuteSQL(create))
        return CString();

    CString defaultsQuery;
    CString quoted = table;
    quoted.Replace("'", "''");
    defaultsQuery.Format("SELECT column_name , COLUMN_DEFAULT from INFORMATION_SCHEMA.COLUMNS  WHERE table_name = '%s' AND COLUMN_DEFAULT IS NOT NULL ", quoted);
    CString constraints;
    if (ADOOpenRecordset(defaultsQuery, adOpenKeyset, adUseClient, adCmdText, TRUE)) {
        for (; !ADOIsEOF(); ADOMoveNext()) {
            const CString deflt = CStringEx::AllTrim(GetStrField(CString("COLUMN_DEFAULT")));
            const CString column = GetStrField(CString("COLUMN_NAME"));
            CString line;
            line.Format("ALTER TABLE %s WITH NOCHECK ADD CONSTRAINT DF_%s_%s DEFAULT (%s) FOR %s \n", target, CString("TMP_") + table, column, deflt, column);
            constraints += line;
        }
    }
    ADOCloseRecordset();
    if (!constraints.IsEmpty() && !ADOExecuteSQL(constraints))
        return CString();
    return target;
}

CString CGenData::BuildCmdText_CopyRecords(CString table, CString paramFields, CString keyFields, CString excludedFields)
{
    const QStringList params = SplitList(paramFields);
    const QStringList keys = SplitList(keyFields);
    const QStringList excluded = SplitList(excludedFields);
    CString probe;
    probe.Format("SELECT * FROM %s WHERE 1=0", table);
    if (!ADOOpenRecordset(probe, adOpenKeyset, adUseClient, adCmdText, TRUE))
        return CString();
    QStringList copied;
    FieldsPtr fields = m_rsCurrent.GetRecordset()->GetFields();
    for (long i = 0; i < fields->GetCount(); ++i) {
        const QString name = fields->ItemAt(i)->GetName().qt();
        if (tv::ado::IsAutoIncrementColumn(*m_pConnection, table.qt(), name) || excluded.contains(name))
            continue;
        copied << name;
    }
    ADOCloseRecordset();

    CString insert;
    insert.Format("INSERT INTO %s ( \r\n", table);
    CString select;
    for (int i = 0; i < copied.size(); ++i) {
        insert += CString(i == 0 ? " " : ",") + CString(copied[i]) + CString(" \r\n");
        select += CString(i == 0 ? "SELECT " : ", ") + CString(params.contains(copied[i]) ? QStringLiteral("?") : copied[i]) + CString(" \r\n");
    }
    insert += CString(") \r\n");
    CString from;
    from.Format("FROM %s \r\n", table);
    select += from;
    CString where;
    for (int i = 0; i < keys.size(); ++i)
        where += CString(i == 0 ? "WHERE " : " AND  ") + CString(keys[i]) + CString(" = ? \r\n");
    return insert + select + where;
}

BOOL CGenData::GetUserDatabases(CStringList& names, CString server)
{
    _ConnectionPtr own;
    _ConnectionPtr second;
    if (!server.IsEmpty() && m_pConnection) {
        CString text(m_pConnection->GetConnectionString().qt());
        const CString current = GetServerName();
        if (!current.IsEmpty())
            text.Replace(current, server);
        second = CreateAndOpenConnection(text, 600, 60);
        if (second) {
            own = m_pConnection;
            SetConnectionPtr(second);
        }
    }
    const BOOL opened = ADOOpenRecordset(CString("sp_HelpDB"), adOpenStatic, adUseClient, adCmdStoredProc, FALSE);
    if (opened) {
        for (; !ADOIsEOF(); ADOMoveNext()) {
            CString name = GetStrField(CString("Name"));
            name.TrimRight();
            static const char* const kSystem[] = {"master", "model", "tempdb", "msdb"};
            if (std::none_of(std::begin(kSystem), std::end(kSystem), [&](const char* s) { return name.CompareNoCase(CString(s)) == 0; }))
                names.AddTail(name);
        }
        ADOCloseRecordset();
    }
    if (second && own) {
        ADOCloseRecordset();
        CloseAndDestroyConnection(second);
        SetConnectionPtr(own);
    }
    return opened;
}

long CGenData::GetDB2IdentityValue(CString table)
{
    CString sql;
    sql.Format("SELECT IDENTITY_VAL_LOCAL() AS IDENTITY_VAL FROM %s  FETCH FIRST 1 ROWS ONLY", table);
    if (!ADOOpenRecordset(sql, adOpenKeyset, adUseClient, adCmdText, TRUE))
        return 0;
    long value = 0;
    if (!ADOIsEOF())
        value = GetLongField(CString("IDENTITY_VAL"));
    ADOCloseRecordset();
    return value;
}

BOOL CGenData::GetRSProperties(CString sql, CString)
{
    // the statement runs without rows, so there is nothing to dump
    ADOExecuteSQL(sql, 1);
    return FALSE;
}

BOOL CGenData::GetFieldsProperties(CString sql, CString)
{
    ADOExecuteSQL(sql, 1);
    return FALSE;
}
