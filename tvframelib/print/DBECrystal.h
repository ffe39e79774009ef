// CDBECrystalForm: a document form laid out by a Crystal Reports report. The form's script
// still drives the data; the values its evaluation produces go to the report: values of the
// form header and footer (sections HL and FL) to the report's parameter fields, values of every
// other section to rows of a temporary table, one row per evaluated line, which the report
// reads as its database fields.
//
// One object serves one script (the main form's, the copy form's) and is owned by it. The
// script calls:
//   Initialize               Reset; with a report, Load (lists the report's fields, creates the
//                            table); FALSE: the form prints as a text form (the script empties
//                            its report name)
//   each evaluated line      BeginLine(section), SetValue(name, value) for every "@" token with
//                            its fitted value, EndLine(the line was not empty and the section
//                            has lines); a line given as text: ResetValues, SetValue
//   the next Initialize, the script's destructor   Drop
// and the printing calls PrintDBEForm2Crystal after the text composition.
//
// Invariants:
//  1. m_arrCrystalVars holds one record per report field: type 0 a parameter field, type 1 a
//     database field; a name and a type identify a record (a name listed twice is one record).
//  2. The table (the script's "#tmpDbe2Cr<n>") has one varchar column per database-field record, named after
//     the field without its "@" characters, as wide as the script variable of that name. It is
//     a local temporary table: it lives on m_pConnection alone, so the report that reads it must
//     use that same connection.
//  3. Column names come from the report; one that is not a plain name (letters, digits, "_",
//     not starting with a digit) is refused and no table is made. Values reach the table as
//     bound parameters.
#pragma once

#include "platform/ado/Ado.h"
#include "tvframelib/print/DBEScript.h"

#include <vector>

class CCmCrystal;

class CDBECrystalForm {
public:
    // `tableName`: the temporary table's name ("#tmpDbe2Cr<n>" of the owning script).
    explicit CDBECrystalForm(const CString& tableName);
    // Drops the table, if it still exists.
    ~CDBECrystalForm();
    CDBECrystalForm(const CDBECrystalForm&) = delete;
    CDBECrystalForm& operator=(const CDBECrystalForm&) = delete;

    // Lists the fields of `reportFile` and creates the table on `connection` (an earlier table
    // is dropped first). FALSE when the report cannot be opened or listed (the dialog said
    // why) or the table cannot be created (the data layer said why). `script` gives the
    // widths of the database fields.
    // The report name is emptied on failure.
    BOOL Load(const CString& reportFile, _ConnectionPtr connection, const CDBEScript& script);
    // Forgets the report and its fields; the table stays until the next Load or Drop.
    void Reset();
    // Empties the values of the database fields; parameter values stay.
    void ResetValues() { ResetCrystalReportValues(); }
    // Before a line of `section` (a CDBEScript::SectionTypeEnum value).
    void BeginLine(int section);
    // The value of report field `name` of the current kind; FALSE when the report has none.
    BOOL SetValue(const CString& name, const CString& value);
    // After the line: with `insert`, a line of a database section becomes a row (a failing
    // INSERT is shown by the data layer and the form goes on). The kind returns to 0.
    void EndLine(BOOL insert);
    // Drops the table; nothing is shown, and the flag stays set when it fails.
    void Drop();
    // Hands the parameter values to the dialog's m_arrParams, keeping those it has already.
    BOOL SetCrystalReportParams(CCmCrystal* dialog) const;

    BOOL IsCrystal() const { return !m_strCrystalReport.IsEmpty(); }
    BOOL IsTableCreated() const { return m_bTempTableCreated; }
    const CString& GetTableName() const { return m_strTempTable; }
    const std::vector<CDBEScript::VARIABLE_REC>& GetVars() const { return m_arrCrystalVars; }

    CString m_strCrystalReport;
    _ConnectionPtr m_pConnection;

protected:
    // Lists the report's fields into m_arrCrystalVars and creates the table.
    BOOL PrepareFields(const CDBEScript& script);
    int FindCrystalVar(const CDBEScript::VARIABLE_REC& record) const;
    static int GetCrystalFieldLen(const CDBEScript& script, const CString& name);
    BOOL CreateCrystalDBTable();
    void InsertCrystalReportRecordsetLine();
    void ResetCrystalReportValues();
    void SetCrystalValueType(int section);

private:
    CString m_strTempTable;
    BOOL m_bTempTableCreated = FALSE;
    int m_nCrystalValueType = 0;
    std::vector<CDBEScript::VARIABLE_REC> m_arrCrystalVars;
};

// Prints the form's report from its table on `connection` (the report's connection, which must
// be the form's) on the default Windows printer, extraCopies + 1 copies. TRUE and nothing printed
// when the dialog refuses the report file; FALSE when a later step fails.
BOOL PrintDBEForm2Crystal(const CDBECrystalForm& form, _ConnectionPtr connection, short extraCopies);
