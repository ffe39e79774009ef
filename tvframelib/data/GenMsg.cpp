// CGenMsg: loading and looking up the message catalogue and data dictionary (see GenMsg.h).
#include "tvframelib/data/GenMsg.h"

#include "tvframelib/data/ADOCommand.h"
#include "tvframelib/data/ADODatabase.h"
#include "tvframelib/data/TVSession.h"

namespace {

const char* const kGeneralGroup = "GENERAL";
const char* const kDaysGroup = "DAYS";
const char* const kMonthsGroup = "MONTHS";
const char* const kEmptyDescriptionId = "101";

// Message texts are stored with the escapes \t, \n and \r; the last two both mean a new line.
CString ExpandEscapes(CString text)
{
    text.Replace("\\t", "\t");
    text.Replace("\\n", "\n");
    text.Replace("\\r", "\n");
    return text;
}

CString ReadMessageText(CGenData& data, const char* column)
{
    return ExpandEscapes(data.GetStrField(CString(column), 0));
}

CString ReadTrimmedUpper(CGenData& data, const char* column)
{
    CString text = data.GetStrField(CString(column), 0);
    text.Trim();
    text.MakeUpper();
    return text;
}

CString ReadTrimmed(CGenData& data, const char* column)
{
    CString text = data.GetStrField(CString(column), 0);
    text.Trim();
    return text;
}

// The leading integer of a text, as the C runtime's atoi reads it (0 when there is none).
int LeadingInt(const CString& text)
{
    const QString t = text.qt().trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == u'-' || t[end] == u'+'))
        ++end;
    while (end < t.size() && t[end].isDigit() && t[end].unicode() < 128)
        ++end;
    bool ok = false;
    const long long value = t.left(end).toLongLong(&ok);
    return ok ? static_cast<int>(value) : 0;
}

CGenData::MSG_REC AllTexts(const CString& text)
{
    CGenData::MSG_REC rec;
    rec.strPrompt = text;
    rec.strLabel = text;
    rec.strToolTip = text;
    rec.strPrnLabel = text;
    rec.strStatus = text;
    return rec;
}

// A read-only data object on `connection` for the catalogue's queries.
void PrepareReader(CGenData& data, _ConnectionPtr connection)
{
    data.SetConnectionPtr(connection);
    data.SetLockType(adLockReadOnly);
}

BOOL OpenQuery(CGenData& data, const CString& sql)
{
    return data.ADOOpenRecordset(sql, adOpenKeyset, adUseClient, adCmdText);
}

// Opens `sql`, whose "?" markers take the language (when `withLanguage`) and then `name`.
BOOL OpenWithName(CGenData& data, CString sql, bool withLanguage, const CString& name)
{
    data.ConvertSqlCmd(sql);
    CADOCommand command(sql, adCmdText);
    command.SetConnection(data.GetConnectionPtr());
    if (withLanguage && !command.AddParameter(CString("LangID"), adInteger, adParamInput, 4, static_cast<long>(CTVSession::m_nLangID)))
        return FALSE;
    const long size = std::max<long>(1, name.GetLength());
    if (!command.AddParameter(CString("TABLENAME"), adVarChar, adParamInput, size, name))
        return FALSE;
    return data.ADOOpenCommandRecordset(&command);
}

bool OnDemand()
{
    return CTVSession::m_eMemoryModel == CTVSession::MemoryModelOnDemand;
}

} // namespace

CGenMsg::CGenMsg() = default;

CGenMsg::~CGenMsg()
{
    m_mapLoadedMsgGroups.RemoveAll();
    m_mapMsgs.RemoveAll();
    m_mapCustomMsgs.RemoveAll();
    m_mapTables.RemoveAll();
    m_mapLoadedFldTables.RemoveAll();
    m_mapFields.RemoveAll();
    m_lstDays.RemoveAll();
    m_lstMonths.RemoveAll();
}

// ---- loading ------------------------------------------------------------------------------

CString CGenMsg::StoreMessageRow(CGenData& data, CMap<CString, const CString&, MSG_REC, const MSG_REC&>& map)
{
    MSG_REC rec;
    rec.strPrompt = ReadMessageText(data, "Prompt");
    rec.strLabel = ReadMessageText(data, "MSG_LABEL");
    rec.strToolTip = ReadMessageText(data, "ToolTip");
    rec.strPrnLabel = ReadMessageText(data, "PrnLabel");
    rec.strStatus = ReadMessageText(data, "Status");
    const CString id = data.GetStrField(CString("MsgID"), 0);
    const CString group = ReadTrimmed(data, "TABLENAME");
    CString key;
    key.Format("%s|%s", group, id);
    key.MakeUpper();
    map.SetAt(key, rec);
    return group;
}

void CGenMsg::RememberLoaded(CMap<CString, const CString&, int, int>& loaded, const CString& name)
{
    int value = 0;
    if (!loaded.Lookup(name, value))
        loaded.SetAt(name, 1);
}

BOOL CGenMsg::LoadMsgs(_ConnectionPtr connection, CString group)
{
    if (group.IsEmpty() && OnDemand())
        return FALSE;
    CGenData data;
    PrepareReader(data, connection);
    BOOL opened = FALSE;
    if (group.IsEmpty()) {
        CString sql;
        sql.Format("SELECT * FROM dbo.zMessages_App WHERE LangID=%ld ORDER BY TABLENAME", static_cast<long>(CTVSession::m_nLangID));
        opened = OpenQuery(data, sql);
    } else {
        opened = OpenWithName(data, CString("SELECT * FROM dbo.zMessages_App WHERE LangID=? AND TABLENAME = ?"), true, group);
    }
    if (!opened)
        return FALSE;
    int rows = 0;
    CString previous;
    for (; !data.ADOIsEOF(); data.ADOMoveNext(), ++rows) {
        const CString rowGroup = StoreMessageRow(data, m_mapMsgs);
        if (OnDemand() && (rows == 0 || rowGroup.CompareNoCase(previous) != 0))
            RememberLoaded(m_mapLoadedMsgGroups, rowGroup);
        previous = rowGroup;
    }
    data.ADOCloseRecordset();
    return rows > 0;
}

BOOL CGenMsg::LoadCustomMsgs(_ConnectionPtr connection)
{
    m_mapCustomMsgs.RemoveAll();
    CGenData data;
    PrepareReader(data, connection);
    CString sql;
    sql.Format("SELECT * FROM dbo.TV_CUSTOM_ZMESSAGES_APP WHERE LangID=%ld ORDER BY TABLENAME", static_cast<long>(CTVSession::m_nLangID));
    if (!OpenQuery(data, sql))
        return FALSE;
    int rows = 0;
    for (; !data.ADOIsEOF(); data.ADOMoveNext(), ++rows)
        StoreMessageRow(data, m_mapCustomMsgs);
    data.ADOCloseRecordset();
    return rows > 0;
}

BOOL CGenMsg::LoadTables(_ConnectionPtr connection)
{
    m_mapTables.RemoveAll();
    CGenData data;
    PrepareReader(data, connection);
    if (!OpenQuery(data, CString("SELECT * FROM dbo.zTABLES ORDER BY TABLENAME")))
        return FALSE;
    for (; !data.ADOIsEOF(); data.ADOMoveNext()) {
        TBLINFO rec;
        rec.strPerigrID = data.GetStrField(CString("PERIGR_ID"), 0);
        if (rec.strPerigrID.IsEmpty())
            rec.strPerigrID = CString(kEmptyDescriptionId);
        rec.strTitleID = data.GetStrField(CString("TITLE_ID"), 0);
        if (rec.strTitleID.IsEmpty())
            rec.strTitleID = CString(kEmptyDescriptionId);
        rec.strSxolio = data.GetStrField(CString("SXOLIO"), 0);
        rec.strSqlText = data.GetStrField(CString("SQL_TEXT"), 0);
        m_mapTables.SetAt(ReadTrimmedUpper(data, "TABLENAME"), rec);
    }
    data.ADOCloseRecordset();
    return TRUE;
}

void CGenMsg::FinishFieldList(const CString& table, CString& fields)
{
    if (auto* described = m_mapTables.PLookup(table)) {
        if (fields.Right(1) == CString(","))
            fields = fields.Left(fields.GetLength() - 1);
        described->value.strFields = fields;
    }
    fields.Empty();
}

BOOL CGenMsg::LoadFlds(_ConnectionPtr connection, CString table)
{
    if (table.IsEmpty() && OnDemand())
        return FALSE;
    CGenData data;
    PrepareReader(data, connection);
    const BOOL opened =
        table.IsEmpty() ? OpenQuery(data, CString("SELECT * FROM dbo.zFIELDS ORDER BY TABLENAME,FLDORDER"))
                        : OpenWithName(data, CString("SELECT * FROM dbo.zFIELDS WHERE TABLENAME = ? ORDER BY TABLENAME,FLDORDER"), false, table);
    if (!opened)
        return FALSE;
    int rows = 0;
    CString current;
    CString fields;
    for (; !data.ADOIsEOF(); data.ADOMoveNext(), ++rows) {
        const CString rowTable = ReadTrimmedUpper(data, "TABLENAME");
        if (rows == 0 || rowTable != current) {
            if (rows > 0)
                FinishFieldList(current, fields);
            current = rowTable;
            RememberLoaded(m_mapLoadedFldTables, rowTable);
        }
        FLDINFO rec;
        rec.nFldType = data.GetIntField(CString("FLDTYPE"));
        rec.nFldLen = data.GetIntField(CString("FLDLEN"));
        rec.nFldDec = data.GetIntField(CString("FLDDEC"));
        rec.nPerigrID = data.GetIntField(CString("PERIGR_ID"));
        rec.nPrnTitleID = data.GetIntField(CString("PRN_TITLE_ID"));
        rec.nLblTitleID = data.GetIntField(CString("LBL_TITLE_ID"));
        rec.nStatusMsgID = data.GetIntField(CString("STATUS_MSG_ID"));
        rec.strEdtPicture = data.GetStrField(CString("EDT_PICTURE"), 0);
        rec.strPrnPicture = data.GetStrField(CString("PRN_PICTURE"), 0);
        rec.nWidth = data.GetIntField(CString("WIDTH"));
        rec.nOkSort = data.GetIntField(CString("OK_SORT"));
        rec.nOkDefSort = data.GetIntField(CString("OK_DEF_SORT"));
        rec.strSxolio = data.GetStrField(CString("SXOLIO"), 0);
        rec.nFldOrder = data.GetIntField(CString("FLDORDER"));
        rec.strAlign = data.GetStrField(CString("ALIGN"), 0);
        rec.nColKey = data.GetIntField(CString("COLKEY"));
        rec.nVisible = data.GetIntField(CString("VISIBLE"));
        const CString field = ReadTrimmedUpper(data, "FLDNAME");
        CString key;
        key.Format("%s|%s", rowTable, field);
        m_mapFields.SetAt(key, rec);
        if (!field.IsEmpty())
            fields += field + CString(",");
    }
    if (rows > 0)
        FinishFieldList(current, fields);
    data.ADOCloseRecordset();
    return rows > 0;
}

BOOL CGenMsg::LoadOnDemand(CString name, CMap<CString, const CString&, int, int>& loaded, bool fields)
{
    if (!OnDemand())
        return TRUE;
    name.Trim();
    int tried = 0;
    if (loaded.Lookup(name, tried) || CTVSession::m_strRootConnection.IsEmpty())
        return FALSE;
    CADODatabase database;
    database.SetConnectionTimeout(CTVSession::m_nConnectionTimeOut);
    if (!database.Open(CTVSession::m_strRootConnection))
        return FALSE;
    const BOOL found = fields ? LoadFlds(database.GetActiveConnection(), name) : LoadMsgs(database.GetActiveConnection(), name);
    database.Close();
    if (!found)
        loaded.SetAt(name, 0);
    return found;
}

BOOL CGenMsg::LoadMsgTable(CString group)
{
    return LoadOnDemand(group, m_mapLoadedMsgGroups, false);
}

BOOL CGenMsg::LoadFieldTable(CString table)
{
    return LoadOnDemand(table, m_mapLoadedFldTables, true);
}

// ---- lookups ------------------------------------------------------------------------------

BOOL CGenMsg::GetMessageStr(const CString& key, MSG_REC& rec)
{
    return m_mapMsgs.Lookup(key, rec);
}

BOOL CGenMsg::GetCustomMessageStr(const CString& key, MSG_REC& rec)
{
    return m_mapCustomMsgs.Lookup(key, rec);
}

BOOL CGenMsg::GetTable(const CString& key, TBLINFO& rec)
{
    return m_mapTables.Lookup(key, rec);
}

BOOL CGenMsg::GetField(const CString& key, FLDINFO& rec)
{
    return m_mapFields.Lookup(key, rec);
}

CGenData::MSG_REC CGenMsg::GetMessageStr(UINT number, const CString& defaultText, CString group)
{
    group.Trim();
    if (group.IsEmpty() || static_cast<int>(number) < 1)
        return AllTexts(defaultText);
    CString key;
    key.Format("%s|%u", group, number);
    key.MakeUpper();
    MSG_REC stored;
    const bool found = GetCustomMessageStr(key, stored) || GetMessageStr(key, stored) ||
                       (LoadMsgTable(group) && GetMessageStr(key, stored));
    if (!found)
        return AllTexts(defaultText);
    CGenData::MSG_REC rec;
    rec.strPrompt = stored.strPrompt;
    rec.strLabel = stored.strLabel;
    rec.strToolTip = stored.strToolTip;
    rec.strPrnLabel = stored.strPrnLabel;
    rec.strStatus = stored.strStatus;
    return rec;
}

CGenData::MSG_REC CGenMsg::GetMessageStr(UINT number, const CString& defaultText)
{
    return GetMessageStr(number, defaultText, CString(kGeneralGroup));
}

CParamRecords::TBLINFO CGenMsg::GetTableInfo(const CString& table)
{
    CParamRecords::TBLINFO info;
    TBLINFO stored;
    if (!GetTable(table, stored))
        return info;
    const CGenData::MSG_REC description = GetMessageStr(static_cast<UINT>(LeadingInt(stored.strPerigrID)), CString(), table);
    info.strDescr = description.strPrompt;
    info.strTitle = description.strPrompt;
    info.strComment = stored.strSxolio;
    info.strSQL = stored.strSqlText;
    info.strFields = stored.strFields;
    return info;
}

CParamRecords::FLDINFO CGenMsg::GetFieldInfo(const CString& field, const CString& table)
{
    CString key;
    key.Format("%s|%s", table, field);
    key.MakeUpper();
    CString upperField = field;
    upperField.MakeUpper();

    FLDINFO stored;
    bool found = false;
    if (!table.IsEmpty())
        found = GetField(key, stored) || (LoadFieldTable(table) && GetField(key, stored));
    if (!found) {
        stored = FLDINFO();
        stored.nFldType = adVarChar;
        stored.strAlign = CString("L");
    }
    const CGenData::MSG_REC message = GetMessageStr(static_cast<UINT>(stored.nPerigrID), CString(), table);

    CParamRecords::FLDINFO info;
    info.bSort = stored.nOkSort == 1 ? 1 : 0;
    info.bDefSort = stored.nOkDefSort == 1 ? 1 : 0;
    info.nFldType = stored.nFldType;
    info.nMsgID = stored.nPerigrID;
    info.nFldLen = stored.nFldLen;
    info.nFldDec = stored.nFldDec;
    info.nWidth = stored.nWidth;
    if (stored.strAlign.Find(u'L') >= 0)
        info.nAlign = 0;
    else if (stored.strAlign.Find(u'R') >= 0)
        info.nAlign = 2;
    else if (stored.strAlign.Find(u'C') >= 0)
        info.nAlign = 1;
    info.nColKey = stored.nColKey > 0 ? stored.nColKey : 0;
    info.bVisible = stored.nVisible == 1 ? 1 : 0;
    info.strFldName = upperField;
    info.strPrompt = message.strPrompt;
    info.strPrnLabel = message.strPrnLabel;
    info.strLabel = message.strLabel;
    info.strStatus = message.strStatus;
    info.strEdtPicture = stored.strEdtPicture;
    info.strPrnPicture = stored.strPrnPicture;
    info.strComment = stored.strSxolio;
    info.strToolTip = message.strToolTip;
    return info;
}

BOOL CGenMsg::GetDaysMonthsNames()
{
    m_lstDays.RemoveAll();
    m_lstMonths.RemoveAll();
    for (UINT month = 1; month <= 12; ++month)
        m_lstMonths.AddTail(GetMessageStr(month, CString(), CString(kMonthsGroup)).strPrompt);
    for (UINT day = 1; day <= 7; ++day)
        m_lstDays.AddTail(GetMessageStr(day, CString(), CString(kDaysGroup)).strPrompt);
    return TRUE;
}

namespace {
CString NameAt(const CStringList& list, int number)
{
    if (number < 1 || number > list.GetCount())
        return CString();
    return list.GetAt(list.FindIndex(number - 1));
}
} // namespace

CString CGenMsg::GetDayName(int number)
{
    return NameAt(m_lstDays, number);
}

CString CGenMsg::GetMonthName(int number)
{
    return NameAt(m_lstMonths, number);
}
