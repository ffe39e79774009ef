/*
 * Runs one import from the stored definition to the call of the stored procedure. Import drives
 * the phases in a fixed order, and each relies on members filled before it: m_mapLines and
 * m_lstKeys supply both the CREATE TABLE text and the layout of the file, m_strTmpTable holds the
 * table name finally used, and m_targetColumns tells StoreRow which columns it may write. Text
 * files and workbooks differ in how a row is cut into values; after that both go through StoreRow,
 * inside a transaction that FinishTransaction ends.
 */
#include "tvframelib/office/CmImport.h"

#include "tvframelib/office/ImportProgress.h"

#include "tvframelib/core/GRDate.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/ADOCommand.h"
#include "tvframelib/params/ParamsQuery.h"

#include "platform/mfc/FileDialog.h"
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/StdioFile.h"
#include "platform/office/WorkbookFiles.h"
#include "platform/office/XlsxReader.h"
#include "platform/win32/Path.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QApplication>

#include <cstdlib>

namespace {

const char* const kHeadColumns = "REP_PERIGR, FL_INP_OUT, FILE_NAME, SP_NAME, FILE_DELIMITED, FL_DOS_FORMAT, TABLE_NAME, FL_TYPE, EXT_PRG_CALL, FREE_TEXT";
const char* const kLineColumns =
    "REP_CODE, FIELD_NAME, SEIRA_TAX, COL_LENGTH, COL_JUSTIFY, DEF_VALUE, FL_NUMERIC, MASK, RN_TV_REP_LINES, FL_DOS_FORMAT, FL_IDENTITY";
const char* const kFileNotFound = "Δέν βρέθηκε το Αρχείο !";
const char* const kShortLine = "Πρόβλημα\nΜικρότερο μήκος Γραμμής.\nΓραμμή αρχείου: %d";
const char* const kBinaryWorkbook =
    "Το αρχείο είναι βιβλίο εργασίας Excel 97-2003 (.xls, δυαδική μορφή), που δεν διαβάζεται.\n"
    "Αποθηκεύστε το στο Excel ως βιβλίο εργασίας Excel (.xlsx).";

// The wait cursor while the import runs.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so the one set here needs exactly one restore; the
    // destructor gives it at whichever return Import takes. Without an application object both
    // halves do nothing.
    WaitCursor()
    {
        if (qApp)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (qApp)
            QApplication::restoreOverrideCursor();
    }
};

// atof: the number a text starts with (after blanks), 0 when it starts with none.
double LeadingNumber(const CString& text)
{
    // With the point as decimal sign atof stops at a comma, so "12,5" would give 12. StoreRow
    // therefore changes commas to points first, for fields whose mask holds a comma.
    const QByteArray bytes = static_cast<const QString&>(text).toLatin1();
    return std::atof(bytes.constData());
}

// A column default that is a literal: a number, a quoted text, NULL or GETDATE().
bool IsLiteralDefault(const CString& value)
{
    // The anchors make the whole value match, not a part of it. Inside quotes a single quote must
    // be doubled: 'O''Neil' passes, 'O'Neil' does not. "-1.5" and "getdate()" pass, while "1+1" is
    // refused.
    static const QRegularExpression literal(
        QStringLiteral("^(?:[-+]?[0-9]+(?:\\.[0-9]*)?|'(?:[^']|'')*'|NULL|GETDATE\\(\\))$"), QRegularExpression::CaseInsensitiveOption);
    return literal.match(static_cast<const QString&>(value)).hasMatch();
}

// Comparing just the first nine characters keeps the numbered names of CreateTmpTable, such as
// TV_Import3, recognised as the import's own, in upper or lower case.
BOOL StartsWithImport(const CString& table) { return table.Left(9).CompareNoCase(CString("TV_Import")) == 0 ? TRUE : FALSE; }

} // namespace

CCmImport::CCmImport() { m_mapLines.InitHashTable(17); }

CCmImport::~CCmImport() { m_pConnection = nullptr; }

BOOL CCmImport::InitCall(CString code)
{
    // m_pConnection must be assigned before this call: m_GenData receives it here, and a
    // connection assigned later would reach LoadFields and StoreRow but not m_GenData.
    m_GenData.SetConnectionPtr(m_pConnection);
    m_Head.REP_CODE = code;
    return TRUE;
}

void CCmImport::SetFileName(CString file)
{
    // The name is also kept outside m_Head because LoadFields overwrites FILE_NAME with the stored
    // one at each Import and then puts this one back.
    m_bFileByCaller = TRUE;
    m_strCallerFile = file;
    m_Head.FILE_NAME = file;
}

void CCmImport::ShowMessage(const CString& text)
{
    if (m_bShowMessages)
        AfxMessageBox(text, MB_OK);
}

BOOL CCmImport::IsOwnTable() const { return StartsWithImport(m_strTmpTable); }

BOOL CCmImport::LoadFields(CString code)
{
    // Both collections are emptied first, so that a second Import on the same object does not mix
    // old field lines with the new ones.
    m_mapLines.RemoveAll();
    m_lstKeys.RemoveAll();
    CGenData data;
    data.m_bShowErrors = FALSE;
    if (!tv::office::OpenHeaderRow(data, m_pConnection, CString(kHeadColumns), code))
        return FALSE;
    tv::office::ReadHeaderCommon(data, m_Head);
    m_Head.bOEM = tv::office::IsYesText(data.GetStrField(CString("FL_DOS_FORMAT")));
    if (m_bFileByCaller)
        m_Head.FILE_NAME = m_strCallerFile;
    data.ADOCloseRecordset();
    if (!tv::office::OpenLineRows(data, m_pConnection, CString(kLineColumns), code))
        return FALSE;
    for (; !data.ADOIsEOF(); data.ADOMoveNext()) {
        TV_REP_LINE line;
        tv::office::ApplyLineCommon(tv::office::ReadLineCommon(data), line);
        line.bIdentity = tv::office::IsYesText(data.GetStrField(CString("FL_IDENTITY")));
        m_mapLines.SetAt(line.dKey, line);
        // The map has no useful order, so this list keeps the SEIRA_TAX order of the query.
        // CreateTableText and FileFields walk it and turn each text back into a number for the
        // lookup: key 1042 is listed as "1042" and found again as 1042.0. A key must be a whole
        // number to survive that trip.
        m_lstKeys.AddTail(tv::office::LineKeyText(line.dKey));
    }
    data.ADOCloseRecordset();
    return TRUE;
}

// ---- the run ----

BOOL CCmImport::Import()
{
    WaitCursor wait;
    tv::office::ImportProgress phases;
    phases.Next(tv::office::ImportProgress::Structure);
    if (!LoadFields(m_Head.REP_CODE))
        return FALSE;
    phases.Next(tv::office::ImportProgress::Table);
    if (!CreateTmpTable(m_strTmpTable))
        return FALSE;
    const BOOL done = ReadAndProcess(phases);
    // The table made for the run goes at its end, whether the run got through or not.
    if (IsOwnTable() || m_bDropTable) {
        // The result is already held in `done`, so a DROP that fails does not change what Import
        // returns. The name dropped is the current m_strTmpTable, which may carry an attempt
        // number by now.
        m_GenData.m_bShowErrors = FALSE;
        CString drop;
        drop.Format("DROP TABLE %s", m_strTmpTable);
        m_GenData.ADOExecuteSQL(drop);
        m_GenData.m_bShowErrors = TRUE;
    }
    return done;
}

BOOL CCmImport::ReadAndProcess(tv::office::ImportProgress& phases)
{
    phases.Next(tv::office::ImportProgress::Reading);
    m_strFile = m_Head.FILE_NAME;
    // A file name of "?" lets the user pick the file. Cancelling returns FALSE, and Import still
    // drops the table it made.
    if (CStringEx::AllTrim(m_strFile).CompareNoCase(CString("?")) == 0) {
        CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, nullptr);
        if (dialog.DoModal() != IDOK)
            return FALSE;
        m_strFile = dialog.GetPathName();
    }
    // Only definitions whose FL_TYPE is "0", trailing blanks aside, are read here; any other type
    // ends the run before the file is looked at.
    if (CStringEx::RTrim(m_Head.FL_TYPE) != CString("0"))
        return FALSE;
    // The content tells a workbook from text, whatever the file's name.
    const tv::office::FileContent content = tv::office::ContentOf(tv::NativePath(m_strFile));
    if (content == tv::office::FileContent::BinaryXls) {
        ShowMessage(CString(kBinaryWorkbook));
        return FALSE;
    }
    const BOOL excel = content == tv::office::FileContent::OfficeOpenXml;
    if (!(excel ? ExecuteImportExcel() : ExecuteImport()))
        return FALSE;

    phases.Next(tv::office::ImportProgress::Processing);
    const CString procedure = CStringEx::AllTrim(m_Head.SP_NAME);
    CString table = m_strTmpTable;
    // The table name is passed inside a quoted SQL text, so a quote in it has to be doubled. With
    // SP_NAME "dbo.Load", table TV_Import and arguments "1, 'A'" the call reads: dbo.Load
    // 'TV_Import', 1, 'A'.
    table.Replace(CString("'"), CString("''"));
    CString call;
    if (m_strSPArgs.IsEmpty())
        call.Format("%s '%s'", procedure, table);
    else
        call.Format("%s '%s', %s", procedure, table, m_strSPArgs);
    // The name test stands first, so the call text is not executed when the procedure name is
    // refused or empty. The rows are already committed at this point; a failing procedure does not
    // take them back out of the table.
    return tv::office::IsSqlProcedureName(procedure) && m_GenData.ADOExecuteSQL(call);
}

// ---- the temporary table ----

CString CCmImport::CreateTableText(const CString& table)
{
    // Each column is written with a trailing ", " and the last two characters are cut at the end.
    // A text field CODE of width 10 and a numeric AMOUNT give: CREATE TABLE TV_Import (CODE
    // VARCHAR(10) NULL, AMOUNT float(18) NULL).
    CString text;
    text.Format("CREATE TABLE %s (", table);
    bool safe = true;
    POSITION pos = m_lstKeys.GetHeadPosition();
    while (pos && safe) {
        TV_REP_LINE line;
        if (!m_mapLines.Lookup(static_cast<const QString&>(m_lstKeys.GetNext(pos)).toDouble(), line))
            continue;
        // The first name refused ends the loop and makes the result empty. The identity flag is
        // tested before the numeric one, so a line with both becomes an int IDENTITY column.
        safe = tv::office::IsSqlIdentifier(line.strFieldName);
        CString column;
        if (line.bIdentity)
            column.Format("%s int IDENTITY(1, 1) NOT NULL, ", line.strFieldName);
        else if (line.bNumeric)
            column.Format("%s float(18) NULL, ", line.strFieldName);
        else
            column.Format("%s VARCHAR(%d) NULL, ", line.strFieldName, line.nWidth);
        if (!line.strDefValue.IsEmpty()) {
            CString value = line.strDefValue;
            // Definitions may write a text default in double quotes: "A" becomes 'A' before the
            // literal test, which knows single quotes only.
            value.Replace(CString("\""), CString("'"));
            safe = safe && IsLiteralDefault(value);
            CString constraint;
            // The column's own ", " is cut off and the constraint brings a new one. Constraint
            // names must be unique within a schema, so the table name is part of it and every
            // attempt gets different names, such as DF_TV_Import1_KIND.
            constraint.Format(" CONSTRAINT DF_%s_%s DEFAULT (%s), ", table, line.strFieldName, value);
            column = column.Left(column.GetLength() - 2) + constraint;
        }
        text += column;
    }
    if (!safe)
        return CString();
    return text.Left(text.GetLength() - 2) + CString(")");
}

BOOL CCmImport::CreateTmpTable(CString table)
{
    // A table that is neither named like the import's own nor marked for dropping belongs to the
    // caller: it must exist already and is filled as it stands.
    if (!IsOwnTable() && !m_bDropTable)
        return TRUE;
    if (!tv::office::IsSqlIdentifier(table))
        return FALSE;
    for (int attempt = 0; attempt < kMaxCreateAttempts; ++attempt) {
        CString name = table;
        if (attempt > 0) {
            // `table` is a copy of the first name, so numbers do not pile up: TV_Import is
            // followed by TV_Import1 and TV_Import2, up to TV_Import99. m_strTmpTable has to
            // follow, since the INSERT, the procedure call and the final DROP all use it.
            name.Format("%s%d", table, attempt);
            m_strTmpTable = name;
        }
        // a user table of that name is dropped first
        if (tv::params::CountBound(m_pConnection, CString("SELECT COUNT(*) FROM dbo.sysobjects WHERE name = ? AND xtype = 'U'"), {_variant_t(name)}) > 0) {
            CString drop;
            drop.Format("DROP TABLE %s", name);
            m_GenData.m_bShowErrors = FALSE;
            m_GenData.ADOExecuteSQL(drop);
            m_GenData.m_bShowErrors = TRUE;
        }
        const CString create = CreateTableText(name);
        // An empty text comes from a refused field name or default, which another table name would
        // not cure, so there is no retry.
        if (create.IsEmpty())
            return FALSE;
        CGenData creator;
        creator.SetConnectionPtr(m_pConnection);
        // A failure here is an expected outcome answered by the next name, so it is not shown to
        // the user.
        creator.m_bShowErrors = FALSE;
        creator.m_strErrorText.Empty();
        if (creator.ADOExecuteSQL(create))
            return TRUE;
    }
    return FALSE;
}

// ---- reading ----

std::vector<CCmImport::TV_REP_LINE> CCmImport::FileFields()
{
    std::vector<TV_REP_LINE> fields;
    POSITION pos = m_lstKeys.GetHeadPosition();
    while (pos) {
        TV_REP_LINE line;
        if (!m_mapLines.Lookup(static_cast<const QString&>(m_lstKeys.GetNext(pos)).toDouble(), line))
            continue;
        // The database fills these columns itself, so they have no characters in a text line and
        // no cell in a workbook row. Letting one through would shift every field after it.
        if (line.strDefValue.IsEmpty() && !line.bIdentity)
            fields.push_back(line);
    }
    return fields;
}

BOOL CCmImport::ReadTargetColumns()
{
    m_targetColumns.clear();
    if (!tv::office::IsSqlIdentifier(m_strTmpTable))
        return FALSE;
    CString sql;
    sql.Format("SELECT * FROM %s WHERE 1=0", m_strTmpTable);
    if (!m_GenData.ADOOpenRecordset(sql, adOpenStatic, adUseClient, adCmdText, FALSE))
        return FALSE;
    for (int i = 0; i < m_GenData.GetFieldCount(); ++i) {
        const CString name = m_GenData.GetFieldName(i);
        // Tables made by CreateTableText have int, float and VARCHAR columns only, so the date
        // flag matters just for a table supplied by the caller.
        m_targetColumns.insert(static_cast<const QString&>(name).toUpper(), {name, m_GenData.GetFieldType(i) == adDBTimeStamp});
    }
    m_GenData.ADOCloseRecordset();
    return TRUE;
}

BOOL CCmImport::StoreRow(const std::vector<TV_REP_LINE>& fields, const std::vector<CString>& values, BOOL fromExcel)
{
    const BOOL own = IsOwnTable();
    CString columns;
    CString marks;
    // The parameters answer the question marks by position, so a parameter, a column name and a
    // mark must be added together, in the same order. `values` must hold one entry for each entry
    // of `fields`; a column skipped below uses up no parameter number.
    CADOCommand command(CString(), adCmdText);
    command.SetConnection(m_pConnection);
    int index = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const TV_REP_LINE& field = fields[i];
        const auto target = m_targetColumns.constFind(static_cast<const QString&>(field.strFieldName).toUpper());
        if (target == m_targetColumns.constEnd())
            continue;   // only the columns the table has
        CString value = values[i];
        CString name;
        name.Format("P%d", ++index);
        BOOL added = FALSE;
        if (field.bNumeric) {
            if (field.strMask.Find(CString(",")) >= 0)
                value.Replace(CString(","), CString("."));
            // A blank numeric field is stored as 0, not as NULL, because LeadingNumber returns 0
            // when there is no number.
            added = command.AddParameter(name, adDouble, adParamInput, 8, LeadingNumber(value));
        } else if (!own && !fromExcel && target->second) {
            // Reached only for text files going into a date column of the caller's table. A blank
            // date, or one that CGRDate counts as empty, is bound as an empty variant instead of a
            // date.
            value = CStringEx::RTrim(value);
            const SYSTEMTIME date = value.IsEmpty() ? SYSTEMTIME{} : CGRDate::CTOD(CGRDate().AnsiToDate(value));
            if (CGRDate::IsEmpty(date))
                added = command.AddParameter(name, adDBTimeStamp, adParamInput, 8, _variant_t());
            else
                added = command.AddParameter(name, adDBTimeStamp, adParamInput, 8, COleDateTime(date));
        } else {
            // Rows for the import's own table keep the padding of the text file, so the procedure
            // sees fields at full width. Workbook values were trimmed when they were read.
            if (!own && !fromExcel)
                value = CStringEx::RTrim(value);
            // ADO does not accept a variable-length parameter of size 0, so an empty text is
            // declared with size 1.
            added = command.AddParameter(name, adVarChar, adParamInput, std::max(1, value.GetLength()), value);
        }
        if (!added)
            return FALSE;
        columns += (columns.IsEmpty() ? CString() : CString(", ")) + target->first;
        marks += marks.IsEmpty() ? CString("?") : CString(", ?");
    }
    CString sql;
    // When no field matches a column of the table, the row is still inserted, made up of the
    // column defaults.
    if (columns.IsEmpty())
        sql.Format("INSERT INTO %s DEFAULT VALUES", m_strTmpTable);
    else
        sql.Format("INSERT INTO %s (%s) VALUES (%s)", m_strTmpTable, columns, marks);
    CGenData::ConvertSqlCmd(m_pConnection, sql);
    command.SetText(sql);
    return command.Execute(adCmdText);
}

BOOL CCmImport::FinishTransaction(BOOL ok)
{
    // A rollback that succeeds also comes through here, and returning `ok` then gives FALSE, so
    // TRUE stands for committed rows alone.
    if (m_GenData.EndTransaction(ok))
        return ok;
    // Some databases keep the transaction open after a refused commit: it goes back too.
    if (ok && m_GenData.GetTransactionCount() > 0)
        m_GenData.EndTransaction(FALSE);
    return FALSE;
}

BOOL CCmImport::ExecuteImport()
{
    const std::vector<TV_REP_LINE> fields = FileFields();
    const int delimiter = m_Head.FILE_DELIMITED.GetLength();
    int recordLength = 0;
    for (const TV_REP_LINE& field : fields)
        recordLength += field.nWidth;
    // Fields are cut by position; the delimiter is stepped over, not searched for. Widths 5, 10
    // and 3 with ";" give a record of 18 + 2 = 20 characters, with fields starting at 0, 6 and 17.
    recordLength += delimiter * std::max<int>(0, static_cast<int>(fields.size()) - 1);
    if (fields.empty())
        return FALSE;

    CStdioFile file;
    if (!file.Open(m_strFile, CFile::modeRead | CFile::typeText | CFile::shareDenyWrite)) {
        ShowMessage(CString(kFileNotFound));
        return FALSE;
    }
    // The transaction starts only after the file is open and the columns are known, so the earlier
    // returns have none to end.
    if (!ReadTargetColumns() || !m_GenData.StartTransaction())
        return FALSE;
    BOOL ok = TRUE;
    try {
        CString line;
        for (int number = 1; ok && file.ReadString(line); ++number) {
            // Padding brings a short line up to the full record, for example 14 characters plus 6
            // blanks for a record of 20. The test below therefore catches lines only when
            // m_bNoFill is set; such a line is reported and skipped, and the others are still
            // stored.
            if (!m_bNoFill && line.GetLength() < recordLength)
                line += CStringEx::Space(recordLength - line.GetLength());
            if (line.GetLength() < recordLength) {
                CString text;
                text.Format(CString(kShortLine), number);
                ShowMessage(text);
                continue;
            }
            if (m_Head.bOEM)
                line.OemToAnsi();
            std::vector<CString> values;
            int at = 0;
            for (const TV_REP_LINE& field : fields) {
                values.push_back(line.Mid(at, field.nWidth));
                at += field.nWidth + delimiter;
            }
            ok = StoreRow(fields, values, FALSE);
        }
    } catch (CException* e) {
        // MFC exceptions thrown by pointer are freed with Delete. Carrying on with `ok` FALSE,
        // instead of leaving, lets FinishTransaction roll back.
        e->Delete();
        ok = FALSE;
    }
    file.Close();
    return FinishTransaction(ok);
}

BOOL CCmImport::ExecuteImportExcel()
{
    const std::vector<TV_REP_LINE> fields = FileFields();
    tv::office::WorkbookRange range;
    QString error;
    const QString native = tv::NativePath(m_strFile);
    if (native.isEmpty() || !tv::office::ReadNamedRange(native, QStringLiteral("IMPORT"), range, error)) {
        ShowMessage(CString(kFileNotFound));
        return FALSE;
    }
    if (!ReadTargetColumns() || !m_GenData.StartTransaction())
        return FALSE;
    BOOL ok = TRUE;
    for (std::size_t r = 0; ok && r < range.rows.size(); ++r) {
        std::vector<CString> values;
        for (std::size_t f = 0; f < fields.size(); ++f) {
            // Cells belong to fields by position, not by a heading, and the first row of the range
            // is stored like the others. A row shorter than the field list gives empty values;
            // surplus cells are ignored.
            const CString cell = f < static_cast<std::size_t>(range.rows[r].size()) ? CString(range.rows[r][static_cast<int>(f)]) : CString();
            values.push_back(CStringEx::AllTrim(CStringEx::PadL(cell, fields[f].nWidth)));
        }
        ok = StoreRow(fields, values, TRUE);
    }
    return FinishTransaction(ok);
}
