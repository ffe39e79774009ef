// CGenMsg: the message catalogue and data dictionary in memory — the user-interface messages
// (zMessages_App), the customer's own messages (TV_CUSTOM_ZMESSAGES_APP), the table and field
// descriptions (zTABLES, zFIELDS) and the day and month names.
//
// Invariants:
//  1. A message is keyed "GROUP|NUMBER", a field "TABLE|FIELD" and a table "TABLE", trimmed and
//     in upper case; keys are compared exactly.
//  2. Every lookup carries a default text and never fails: a missing message gives the default
//     in all five texts, so the program runs on an empty catalogue (no database at all).
//  3. A custom message hides the stored message of the same key.
//  4. Memory model 0 (CTVSession::m_eMemoryModel) loads everything at start-up; model 1 loads a
//     message group or a table's fields on its first use, on a short connection of its own with
//     the root connection string. A group or table that gave no rows is not asked for again
//     under the same name; one whose connection failed is asked for again next time.
//  5. Loads read in the language CTVSession::m_nLangID; group and table names reach the
//     database as bound parameters.
//  6. No lock: in model 1 a lookup may load and change the maps, so the catalogue is used from
//     one thread at a time.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/Collections.h"
#include "platform/mfc/String.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/data/ParamRecords.h"

class CGenMsg {
public:
    // A stored message: the columns Prompt, MSG_LABEL, ToolTip, PrnLabel and Status.
    struct MSG_REC {
        CString strPrompt;
        CString strLabel;
        CString strToolTip;
        CString strPrnLabel;
        CString strStatus;
    };

    // A stored table description.
    struct TBLINFO {
        CString strPerigrID;   // message number of the description, as text ("101" when empty)
        CString strTitleID;    // likewise ("101" when empty)
        CString strSxolio;
        CString strSqlText;
        CString strFields;     // upper-case field names in field order, ","-separated
    };

    // A stored field description (the zFIELDS columns of the same names; a null reads as 0).
    struct FLDINFO {
        int nFldType = 0;
        int nFldLen = 0;
        int nFldDec = 0;
        int nPerigrID = 0;
        int nPrnTitleID = 0;
        int nLblTitleID = 0;
        int nStatusMsgID = 0;
        CString strEdtPicture;
        CString strPrnPicture;
        int nWidth = 0;
        int nOkSort = 0;
        int nOkDefSort = 0;
        CString strSxolio;
        int nFldOrder = 0;
        CString strAlign;
        int nColKey = 0;
        int nVisible = 0;
    };

    CGenMsg();
    virtual ~CGenMsg();
    CGenMsg(const CGenMsg&) = delete;
    CGenMsg& operator=(const CGenMsg&) = delete;

    // Adds the zMessages_App rows of `group` (empty: of every group; in memory model 1 an empty
    // group returns FALSE at once). FALSE when the query cannot be opened (reported by the
    // facade) or gives no row. The messages already held are kept.
    BOOL LoadMsgs(_ConnectionPtr connection, CString group);
    // Replaces the custom messages; FALSE when the query cannot be opened or gives no row.
    BOOL LoadCustomMsgs(_ConnectionPtr connection);
    // Replaces the table descriptions; FALSE only when the query cannot be opened.
    BOOL LoadTables(_ConnectionPtr connection);
    // Adds the zFIELDS rows of `table` (empty: of every table; in memory model 1 an empty table
    // returns FALSE at once) and sets the field lists of the tables described. FALSE when the
    // query cannot be opened or gives no row.
    BOOL LoadFlds(_ConnectionPtr connection, CString table);
    // On-demand load of one group / one table's fields in memory model 1 (TRUE at once in
    // model 0). FALSE when the name was tried already, there is no root connection string,
    // the connection cannot be opened or the load gives no row.
    BOOL LoadMsgTable(CString group);
    BOOL LoadFieldTable(CString table);

    // The message `number` of `group`; the default text in all five texts when the group is
    // empty, the number is below 1 (as a signed value) or the catalogue has no such message.
    CGenData::MSG_REC GetMessageStr(UINT number, const CString& defaultText, CString group);
    // The same in the group "GENERAL".
    CGenData::MSG_REC GetMessageStr(UINT number, const CString& defaultText);
    // The description of `table` (looked up exactly as given: keys are upper case); all texts
    // empty for an unknown table.
    CParamRecords::TBLINFO GetTableInfo(const CString& table);
    // The description of `field` of `table`; an unknown field (or an empty table name) gives
    // field type 200, alignment 0 and empty texts.
    CParamRecords::FLDINFO GetFieldInfo(const CString& field, const CString& table);
    // Fills the day names (group "DAYS", 1-7) and month names ("MONTHS", 1-12); TRUE.
    BOOL GetDaysMonthsNames();
    // The name with that 1-based number; empty when the number is below 1 or beyond the list.
    CString GetDayName(int number);
    CString GetMonthName(int number);

protected:
    // Raw lookups by prepared key; FALSE when the map has no such entry.
    BOOL GetMessageStr(const CString& key, MSG_REC& rec);
    BOOL GetCustomMessageStr(const CString& key, MSG_REC& rec);
    BOOL GetTable(const CString& key, TBLINFO& rec);
    BOOL GetField(const CString& key, FLDINFO& rec);

private:
    // Stores the current row of `data` in `map` under "TABLENAME|MsgID"; the trimmed TABLENAME.
    static CString StoreMessageRow(CGenData& data, CMap<CString, const CString&, MSG_REC, const MSG_REC&>& map);
    // Moves the finished table's field list into its description.
    void FinishFieldList(const CString& table, CString& fields);
    void RememberLoaded(CMap<CString, const CString&, int, int>& loaded, const CString& name);
    BOOL LoadOnDemand(CString name, CMap<CString, const CString&, int, int>& loaded, bool fields);

    CMap<CString, const CString&, int, int> m_mapLoadedMsgGroups{10};
    CMap<CString, const CString&, MSG_REC, const MSG_REC&> m_mapMsgs{10};
    CMap<CString, const CString&, MSG_REC, const MSG_REC&> m_mapCustomMsgs{10};
    CMap<CString, const CString&, TBLINFO, const TBLINFO&> m_mapTables{10};
    CMap<CString, const CString&, int, int> m_mapLoadedFldTables{10};
    CMap<CString, const CString&, FLDINFO, const FLDINFO&> m_mapFields{10};
    CStringList m_lstDays{10};
    CStringList m_lstMonths{10};
};
