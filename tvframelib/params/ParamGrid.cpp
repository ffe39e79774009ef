// The list half of CParam: dictionary columns for database lists and lookup grids, and the
// column adjustments a lookup caller asks for.
#include "tvframelib/params/Param.h"

#include "tvframelib/controls/ParamsMessages.h"
#include "tvframelib/frame/InitMDI.h"
#include "tvframelib/lists/Column.h"

#include "platform/mfc/Wnd.h"

namespace {

// ALIGN of a dictionary row as a column alignment: the whole value, case ignored.
int RowAlignment(CString align)
{
    // The trim works on the by-value copy, so " r " and "R" both give 2. A blank or unknown code
    // gives 0.
    align.Trim();
    if (align.CompareNoCase(CString("R")) == 0)
        return 2;
    if (align.CompareNoCase(CString("C")) == 0)
        return 1;
    return 0;
}

} // namespace

// Looks the field up in the dictionary rows OpenFields has loaded, so it belongs between
// OpenFields and CloseFields. Fields marked not visible add no column.
void CParam::AddMemFld(const CString& field, CColumn* columns)
{
    if (!columns)
        return;
    const FLDINFO info = GetFieldInfo(field);
    if (!info.bVisible)
        return;
    // The key argument is a flag, not a position: an nColKey of 3 is passed as 1, and 0 or a
    // negative value as 0.
    columns->AddColumn(info.strPrnLabel, info.strFldName, info.nWidth, info.nFldLen, info.nAlign, info.strEdtPicture,
                       info.nFldType, 1, info.strStatus, 0, CString(), info.nColKey > 0 ? 1 : 0, info.strPrnPicture,
                       info.strToolTip);
}

// Builds the same kind of column as AddMemFld, but from the dictionary row that data stands on.
void CParam::AddFld(CGenData* data, CColumn* columns)
{
    if (!data || !columns || data->GetIntField(CString("VISIBLE")) == 0)
        return;
    const CString comment = data->GetStrField(CString("SXOLIO"));
    // Heading, status text and tooltip come from the message PERIGR_ID names, with the row's
    // SXOLIO passed along. The other values are read straight from the row.
    const CGenData::MSG_REC texts = m_Data.GetMessageStr(static_cast<UINT>(data->GetIntField(CString("PERIGR_ID"))), comment);
    columns->AddColumn(texts.strPrnLabel, data->GetStrField(CString("FLDNAME")), data->GetIntField(CString("WIDTH")),
                       data->GetIntField(CString("FLDLEN")), RowAlignment(data->GetStrField(CString("ALIGN"))),
                       data->GetStrField(CString("EDT_PICTURE")), data->GetIntField(CString("FLDTYPE")), 1, texts.strStatus,
                       0, CString(), data->GetIntField(CString("COLKEY")) != 0 ? 1 : 0,
                       data->GetStrField(CString("PRN_PICTURE")), texts.strToolTip);
}

// Adds one column per name in fields, in list order. A blank list stands for the table's own field
// list from the dictionary.
void CParam::AddZFields(CColumn* columns, const CString& table, CString fields)
{
    fields.TrimRight();
    // Has to be set before the fallback below fills fields, since the flag records whether the
    // caller supplied a list.
    m_bCustomFields = fields.IsEmpty() ? FALSE : TRUE;
    if (fields.IsEmpty())
        fields = GetTableInfo(table).strFields;
    for (const CString& name : SplitFieldList(fields))
        AddMemFld(name, columns);
    // A grid with columns but no key gets its first column as key.
    if (columns && columns->GetCount() > 0 && columns->CountKeyCols() == 0)
        columns->SetColKey(1, 0);
}

BOOL CParam::InitGrid(CADOListCtrl* list, const CString& table, const CString& sql, const CString& fields,
                      int openFields, const CString& fieldsTable)
{
    if (!list)
        return TRUE;
    list->m_pConnection = m_pConnection;
    m_strTable = table;
    // 76 is the dictionary-columns mode, the same number ParamLookup.cpp names kModeDictionary.
    m_nMode = 76;
    list->SetDefSQL(sql);
    list->SetDefTable(m_strTable);
    // fieldsTable changes only where the columns are looked up; the list still works on table.
    const CString dictionary = fieldsTable.IsEmpty() ? table : fieldsTable;
    if (openFields)
        OpenFields(dictionary);
    // Matters when openFields is 0. Otherwise AddZFields sets the flag again from the trimmed
    // list, so a list of blanks ends as FALSE.
    if (!fields.IsEmpty())
        m_bCustomFields = TRUE;
    if (openFields) {
        AddZFields(&list->m_Columns, dictionary, fields);
        CloseFields();
    }
    list->m_strParamGroup = m_strTable;
    return TRUE;
}

// The list serves twice in a lookup: SetUpGrid passes it to AddZFields, which sets m_bCustomFields
// anew, and ReInitColumns walks it to apply overrides.
void CParam::SetGrdFields(const CString& fields, int custom)
{
    m_strGrdFields = fields;
    m_bCustomFields = custom;
}

void CParam::SetCustomWidths(const CString& targetCol, const CString& zeroCols)
{
    m_strTargetCol = targetCol;
    m_strZeroCols = zeroCols;
}

// Used by InitDlg: SetUpGrid sends the message with the dialog's address in lParam, so the window
// must still exist when a lookup is set up.
void CParam::SetInitSelMsg(CWnd* window, UINT message)
{
    m_pInitSelWnd = window;
    m_nInitSelMsg = message;
}

// Hides the columns of m_strZeroCols and gives their room to the target. With a target of 100 and
// two columns of 40 and 60, the target ends at 200 and the others at 0.
void CParam::InitZeroColWidths(CColumn* columns)
{
    if (!columns || m_strTargetCol.IsEmpty() || m_strZeroCols.IsEmpty())
        return;
    CString targetName = m_strTargetCol;
    targetName.Trim();
    const int target = columns->GetColNumber(targetName);
    if (target < 0)
        return;
    int width = columns->GetColWidth(target);
    for (const CString& name : SplitFieldList(m_strZeroCols)) {
        const int col = columns->GetColNumber(name);
        // Skipping the target keeps its own width from being added twice and then cleared.
        if (col < 0 || col == target)
            continue;
        // Read before the width is cleared, so a name listed twice adds nothing the second time.
        // Negative widths count as 0.
        width += std::max(0, columns->GetColWidth(col));
        columns->SetColWidth(0, col);
    }
    columns->SetColWidth(width, target);
}

// ExecDlg runs this after InitZeroColWidths, so a width set for a column by name wins over the one
// computed there. Only names in m_strGrdFields are looked at.
void CParam::ReInitColumns(CColumn* columns)
{
    if (!columns)
        return;
    for (const CString& name : SplitFieldList(m_strGrdFields)) {
        const int col = columns->GetColNumber(name);
        if (col < 0)
            continue;
        int width = 0;
        CString text;
        if (m_mapColWidths.Lookup(name, width))
            columns->SetColWidth(width, col);
        if (m_mapColMasks.Lookup(name, text))
            columns->SetColMask(text, col);
        if (m_mapColPictures.Lookup(name, text))
            columns->SetColPicture(text, col);
    }
}

// Both templates keep the PRM_SQL_VALUE placeholder in their text. The check matches the key
// exactly and includes the join; the browse uses LIKE on the table alone.
void CParam::MakeLookupTemplates(const CString& table, const CString& key, const CString& join, CString& check, CString& browse)
{
    check = CString("SELECT * FROM ") + table + CString(" ") + join + CString(" WHERE ") + key + CString(" IN (" PRM_SQL_VALUE ")");
    browse = CString("SELECT * FROM ") + table + CString(" WHERE ") + key + CString(" LIKE " PRM_SQL_VALUE);
}

// ---- the data dictionary of the record-editing mixin's grid ---------------------------------------------

namespace {

// Keeps a CParam of its own with the dictionary open for the object's whole life, because
// AddColumns may be called at any time before destruction.
class DictionaryTable : public IGridDictionary::Table {
public:
    DictionaryTable(_ConnectionPtr connection, const CString& table) : m_strTable(table)
    {
        m_param.SetConnectionPtr(connection);
        // Needs the connection set above, and must come before GetTableInfo, which reads what it
        // opened.
        m_param.OpenFields(m_strTable);
        m_info = m_param.GetTableInfo(m_strTable);
    }
    ~DictionaryTable() override { m_param.CloseFields(); }

    CString Title() override { return m_info.strTitle; }
    CString SQL() override { return m_info.strSQL; }
    void AddColumns(CColumn& columns, const CString& fields) override { m_param.AddZFields(&columns, m_strTable, fields); }

private:
    CParam m_param;
    CString m_strTable;
    CParam::TBLINFO m_info;
};

class GridDictionary : public IGridDictionary {
public:
    std::unique_ptr<Table> Open(_ConnectionPtr connection, const CString& table) override
    {
        return std::make_unique<DictionaryTable>(connection, table);
    }
};

} // namespace

void InstallGridDictionary()
{
    // A function-local static lives until the program ends, so the pointer handed over stays
    // valid, and repeated calls pass the same object.
    static GridDictionary dictionary;
    CInitMDI::SetGridDictionary(&dictionary);
}

namespace {
// The library's record forms build grids from the dictionary as soon as it is loaded.
const bool kGridDictionaryInstalled = (InstallGridDictionary(), true);
} // namespace
