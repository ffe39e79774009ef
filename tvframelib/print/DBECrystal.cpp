// Document forms laid out by a Crystal Reports report: the report's fields, the temporary
// table of the form's lines, and the printing through CCmCrystal.
#include "tvframelib/print/DBECrystal.h"

#include "platform/win32/CodePage.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/office/CmCrystal.h"

namespace {

CString WithoutAt(CString name)
{
    // Stored names keep their @, as SetValue looks them up by the report's spelling; it goes when
    // a name becomes a column or a parameter.
    name.Remove(u'@');
    return name;
}

// A name that can stand as a column without quoting (invariant 3).
bool IsPlainName(const CString& name)
{
    if (name.IsEmpty() || (name[0] >= u'0' && name[0] <= u'9'))
        return false;
    for (int i = 0; i < name.GetLength(); ++i) {
        const char16_t ch = name[i];
        if (ch != u'_' && !tv::IsCharAlphaNumeric(ch))
            return false;
    }
    return true;
}

// Runs a statement with its values bound; a failure is shown by the data layer when `show`.
BOOL RunStatement(_ConnectionPtr connection, const CString& sql, const std::vector<_variant_t>& values, BOOL show, const char* operation)
{
    CGenData data;
    data.SetConnectionPtr(connection);
    data.m_bShowErrors = show;
    try {
        _CommandPtr command;
        command.CreateInstance();
        command->PutRefActiveConnection(connection);
        command->PutCommandText(_bstr_t(sql));
        for (const _variant_t& value : values) {
            // ADO refuses a variable-length parameter of size 0, so an empty value is declared
            // with size 1.
            const long size = std::max(1L, long(value.BstrText().size()));
            command->GetParameters()->Append(command->CreateParameter(_bstr_t(""), adVarChar, adParamInput, size, value));
        }
        command->Execute(nullptr, nullptr, long(adCmdText) | long(adExecuteNoRecords));
        return TRUE;
    } catch (const _com_error& e) {
        data.ADOError(sql, CString(operation), &e);
        return FALSE;
    }
}

} // namespace

CDBECrystalForm::CDBECrystalForm(const CString& tableName) : m_strTempTable(tableName)
{
}

CDBECrystalForm::~CDBECrystalForm()
{
    Drop();
}

// The old table is dropped first, while m_pConnection is still the connection it was created on.
// After a failure the report name is empty.
BOOL CDBECrystalForm::Load(const CString& reportFile, _ConnectionPtr connection, const CDBEScript& script)
{
    Drop();
    m_strCrystalReport = reportFile;
    m_pConnection = connection;
    m_arrCrystalVars.clear();
    if (PrepareFields(script))
        return TRUE;
    m_strCrystalReport.Empty();
    return FALSE;
}

// Does not drop the temporary table; that is left to Drop, the next Load or the destructor.
void CDBECrystalForm::Reset()
{
    m_strCrystalReport.Empty();
    m_arrCrystalVars.clear();
    m_nCrystalValueType = 0;
}

// Type 0 marks report parameters, type 1 database fields, which become columns of the temporary
// table. A report with neither is accepted without a table; one with parameters alone fails in
// CreateCrystalDBTable for want of a column.
BOOL CDBECrystalForm::PrepareFields(const CDBEScript& script)
{
    CCmCrystal dialog;
    dialog.m_pConnection = m_pConnection;
    if (!dialog.InitCall(m_strCrystalReport, CString(), nullptr) || !dialog.OpenReport())
        return FALSE;
    const auto append = [this, &script](CStringList& names, int type) {
        for (POSITION pos = names.GetHeadPosition(); pos;) {
            CDBEScript::VARIABLE_REC record;
            record.name = names.GetNext(pos);
            record.width = type == 1 ? GetCrystalFieldLen(script, record.name) : 0;
            record.type = type;
            // A field listed twice would give the table the same column twice. The same name may
            // still occur once per type.
            if (FindCrystalVar(record) < 0)
                m_arrCrystalVars.push_back(record);
        }
    };
    CStringList parameters, fields;
    if (!dialog.GetParameterFields(parameters))
        return FALSE;
    append(parameters, 0);
    if (!dialog.GetDatabaseFields(fields))
        return FALSE;
    append(fields, 1);
    if (m_arrCrystalVars.empty())
        return TRUE;
    return CreateCrystalDBTable();
}

int CDBECrystalForm::FindCrystalVar(const CDBEScript::VARIABLE_REC& record) const
{
    for (size_t i = 0; i < m_arrCrystalVars.size(); ++i)
        if (m_arrCrystalVars[i].name == record.name && m_arrCrystalVars[i].type == record.type)
            return int(i);
    return -1;
}

int CDBECrystalForm::GetCrystalFieldLen(const CDBEScript& script, const CString& name)
{
    const CDBEScript::VARIABLE_REC info = script.GetVariableInfo(name);
    return info.width > 0 ? info.width : 0;
}

BOOL CDBECrystalForm::CreateCrystalDBTable()
{
    // A table that SQL Server would refuse is refused on every back-end, with the data layer's
    // warning: a name that is no column name, a width of 0, no column at all.
    const auto refuse = [this](const CString& why) {
        CGenData data;
        data.SetConnectionPtr(m_pConnection);
        data.ADOError(CString("CREATE TABLE ") + m_strTempTable, CString("CREATE TABLE"), unsigned(E_INVALIDARG), _bstr_t(why), CString());
        return FALSE;
    };
    CString columns;
    for (const auto& record : m_arrCrystalVars) {
        if (record.type != 1)
            continue;
        const CString column = WithoutAt(record.name);
        if (!IsPlainName(column))
            return refuse(CString("The report field \"") + record.name + CString("\" cannot be a column name."));
        if (record.width <= 0)
            return refuse(CString("The report field \"") + record.name + CString("\" has no script variable to give its width."));
        CString item;
        item.Format(CString(" %s  varchar(%d),"), column.GetString(), record.width);
        columns += item;
    }
    columns.TrimRight(u',');
    if (columns.IsEmpty())
        return refuse(CString("The report has no database fields."));
    CString sql;
    sql.Format(CString("CREATE TABLE %s (%s)"), m_strTempTable.GetString(), columns.GetString());
    if (!RunStatement(m_pConnection, sql, {}, TRUE, "CREATE TABLE"))
        return FALSE;
    // Set only after the statement succeeded: inserts and Drop do nothing without it.
    m_bTempTableCreated = TRUE;
    return TRUE;
}

void CDBECrystalForm::Drop()
{
    if (!m_bTempTableCreated || !m_pConnection)
        return;
    CString sql;
    sql.Format(CString("DROP TABLE %s "), m_strTempTable.GetString());
    // Errors are not shown here; the flag stays set after a failure, so a later Drop tries again.
    if (RunStatement(m_pConnection, sql, {}, FALSE, "DROP TABLE"))
        m_bTempTableCreated = FALSE;
}

void CDBECrystalForm::ResetCrystalReportValues()
{
    // Parameters keep their values from line to line; columns are emptied so that a field missing
    // from a line does not repeat the previous one.
    for (auto& record : m_arrCrystalVars)
        if (record.type == 1)
            record.value.Empty();
}

// Chooses where SetValue writes: sections HL and FL fill parameters, the others from 0 to TF fill
// columns. A section outside that range leaves the choice as it was.
void CDBECrystalForm::SetCrystalValueType(int section)
{
    if (section == CDBEScript::HL || section == CDBEScript::FL)
        m_nCrystalValueType = 0;
    else if (section >= 0 && section <= CDBEScript::TF)
        m_nCrystalValueType = 1;
}

// A line runs as BeginLine, SetValue for its fields, then EndLine.
void CDBECrystalForm::BeginLine(int section)
{
    ResetCrystalReportValues();
    SetCrystalValueType(section);
}

// The name alone does not decide: in a column section a parameter of the same name is not touched.
// FALSE means the report has no such field of the current type.
BOOL CDBECrystalForm::SetValue(const CString& name, const CString& value)
{
    CDBEScript::VARIABLE_REC key;
    key.name = name;
    key.type = m_nCrystalValueType;
    const int index = FindCrystalVar(key);
    if (index < 0)
        return FALSE;
    CString trimmed = value;
    trimmed.Trim();
    m_arrCrystalVars[size_t(index)].value = trimmed;
    return TRUE;
}

// Column names, markers and values are gathered in one pass, so the nth marker belongs to the nth
// column. Fields without a value go in as empty text. A failed insert is shown, but the caller is
// not told.
void CDBECrystalForm::InsertCrystalReportRecordsetLine()
{
    if (m_nCrystalValueType != 1 || !m_bTempTableCreated)
        return;
    CString columns, markers;
    std::vector<_variant_t> values;
    for (const auto& record : m_arrCrystalVars) {
        if (record.type != 1)
            continue;
        columns += WithoutAt(record.name) + CString(",");
        markers += CString("?,");
        values.emplace_back(record.value);
    }
    columns.TrimRight(u',');
    markers.TrimRight(u',');
    CString sql;
    sql.Format(CString("INSERT INTO %s (%s) VALUES (%s) "), m_strTempTable.GetString(), columns.GetString(), markers.GetString());
    RunStatement(m_pConnection, sql, values, TRUE, "INSERT");
}

void CDBECrystalForm::EndLine(BOOL insert)
{
    if (insert)
        InsertCrystalReportRecordsetLine();
    // Back to parameters, so a SetValue between lines does not write into columns.
    m_nCrystalValueType = 0;
}

// FindParam keeps a parameter the dialog already has from being added twice.
BOOL CDBECrystalForm::SetCrystalReportParams(CCmCrystal* dialog) const
{
    for (const auto& record : m_arrCrystalVars) {
        if (record.type != 0)
            continue;
        CCmCrystal::PARAM_REC param;
        param.strName = WithoutAt(record.name);
        param.strValue = record.value;
        if (!dialog->FindParam(param))
            dialog->m_arrParams.Add(param);
    }
    return TRUE;
}

// Reads back the rows that EndLine inserted, so it must run before the form drops its table, and
// on a connection that can see that table.
BOOL PrintDBEForm2Crystal(const CDBECrystalForm& form, _ConnectionPtr connection, short extraCopies)
{
    CString sql;
    sql.Format(CString("SELECT * FROM %s "), form.GetTableName().GetString());
    CCmCrystal dialog;
    dialog.m_pConnection = connection;
    if (!dialog.InitCall(form.m_strCrystalReport, sql, nullptr))
        return TRUE;
    // The report must be open before it gets its data and parameters, and printing comes last; the
    // first step that fails ends the chain with FALSE.
    return dialog.OpenReport() && dialog.SetDataSource() && form.SetCrystalReportParams(&dialog) && dialog.PrintReport(FALSE, extraCopies);
}
