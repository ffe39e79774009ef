// The statement builder of the export: the SELECT of a definition without a stored procedure
// (main table "ft", related tables "jt00".."jt31" joined by the catalogue's foreign keys,
// calculated fields, filters with the user's variable values, the incremental condition on
// LU_TIME, ORDER BY) and the two transfer statements that name their target "[#SRV#DB#]".
#include "tvframelib/print/CmExport.h"

#include "tvframelib/core/GRDate.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/params/ParamsQuery.h"

#include "platform/mfc/MsgBox.h"

#include <cstdlib>

namespace {

const char* const kTooManyTables = "Έχετε υπερβεί το όριο των %d πινάκων !\nΔιαγράψτε πεδία αναλόγως.";

// The foreign keys between the main table (bound first) and the related tables (bound after
// it), one row per key column, the related table as PK_TABLE_NAME whichever side it is on.
// The rows are ordered on the client (kForeignKeyOrder): on the embedded back-end the catalogue
// views are built on table-valued functions, and an ORDER BY over them can come back empty.
CString ForeignKeyQuery(int related)
{
    // With two related tables the list is "?, ?" and, as it stands in both halves of the UNION,
    // the statement takes six values. No related table would give an empty IN (), which is invalid
    // SQL; FillRelatedTables does not call ReadJoins then.
    CString marks;
    for (int i = 0; i < related; ++i)
        marks += i ? CString(", ?") : CString("?");
    const CString from(
        "FROM dbo.sysforeignkeys k INNER JOIN dbo.sysobjects o ON o.id = k.constid "
        "INNER JOIN dbo.sysobjects f ON f.id = k.fkeyid INNER JOIN dbo.sysobjects r ON r.id = k.rkeyid "
        "INNER JOIN dbo.syscolumns fc ON fc.id = k.fkeyid AND fc.colid = k.fkey "
        "INNER JOIN dbo.syscolumns rc ON rc.id = k.rkeyid AND rc.colid = k.rkey ");
    // The first half finds keys held by the main table, the second keys of related tables that
    // point at it. The second swaps the sides, so FK_COLUMN is the main table's column in both, as
    // ReadJoins expects.
    return CString("SELECT o.name AS FK_NAME, r.name AS PK_TABLE_NAME, rc.name AS PK_COLUMN, f.name AS FK_TABLE_NAME, "
                   "fc.name AS FK_COLUMN, k.keyno AS KEYNO ") +
           from + CString("WHERE o.xtype = 'F' AND f.name = ? AND r.name IN (") + marks +
           CString(") UNION ALL SELECT o.name, f.name, fc.name, r.name, rc.name, k.keyno ") + from +
           CString("WHERE o.xtype = 'F' AND r.name = ? AND f.name IN (") + marks +
           CString(")");
}

// The integer a text starts with after blanks (atoi): 0 when it starts with none.
int LeadingInt(const CString& text)
{
    const QByteArray bytes = static_cast<const QString&>(text).toLatin1();
    return std::atoi(bytes.constData());
}

const char* const kForeignKeyOrder = "FK_NAME, PK_TABLE_NAME, FK_TABLE_NAME, KEYNO";

} // namespace

BOOL CCmExport::PrepGetTableSelectExternal(CString& statement, CString code)
{
    if (!LoadFields(code))
        return FALSE;
    if (PrepGetTable(statement))
        return TRUE;
    // PrepGetTable assigns the statement only when it succeeds, so the caller's earlier text would
    // otherwise survive a failed build.
    statement.Empty();
    return FALSE;
}

BOOL CCmExport::PrepGetTableInsertExternal(CString& statement, CString)
{
    if (PrepGetTableInsert(statement))
        return TRUE;
    statement.Empty();
    return FALSE;
}

BOOL CCmExport::PrepGetTableUpdateExternal(CString& statement, CString)
{
    if (PrepGetTableUpdate(statement))
        return TRUE;
    statement.Empty();
    return FALSE;
}

// The slots must be filled before the aliases are asked for. An empty result means that no slot
// holds the table, which FillRelatedTables uses to tell a new table from a repeated one.
CString CCmExport::GetTableAlias(CString mainTable, CString table)
{
    if (mainTable.CompareNoCase(table) == 0)
        return CString("ft");
    for (const TV_REP_TABLE& slot : m_arrTables) {
        if (!slot.strTable.IsEmpty() && slot.strTable.CompareNoCase(table) == 0)
            return slot.strAlias;
    }
    return CString();
}

// A blank header name is replaced by the table of the first line in key order and stored back,
// because BuildOrderBy and PrepGetTableInsert read it from m_Head.
BOOL CCmExport::MainTable(CString& table)
{
    table = CStringEx::RTrim(m_Head.TABLE_NAME);
    if (table.IsEmpty()) {
        ForEachLine([&](TV_REP_LINE& line) {
            table = CStringEx::RTrim(line.strTableName);
            return false;
        });
        m_Head.TABLE_NAME = table;
    }
    return tv::office::IsSqlIdentifier(table);
}

// Gives the distinct related tables slots in line order, then has ReadJoins find their join
// columns. It also clears m_arrOrder, to which BuildOrderBy only appends, so a second build does
// not repeat the first one's items.
BOOL CCmExport::FillRelatedTables(const CString& mainTable)
{
    m_arrTables.assign(kMaxRelTables, TV_REP_TABLE{});
    for (TV_REP_TABLE& slot : m_arrTables)
        slot.arrJoin.resize(4);
    m_arrOrder.RemoveAll();
    int filled = 0;
    BOOL ok = TRUE;
    CStringList related;
    ForEachLine([&](TV_REP_LINE& line) {
        const CString table = line.strTableName;
        if (table.IsEmpty() || table.CompareNoCase(mainTable) == 0 || !GetTableAlias(mainTable, table).IsEmpty())
            return true;
        // Tested before the write: with 32 slots filled, index 32 would lie past the end of the
        // array.
        if (filled == kMaxRelTables) {
            CString text;
            text.Format(CString(kTooManyTables), kMaxRelTables);
            AfxMessageBox(text, MB_ICONERROR);
            ok = FALSE;
            return false;
        }
        if (!tv::office::IsSqlIdentifier(table)) {
            ok = FALSE;
            return false;
        }
        m_arrTables[filled].strTable = table;
        m_arrTables[filled].strAlias.Format("jt%02d", filled);
        related.AddTail(table);
        ++filled;
        return true;
    });
    if (!ok)
        return FALSE;
    return filled == 0 ? TRUE : ReadJoins(mainTable, related);
}

// Turns the foreign keys into column pairs in the slots. A change of table name starts a new run
// at pair 0, so the rows of a key must stand together. A failed query or sort gives FALSE; finding
// no key does not, and leaves the pairs empty.
BOOL CCmExport::ReadJoins(const CString& mainTable, const CStringList& related)
{
    // The order follows the markers of ForeignKeyQuery: for Orders with Customers and Cities it is
    // Orders, Customers, Cities, then the same three again.
    std::vector<_variant_t> values{_variant_t(mainTable)};
    for (POSITION pos = related.GetHeadPosition(); pos;)
        values.emplace_back(related.GetNext(pos));
    values.emplace_back(mainTable);
    for (POSITION pos = related.GetHeadPosition(); pos;)
        values.emplace_back(related.GetNext(pos));
    CGenData data;
    data.m_bShowErrors = FALSE;
    if (!tv::params::OpenBound(data, m_pConnection, ForeignKeyQuery(static_cast<int>(related.GetCount())), values))
        return FALSE;
    try {
        data.GetRecordsetPtr()->PutSort(_bstr_t(kForeignKeyOrder));
        if (!data.IsRecSetEmpty())
            data.ADOMoveFirst();
    } catch (const _com_error&) {
        data.ADOCloseRecordset();
        return FALSE;
    }
    CString runTable;
    bool firstRow = true;
    int slot = -1;
    int pair = 0;
    while (!data.IsRecSetEmpty() && !data.ADOIsEOF()) {
        const CString table = data.GetStrField(CString("PK_TABLE_NAME"));
        if (firstRow || table.CompareNoCase(runTable) != 0) {
            firstRow = false;
            runTable = table;
            pair = 0;
            slot = -1;
            for (int i = 0; i < kMaxRelTables; ++i)
                if (!m_arrTables[i].strTable.IsEmpty() && m_arrTables[i].strTable.CompareNoCase(table) == 0)
                    slot = i;
        }
        if (slot >= 0) {
            TV_REP_TABLE& target = m_arrTables[slot];
            TV_REP_JOIN_FLDS join;
            join.strJoinFld = target.strAlias + CString(".") + data.GetStrField(CString("PK_COLUMN"));
            join.strMainFld = CString("ft.") + data.GetStrField(CString("FK_COLUMN"));
            // The first four pairs overwrite the empty ones from FillRelatedTables; a fifth key
            // column is appended.
            if (pair < static_cast<int>(target.arrJoin.size()))
                target.arrJoin[pair] = join;
            else
                target.arrJoin.push_back(join);
            ++pair;
        }
        data.ADOMoveNext();
    }
    data.ADOCloseRecordset();
    return TRUE;
}

// Works on plain text and needs the dot: with main table Orders, Orders.Qty becomes ft.Qty, while
// Orders alone stays.
CString CCmExport::ReplaceTableNames(CString text, const CString& mainTable) const
{
    text.Replace(mainTable + CString("."), CString("ft."));
    for (const TV_REP_TABLE& slot : m_arrTables) {
        if (!slot.strTable.IsEmpty())
            text.Replace(slot.strTable + CString("."), slot.strAlias + CString("."));
    }
    return text;
}

// The select-list item of a line (alias.field, or the calculated field AS field); for the
// UPDATE the field's own value. FALSE for a field name that is not a plain identifier.
BOOL CCmExport::ItemOf(TV_REP_LINE& line, const CString& mainTable, CString& item, BOOL forUpdate)
{
    // The name goes into the SQL unquoted, so it is tested even when a calculated field supplies
    // the value.
    if (!tv::office::IsSqlIdentifier(line.strFieldName))
        return FALSE;
    CString value;
    if (!line.strCalcField.IsEmpty())
        value = ReplaceTableNames(line.strCalcField, mainTable);
    else
        value = GetTableAlias(mainTable, line.strTableName) + CString(".") + line.strFieldName;
    // For field Total with the calculation Orders.Qty*Orders.Price, the UPDATE gets
    // Total=ft.Qty*ft.Price and the SELECT gets ft.Qty*ft.Price AS Total.
    if (forUpdate)
        item = line.strFieldName + CString("=") + value;
    else if (!line.strCalcField.IsEmpty())
        item = value + CString(" AS ") + line.strFieldName;
    else
        item = value;
    return TRUE;
}

// LEFT JOIN keeps main rows that have no match. A two-column key gives LEFT JOIN dbo.Lines jt00 ON
// ft.DocNo=jt00.DocNo AND ft.Year=jt00.Year. Unused slots and tables without a foreign key to or
// from the main table get no join.
CString CCmExport::BuildJoins() const
{
    CString joins;
    for (const TV_REP_TABLE& slot : m_arrTables) {
        if (slot.arrJoin.empty() || slot.arrJoin[0].strMainFld.IsEmpty())
            continue;
        joins += CString("LEFT JOIN dbo.") + slot.strTable + CString(" ") + slot.strAlias + CString(" ON");
        bool first = true;
        for (const TV_REP_JOIN_FLDS& join : slot.arrJoin) {
            if (join.strMainFld.IsEmpty())
                continue;
            if (!first)
                joins += CString(" AND");
            joins += CString(" ") + join.strMainFld + CString("=") + join.strJoinFld;
            first = false;
        }
        joins += CString(" \n");
    }
    return joins;
}

// Puts the LU_TIME condition first and the line filters after it, joined by AND. Lines with
// bInclude off still filter, so a field can limit the rows without being exported.
BOOL CCmExport::BuildWhere(const CString& mainTable, CString& where)
{
    where.Empty();
    if (m_Head.bUseLUTime) {
        // Without an LU_TIME column in the main table the condition would make the statement fail,
        // so it is left out and the rows are not limited by time.
        const long found = tv::params::CountBound(m_pConnection,
                                                  CString("SELECT COUNT(*) FROM dbo.syscolumns c INNER JOIN dbo.sysobjects o ON o.id = c.id "
                                                          "WHERE o.name = ? AND o.xtype IN ('U', 'V') AND c.name = 'LU_TIME'"),
                                                  {_variant_t(mainTable)});
        if (found > 0) {
            // Used when the definition has no usable LU_TIME: rows with a later stamp pass, rows
            // whose LU_TIME is NULL do not.
            CString time("19010101");
            COleDateTime check(m_Head.LU_TIME);
            if (!CGRDate::IsEmpty(m_Head.LU_TIME) && check.GetStatus() == COleDateTime::valid)
                time = CGRDate().DateToAnsi(m_Head.LU_TIME, 1, 0);
            where.Format("WHERE ft.LU_TIME > '%s' \n", time);
        }
    }
    BOOL ok = TRUE;
    ForEachLine([&](TV_REP_LINE& line) {
        if (line.strFilter.IsEmpty())
            return true;
        if (!tv::office::IsSqlIdentifier(line.strFieldName) || (!line.strTableName.IsEmpty() && !tv::office::IsSqlIdentifier(line.strTableName))) {
            ok = FALSE;
            return false;
        }
        where += where.IsEmpty() ? CString("WHERE ") : CString("AND ");
        where += line.strTableName + CString(".") + line.strFieldName + CString(" ") + line.strFilter + CString(" \n");
        return true;
    });
    if (!ok)
        return FALSE;
    where = ReplaceTableNames(where, mainTable);
    // Variables are filled in last, so a value that contains a table name and a dot is not turned
    // into an alias.
    return OriParamReplace(m_strLoadedCode, m_Head.USR_CODE, where);
}

// The user's row wins over PRM_DEF_VALUE even when its value is empty. On FALSE the text may
// already hold some of the values, so the caller must not use it.
BOOL CCmExport::OriParamReplace(CString code, CString userCode, CString& text)
{
    CGenData variables;
    variables.m_bShowErrors = FALSE;
    if (!tv::params::OpenBound(variables, m_pConnection,
                               CString("SELECT RN_TV_REP_PRM_ORI, PRM_VARIABLE, PRM_DEF_VALUE FROM dbo.TV_REP_PRM_ORI WHERE REP_CODE = ? ORDER BY SEIRA_TAX"),
                               {_variant_t(code)}))
        return FALSE;
    BOOL ok = TRUE;
    for (; ok && !variables.IsRecSetEmpty() && !variables.ADOIsEOF(); variables.ADOMoveNext()) {
        const CString variable = CStringEx::RTrim(variables.GetStrField(CString("PRM_VARIABLE")));
        CString value = variables.GetStrField(CString("PRM_DEF_VALUE"));
        // the user's own value, when the user has a row for the variable
        CGenData own;
        own.m_bShowErrors = FALSE;
        ok = tv::params::OpenBound(own, m_pConnection,
                                   CString("SELECT PRM_ACT_VALUE FROM dbo.TV_REP_PRM_VAL WHERE REP_CODE = ? AND RN_TV_REP_PRM_ORI = ? AND USR_CODE = ?"),
                                   {_variant_t(code), _variant_t(variables.GetLongField(CString("RN_TV_REP_PRM_ORI"))), _variant_t(userCode)});
        if (ok && tv::office::HasRows(own)) {
            value = own.GetStrField(CString("PRM_ACT_VALUE"));
            own.ADOCloseRecordset();
        }
        value = CStringEx::RTrim(value);
        // The value becomes part of the SQL text: O'Neil is written O''Neil and stays one literal
        // where the filter has the variable between quotes.
        value.Replace(CString("'"), CString("''"));
        if (ok && !variable.IsEmpty() && text.Find(variable) >= 0)
            text.Replace(variable, value);
    }
    variables.ADOCloseRecordset();
    return ok;
}

// An order text holds a position and perhaps a direction mark; a line without a mark takes the
// direction of the previous line that has an order text. With 1(-) on Date and then 2 on Code both
// sort descending. With no usable position the clause is empty.
CString CCmExport::BuildOrderBy()
{
    CString previous("(+)");
    const CString mainTable = CStringEx::RTrim(m_Head.TABLE_NAME);
    ForEachLine([&](TV_REP_LINE& line) {
        if (line.strOrderBy.IsEmpty())
            return true;
        CString text = line.strOrderBy;
        CString direction = previous;
        if (text.Find(CString("(+)")) >= 0)
            direction = CString("(+)");
        if (text.Find(CString("(-)")) >= 0)
            direction = CString("(-)");
        previous = direction;
        text.Replace(CString("(+)"), CString());
        text.Replace(CString("(-)"), CString());
        // With the marks removed 2(-) reads as 2; a text without a leading number gives 0 and the
        // line is left out.
        const int sequence = LeadingInt(text);
        if (sequence <= 0)
            return true;
        TV_REP_ORDER order;
        order.nSeq = sequence;
        order.strItem = GetTableAlias(mainTable, line.strTableName) + CString(".") + line.strFieldName +
                        (direction == CString("(-)") ? CString(" DESC") : CString()) + CString(",");
        m_arrOrder.Add(order);
        return true;
    });
    m_arrOrder.Sort();
    CString clause;
    for (INT_PTR i = 0; i < m_arrOrder.GetSize(); ++i)
        clause += m_arrOrder[i].strItem;
    if (clause.IsEmpty())
        return clause;
    return CString("ORDER BY ") + clause.Left(clause.GetLength() - 1);
}

// The order of the steps matters: FillRelatedTables has to fill the slots before ItemOf,
// BuildJoins, BuildWhere and BuildOrderBy take their aliases from them.
BOOL CCmExport::PrepGetTable(CString& statement)
{
    CString mainTable;
    if (!MainTable(mainTable) || !FillRelatedTables(mainTable))
        return FALSE;
    CString select("SELECT ");
    BOOL ok = TRUE;
    ForEachLine([&](TV_REP_LINE& line) {
        if (!line.bInclude)
            return true;
        CString item;
        ok = ItemOf(line, mainTable, item, FALSE);
        select += item + CString(",");
        return ok ? true : false;
    });
    if (!ok)
        return FALSE;
    select = select.Left(select.GetLength() - 1) + CString(" \n");
    CString from;
    // NOLOCK reads without waiting for other sessions' locks, so rows not yet committed can be
    // exported.
    from.Format("FROM dbo.%s ft WITH(NOLOCK) \n", mainTable);
    CString where;
    if (!BuildWhere(mainTable, where))
        return FALSE;
    statement = select + from + BuildJoins() + where + BuildOrderBy();
    return TRUE;
}

// Ends with the closing bracket of the column list, so the row source has to follow. The columns
// take the same key order and bInclude test as the select list, which makes the two match by
// position. A blank TABLE_NAME fails here unless MainTable filled it in an earlier build.
BOOL CCmExport::PrepGetTableInsert(CString& statement)
{
    const CString table = CStringEx::RTrim(m_Head.TABLE_NAME);
    if (!tv::office::IsSqlIdentifier(table))
        return FALSE;
    CString text;
    text.Format("INSERT INTO [#SRV#DB#].dbo.%s (", table);
    BOOL ok = TRUE;
    ForEachLine([&](TV_REP_LINE& line) {
        if (!line.bInclude)
            return true;
        ok = tv::office::IsSqlIdentifier(line.strFieldName);
        text += line.strFieldName + CString(",");
        return ok ? true : false;
    });
    if (!ok)
        return FALSE;
    statement = text.Left(text.GetLength() - 1) + CString(")\n");
    return TRUE;
}

// Does not fill the slots itself: aliases and joins are those left in m_arrTables by
// FillRelatedTables, so with related tables the select must be built first. There is no ORDER BY,
// which an UPDATE does not take.
BOOL CCmExport::PrepGetTableUpdate(CString& statement)
{
    CString mainTable;
    if (!MainTable(mainTable))
        return FALSE;
    CString text;
    text.Format("UPDATE [#SRV#DB#].dbo.%s SET ", mainTable);
    BOOL ok = TRUE;
    ForEachLine([&](TV_REP_LINE& line) {
        if (!line.bInclude)
            return true;
        CString item;
        ok = ItemOf(line, mainTable, item, TRUE);
        text += item + CString(",");
        return ok ? true : false;
    });
    if (!ok)
        return FALSE;
    text = text.Left(text.GetLength() - 1) + CString(" \n");
    CString from;
    from.Format("FROM dbo.%s ft WITH(NOLOCK) \n", mainTable);
    CString where;
    if (!BuildWhere(mainTable, where))
        return FALSE;
    statement = text + from + BuildJoins() + where;
    return TRUE;
}
