/*
 * Builds one SELECT statement from the browser definition stored in the database for a class name
 * and flag, and applies the stored column settings to a list. SetSqlGridParams reads the lines,
 * the user's rights and the key fields, merges them into sorted rows, checks their names and
 * texts, and only then assembles columns, FROM and joins into m_strSQL. m_bValid tells whether
 * that succeeded and has to be consulted before the statement is used. The settings gathered on
 * the way in m_arrColumns have the form SetGridColSize and SetGridColTable expect; both match by
 * field name, so the first needs a list that already has its columns.
 */
#include "tvframelib/params/ParamSQL.h"

#include "tvframelib/lists/ADOListCtrl.h"
#include "tvframelib/params/Param.h"
#include "tvframelib/params/ParamsQuery.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <set>
#include <vector>

namespace {

// The class's tables, heads and lines, for the class name and flag bound in that order.
constexpr const char* kClassHeads =
    "FROM dbo.TV_CLASSES C INNER JOIN dbo.TV_BROWSER_HEAD H ON H.RN_CLASSES = C.RN_CLASSES ";
// The two placeholders are bound by position, so a query that adds more must put them after this
// text and append their values in the same order.
constexpr const char* kClassWhere = "WHERE C.CLASS_NAME = ? AND C.CLASS_FLAG = ?";
// The alias given in the browser head wins over the table's default alias. Queries using this text
// must join TV_TABLES as T.
constexpr const char* kHeadAlias =
    "CASE WHEN ISNULL(H.TABLE_ALIAS, '') <> '' THEN H.TABLE_ALIAS ELSE ISNULL(T.DEF_ALIAS, '') END AS TABLE_ALIAS, ";

// One row of the columns query.
struct BrowserRow {
    long line = 0;       // RN_BROWSER_LINES; 0 for a head without lines and for key fields
    long field = 0;      // RN_FIELDS
    bool custom = false; // FLD_NAME is the line's custom expression
    CString tableName;
    CString tableAlias;
    CString fldName;
    CString fldAlias;
    CString tableJoin;
    int keyTable = 0;
    // Sort position among the columns.
    int aa = 0;
    CString msgGroup;
    int width = 0;
    CString label;
};

CString Trimmed(CString text)
{
    text.Trim();
    return text;
}

// The lines of the class; `opened` FALSE when the query could not be run.
std::vector<long> ReadIds(CGenData& data, const char* column)
{
    std::vector<long> ids;
    for (; !data.IsRecSetEmpty() && !data.ADOIsEOF(); data.ADOMoveNext())
        ids.push_back(data.GetLongField(CString(column)));
    // Closing here lets the caller open its next query on the same object.
    data.ADOCloseRecordset();
    return ids;
}

bool ReadLineRows(_ConnectionPtr connection, const std::vector<_variant_t>& cls, std::vector<BrowserRow>& rows)
{
    CGenData data;
    // The outer joins keep heads without lines and lines without a dictionary field. T is matched
    // through F as well, so a custom line comes back with an empty table name, which later keeps
    // the alias from being put before its expression.
    const CString sql = CString(
        "SELECT ISNULL(L.RN_BROWSER_LINES, 0) AS RN_BROWSER_LINES, ISNULL(L.RN_FIELDS, 0) AS RN_FIELDS, "
        "CASE WHEN F.FLD_NAME IS NULL THEN 1 ELSE 0 END AS IS_CUSTOM, ISNULL(T.TABLE_NAME, '') AS TABLE_NAME, ") +
        CString(kHeadAlias) +
        CString("CASE WHEN F.FLD_NAME IS NOT NULL THEN F.FLD_NAME ELSE ISNULL(L.CUSTOM_FIELD, '') END AS FLD_NAME, "
                "ISNULL(L.FLD_ALIAS, '') AS FLD_ALIAS, ISNULL(H.TABLE_JOIN, '') AS TABLE_JOIN, ISNULL(H.KEY_TABLE, 0) AS KEY_TABLE, "
                "ISNULL(L.AA, 0) AS AA, ISNULL(L.MSG_GROUP, '') AS MSG_GROUP, ISNULL(L.WIDTH, 0) AS WIDTH, "
                "ISNULL(L.LABEL, '') AS LABEL ") +
        CString(kClassHeads) +
        CString("LEFT JOIN dbo.TV_BROWSER_LINES L ON L.RN_BROWSER_HEAD = H.RN_BROWSER_HEAD "
                "LEFT JOIN dbo.TV_FIELDS F ON F.RN_FIELDS = L.RN_FIELDS "
                "LEFT JOIN dbo.TV_TABLES T ON T.RN_TABLE = H.RN_TABLE AND T.RN_TABLE = F.RN_TABLE ") +
        CString(kClassWhere) + CString(" ORDER BY AA, RN_BROWSER_LINES");
    if (!tv::params::OpenBound(data, connection, sql, cls))
        return false;
    for (; !data.IsRecSetEmpty() && !data.ADOIsEOF(); data.ADOMoveNext()) {
        BrowserRow row;
        row.line = data.GetLongField(CString("RN_BROWSER_LINES"));
        row.field = data.GetLongField(CString("RN_FIELDS"));
        row.custom = data.GetIntField(CString("IS_CUSTOM")) != 0;
        row.tableName = data.GetStrField(CString("TABLE_NAME"));
        row.tableAlias = data.GetStrField(CString("TABLE_ALIAS"));
        row.fldName = data.GetStrField(CString("FLD_NAME"));
        row.fldAlias = data.GetStrField(CString("FLD_ALIAS"));
        row.tableJoin = data.GetStrField(CString("TABLE_JOIN"));
        row.keyTable = data.GetIntField(CString("KEY_TABLE"));
        row.aa = data.GetIntField(CString("AA"));
        row.msgGroup = data.GetStrField(CString("MSG_GROUP"));
        row.width = data.GetIntField(CString("WIDTH"));
        row.label = data.GetStrField(CString("LABEL"));
        rows.push_back(row);
    }
    data.ADOCloseRecordset();
    return true;
}

// The key fields of the class's key tables, as rows that come after every line.
bool ReadKeyRows(_ConnectionPtr connection, const std::vector<_variant_t>& cls, std::vector<BrowserRow>& rows)
{
    CGenData data;
    const CString sql = CString("SELECT F.RN_FIELDS, ISNULL(T.TABLE_NAME, '') AS TABLE_NAME, ") + CString(kHeadAlias) +
                        CString("F.FLD_NAME, ISNULL(H.TABLE_JOIN, '') AS TABLE_JOIN ") + CString(kClassHeads) +
                        CString("INNER JOIN dbo.TV_FIELDS F ON F.RN_TABLE = H.RN_TABLE "
                                "LEFT JOIN dbo.TV_TABLES T ON T.RN_TABLE = H.RN_TABLE ") +
                        CString(kClassWhere) + CString(" AND H.KEY_TABLE = 1 AND F.IS_KEY = 1 ORDER BY F.RN_FIELDS");
    if (!tv::params::OpenBound(data, connection, sql, cls))
        return false;
    for (; !data.IsRecSetEmpty() && !data.ADOIsEOF(); data.ADOMoveNext()) {
        BrowserRow row;
        // line stays 0, which sets key fields apart from real lines; they are never filtered by
        // rights.
        row.field = data.GetLongField(CString("RN_FIELDS"));
        row.tableName = data.GetStrField(CString("TABLE_NAME"));
        row.tableAlias = data.GetStrField(CString("TABLE_ALIAS"));
        row.fldName = data.GetStrField(CString("FLD_NAME"));
        // Equal name and alias make the SELECT builder write the field without AS.
        row.fldAlias = row.fldName;
        row.tableJoin = data.GetStrField(CString("TABLE_JOIN"));
        row.keyTable = 1;
        // Sorts after lines with a lower AA. A line that also has 9999 still comes first, as keys
        // are appended later and the sort is stable.
        row.aa = 9999;
        rows.push_back(row);
    }
    data.ADOCloseRecordset();
    return true;
}

// Whether the stored names and texts of a row may go into the SELECT.
bool RowIsSafe(const BrowserRow& row)
{
    // Empty values pass because the builder leaves them out. A custom expression is tested as a
    // fragment, since the name pattern would reject its operators and parentheses.
    const CString name = Trimmed(row.fldName);
    if (!name.IsEmpty() && !(row.custom ? CParamSQL::IsSafeFragment(name, false) : CParamSQL::IsSafeName(name)))
        return false;
    for (const CString& identifier : {row.tableName, row.tableAlias, row.fldAlias}) {
        const CString trimmed = Trimmed(identifier);
        if (!trimmed.IsEmpty() && !CParamSQL::IsSafeName(trimmed))
            return false;
    }
    const CString join = Trimmed(row.tableJoin);
    return join.IsEmpty() || CParamSQL::IsSafeFragment(join, true);
}

} // namespace

CParamSQL::~CParamSQL()
{
    m_pConnection = nullptr;
}

// Accepts one identifier, plain or in brackets, with an optional dbo prefix in either form.
// dbo.[ORDER 1] and Greek names match; 1A, A.B and an empty string do not.
bool CParamSQL::IsSafeName(const CString& name)
{
    static const QRegularExpression plain(QStringLiteral(R"(^(?:(?:dbo|\[dbo\])\.)?(?:[\p{L}_][\p{L}\p{N}_]*|\[[\p{L}\p{N}_ ]+\])$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    return plain.match(name.qt()).hasMatch();
}

// Rejects text with a semicolon or the start of an SQL comment. With join set, the text must also
// begin with a join keyword, because it is appended directly after the FROM table.
bool CParamSQL::IsSafeFragment(const CString& text, bool join)
{
    const QString& t = text.qt();
    if (t.contains(u';') || t.contains(QStringLiteral("--")) || t.contains(QStringLiteral("/*")))
        return false;
    if (!join)
        return true;
    static const QRegularExpression start(QStringLiteral(R"(^\s*(JOIN|INNER|LEFT|RIGHT|FULL|CROSS|OUTER)\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    return start.match(t).hasMatch();
}

// Fills the SELECT parts, m_strSQL and m_arrColumns anew on each call. Set m_pConnection and
// m_strWhere beforehand; m_strWhere is not reset, and its ##TABLEALIAS marks are replaced in
// place.
void CParamSQL::SetSqlGridParams(const CString& className, const CString& classFlag, const CString& userName,
                                 const CString& userGroup)
{
    m_strSelect.Empty();
    m_strColumns.Empty();
    m_strFrom.Empty();
    m_strAliasPrefix.Empty();
    m_arrColumns.RemoveAll();
    m_strSQL.Empty();
    m_bValid = TRUE;
    const std::vector<_variant_t> cls{_variant_t(className), _variant_t(classFlag)};

    CGenData data;
    const CString classLines = CString("SELECT L.RN_BROWSER_LINES ") + CString(kClassHeads) +
                               CString("INNER JOIN dbo.TV_BROWSER_LINES L ON L.RN_BROWSER_HEAD = H.RN_BROWSER_HEAD ");
    // A class without lines ends here with m_bValid FALSE and an empty m_strSQL.
    if (tv::params::OpenBound(data, m_pConnection, classLines + CString(kClassWhere), cls) &&
        ReadIds(data, "RN_BROWSER_LINES").empty()) {
        m_bValid = FALSE;
        return;
    }

    std::vector<_variant_t> rightsValues = cls;
    // Order matters: user name, then group, matching the two extra placeholders behind the class
    // name and flag.
    rightsValues.emplace_back(userName);
    rightsValues.emplace_back(userGroup);
    const CString rightsSql = classLines +
                              CString("INNER JOIN dbo.TV_BROWSER_LINES_RIGHTS R ON R.RN_BROWSER_LINES = L.RN_BROWSER_LINES ") +
                              CString(kClassWhere) +
                              CString(" AND (ISNULL(R.UserName, '') = ? OR ISNULL(R.UsrGrpCode, '') = ?)");
    std::vector<BrowserRow> lines;
    std::vector<BrowserRow> keys;
    if (!tv::params::OpenBound(data, m_pConnection, rightsSql, rightsValues)) {
        m_bValid = FALSE;
        return;
    }
    const std::vector<long> granted = ReadIds(data, "RN_BROWSER_LINES");
    if (!ReadLineRows(m_pConnection, cls, lines) || !ReadKeyRows(m_pConnection, cls, keys)) {
        m_bValid = FALSE;
        return;
    }

    // With rights, only the granted lines are columns, and only they count as lines of the class.
    const std::set<long> allowed(granted.begin(), granted.end());
    std::vector<BrowserRow> rows;
    std::set<long> lineFields;
    for (const BrowserRow& row : lines) {
        // An empty set turns the filter off, so a user and group without rights rows get the lines
        // unfiltered.
        if (!allowed.empty() && !allowed.count(row.line))
            continue;
        rows.push_back(row);
        if (row.line != 0 && row.field != 0)
            lineFields.insert(row.field);
    }
    // A key field that is already a line is not selected twice. One whose line was filtered out is
    // added again here, so the rows can still be identified by key.
    for (const BrowserRow& key : keys) {
        if (!lineFields.count(key.field))
            rows.push_back(key);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const BrowserRow& a, const BrowserRow& b) { return a.aa < b.aa; });
    // One rejected row invalidates the whole grid rather than dropping out silently.
    if (rows.empty() || !std::all_of(rows.begin(), rows.end(), RowIsSafe)) {
        m_bValid = FALSE;
        return;
    }

    CString from;
    std::vector<CString> joins;
    for (BrowserRow row : rows) {
        // An empty table name marks a custom expression, which goes into the SELECT without an
        // alias prefix.
        CString alias = row.tableName.IsEmpty() ? CString() : Trimmed(row.tableAlias);
        // The key table with its alias; a custom line of that head names no table and waits.
        if (from.IsEmpty() && row.keyTable == 1 && !Trimmed(row.tableName).IsEmpty()) {
            from = Trimmed(row.tableName) + CString(" ") + alias;
            m_strWhere.Replace(CString("##TABLEALIAS"), alias);
            m_strAliasPrefix = alias + CString(".");
        }
        const CString msgGroup = Trimmed(row.msgGroup);
        const CString fldName = Trimmed(row.fldName);
        const CString fldAlias = Trimmed(row.fldAlias);
        if (!msgGroup.IsEmpty() || row.width > 0 || !row.label.IsEmpty()) {
            tagSTH_REC setting;
            // Uses the name the column has in the result set, because SetGridColSize looks columns
            // up by it.
            setting.strField = fldAlias.IsEmpty() ? fldName : fldAlias;
            setting.strTable = msgGroup;
            setting.strTitle = row.label;
            setting.nWidth = row.width;
            m_arrColumns.Add(setting);
        }
        if (!alias.IsEmpty())
            alias += CString(".");
        if (!fldName.IsEmpty()) {
            // A field CODE of table alias A with field alias KEYCODE becomes "A.CODE AS KEYCODE"
            // and is listed as 'KEYCODE'. If the two names differ only in case, AS is left out.
            if (!fldAlias.IsEmpty() && fldAlias.CompareNoCase(fldName) != 0) {
                m_strSelect += CString(" , ") + alias + fldName + CString(" AS ") + fldAlias + CString(" ");
                m_strColumns += CString(", '") + fldAlias + CString("'");
            } else {
                m_strSelect += CString(", ") + alias + fldName + CString(" ");
                m_strColumns += CString(", '") + fldName + CString("'");
            }
        }
        const CString join = Trimmed(row.tableJoin);
        // Each line repeats the join of its head, so equal texts are taken once, in order of first
        // appearance. A row without a field name still contributes its join.
        if (!join.IsEmpty() && std::find(joins.begin(), joins.end(), join) == joins.end())
            joins.push_back(join);
    }

    m_strFrom = from;
    for (const CString& join : joins)
        m_strFrom += CString(" \n ") + join + CString(" ");
    // Drops the leading comma: ", A.CODE " becomes "A.CODE ", and the " , " form leaves one
    // harmless space.
    if (m_strSelect.GetLength() > 1)
        m_strSelect = m_strSelect.Mid(2);
    if (m_strColumns.GetLength() > 1)
        m_strColumns = m_strColumns.Mid(2);
    // Without a named key table there is no FROM, so the definition is unusable even if columns
    // were found.
    if (m_strSelect.IsEmpty() || from.IsEmpty()) {
        m_bValid = FALSE;
        return;
    }
    // No WHERE keyword is added here, so m_strWhere must bring its own or be empty.
    m_strSQL.Format("SELECT %s FROM  %s %s", m_strSelect, m_strFrom, m_strWhere);
}

// Returns TRUE if at least one width or title was accepted. Settings for fields the list lacks are
// passed over, and a width of 0 or a blank title keeps what the column has.
BOOL CParamSQL::SetGridColSize(CADOListCtrl* list, CArray<tagSTH_REC, tagSTH_REC&>* columns)
{
    if (!list || !columns || columns->GetSize() == 0)
        return FALSE;
    BOOL applied = FALSE;
    for (INT_PTR i = 0; i < columns->GetSize(); ++i) {
        const tagSTH_REC& setting = columns->GetAt(i);
        const int col = list->m_Columns.GetColNumber(setting.strField);
        if (col < 0)
            continue;
        if (setting.nWidth > 0 && list->m_Columns.SetColWidth(setting.nWidth, col))
            applied = TRUE;
        const CString title = Trimmed(setting.strTitle);
        if (!title.IsEmpty() && list->m_Columns.SetColTitle(title, col))
            applied = TRUE;
    }
    return applied;
}

// Registers the message group stored in strTable as each field's table in param; settings without
// one are skipped. list is only checked for null.
void CParamSQL::SetGridColTable(CADOListCtrl* list, CArray<tagSTH_REC, tagSTH_REC&>* columns, CParam* param)
{
    if (!list || !columns || !param)
        return;
    for (INT_PTR i = 0; i < columns->GetSize(); ++i) {
        const tagSTH_REC& setting = columns->GetAt(i);
        if (!setting.strTable.IsEmpty())
            param->SetColTable(setting.strField, setting.strTable);
    }
}
