// The database-bound list: rows selected in page mode, check marks, the initial selection, the
// serialised rows and the writing back of one row.
#include "tvframelib/lists/ADOListCtrl.h"

#include "tvframelib/core/GRDate.h"
#include "tvframelib/core/StringEx.h"

#include "platform/ado/FieldTypes.h"

#include "platform/mfc/MsgBox.h"

#include <QtCore/QRegularExpression>

namespace {

constexpr UINT kStateChecked = 0x2000;
constexpr UINT kStateUnchecked = 0x1000;
constexpr UINT kStateMask = 0xF000;

// Field `name` of the open recordset `rs`; null when it is not open or lacks the field. Raises
// _com_error as the recordset does.
FieldPtr OpenField(const _RecordsetPtr& rs, const CString& name)
{
    if (!rs || (rs->GetState() & adStateOpen) == 0)
        return FieldPtr();
    FieldsPtr fields = rs->GetFields();
    const long index = fields->IndexOf(name.qt());
    return index >= 0 ? fields->ItemAt(index) : FieldPtr();
}

} // namespace

BOOL CADOListCtrl::CheckIfSelected(int page, int item)
{
    return m_mapSelected.count(CalcAbsPos(page, item)) ? TRUE : FALSE;
}

void CADOListCtrl::RemoveVirtSelItem(int page, int item)
{
    m_mapSelected.erase(CalcAbsPos(page, item));
}

void CADOListCtrl::SelectVirtItem(int page, int item)
{
    if (m_bEditing)
        return;
    try {
        if (CheckIfSelected(page, item)) {
            RemoveVirtSelItem(page, item);
            CheckVirtItem(page, item, FALSE);
            return;
        }
        const ULONG position = CalcAbsPos(page, item);
        _RecordsetPtr rs = m_GenData.m_rsCurrent.GetRecordset();
        if (rs->GetBOF() && rs->GetEOF())
            return;
        rs->PutAbsolutePosition(static_cast<long>(position));
        REC_SEL_ITEM entry;
        entry.nPage = page;
        entry.nItem = item;
        entry.nAbsPos = position;
        entry.varBookmark = rs->GetBookmark();
        m_mapSelected[position] = entry;
        CheckVirtItem(page, item, TRUE);
    } catch (...) {
        AfxMessageBox(CString("Can not Select Item."), MB_OK);
    }
}

void CADOListCtrl::CheckVirtItem(int page, int item, int check)
{
    m_bEditing = 1;
    if (page == m_nCurPage)
        SetItemState(item, check ? kStateChecked : kStateUnchecked, kStateMask);
    m_bEditing = 0;
}

void CADOListCtrl::GetSelectedRows()
{
    if (m_bAllRows) {
        CGLListCtrl::GetSelectedRows();
        return;
    }
    // The focused row is selected, not toggled, so asking twice gives the same rows.
    const int focused = GetFocusedItem();
    if (m_bSingleSel && focused >= 0 && !CheckIfSelected(m_nCurPage, focused))
        SelectVirtItem(m_nCurPage, focused);
    GetCheckedRows();
}

void CADOListCtrl::GetCheckedRows()
{
    for (int i = 0; i < m_nSelCols; ++i)
        if (CStringList* list = GetSelList(i))
            list->RemoveAll();
    if (m_bAllRows) {
        CGLListCtrl::GetCheckedRows();
        return;
    }
    _RecordsetPtr rs = m_GenData.m_rsCurrent.GetRecordset();
    for (const auto& [position, entry] : m_mapSelected) {
        try {
            rs->PutBookmark(entry.varBookmark);
        } catch (...) {
            m_mapSelected.clear();
            return;
        }
        for (int i = 0; i < m_nSelCols; ++i) {
            const CString field = m_GenData.ExtractFieldName(m_Columns.GetColField(GetColNum(i)));
            CString value;
            try {
                const DataTypeEnum type = m_GenData.GetFieldType(field);
                if (IsDateFieldType(type)) {
                    value = m_GenData.GetDateAnsiField(field);
                } else {
                    value = m_GenData.GetStrField(field, 0);
                    if (type == adDouble)
                        value.Replace(",", ".");
                }
            } catch (...) {
                value.Empty();
            }
            if (CStringList* list = GetSelList(i))
                list->AddTail(value);
        }
    }
}

void CADOListCtrl::SetCheckItems(int column, CString values, CString separator)
{
    CStringList list;
    m_GenData.GetKoma(values, list, separator);
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const CString value = list.GetNext(pos);
        const int row = FindItemExact2(value, column);
        if (row < 0)
            continue;
        if (m_bAllRows) {
            SetItemState(row, kStateChecked, kStateMask);
            continue;
        }
        int inPage = 0;
        const ULONG page = AbsPos2PageNum(static_cast<ULONG>(row + 1), inPage);
        // Selects, never toggles: a value named twice, or a second call, keeps the row selected.
        if (!CheckIfSelected(static_cast<int>(page), inPage - 1))
            SelectVirtItem(static_cast<int>(page), inPage - 1);
    }
}

void CADOListCtrl::ReSelectItems()
{
    if (!m_strInitSel.IsEmpty()) {
        const int column = m_Columns.Get1stKeyCol();
        if (m_bCheckMarks)
            SetCheckItems(column, m_strInitSel, m_strSeparator);
        else
            SelectItems(column, m_strInitSel, m_strSeparator);
    }
    if (GetFocusedItem() < 0 && GetItemCount() > 0)
        SetFocusedItem(0, TRUE, TRUE);
}

void CADOListCtrl::GetSerialized2List(CStringList& list)
{
    list.RemoveAll();
    for (int row = 0; row < GetItemCount(); ++row) {
        CString line;
        for (int column = 0; column < m_Columns.GetCount(); ++column) {
            line += m_Columns.GetColField(column);
            line += "=[";
            line += GetItemText(row, column);
            line += "]#";
        }
        list.AddTail(line);
    }
}

FieldPtr CADOListCtrl::QueryField(const CString& field)
{
    try {
        return OpenField(m_GenData.m_rsCurrent.GetRecordset(), field);
    } catch (const _com_error&) {
        return FieldPtr();
    }
}

_variant_t CADOListCtrl::CellValue(int row, int column, CString* expected)
{
    return ColumnValue(column, GetItemText(row, column), expected);
}

_variant_t CADOListCtrl::ColumnValue(int column, CString text, CString* expected)
{
    if (m_Columns.GetColType(column) == 1)
        text = m_Columns.ChangeFromLectical(column, m_Columns.GetIndexSavedOfCB(column), text);
    const CString field = m_GenData.ExtractFieldName(m_Columns.GetColField(column));
    const int columnType = m_Columns.GetColFldType(column);
    int fieldType = adEmpty;
    int precision = 0;
    int scale = 0;
    long size = 0;
    bool nullable = false;
    try {
        if (const FieldPtr f = field.IsEmpty() ? FieldPtr() : QueryField(field)) {
            fieldType = f->GetType();
            precision = f->GetPrecision();
            scale = f->GetNumericScale();
            size = f->GetDefinedSize();
            nullable = (f->GetAttributes() & (adFldIsNullable | adFldMayBeNull)) != 0;
        }
    } catch (const _com_error&) {
        fieldType = adEmpty;
    }
    if (IsDateFieldType(columnType) || IsDateFieldType(fieldType)) {
        if (expected)
            *expected = CString("a date");
        return CGRDate::IsEmpty(text) ? _variant_t::Null() : TypedValue(text, adDate);
    }
    if (!IsNumberFieldType(columnType) && !IsNumberFieldType(fieldType))
        return TextValue(text, fieldType, size, expected);
    // written as the field holds it where the query names its type, else by the column's type
    const int type = IsNumberFieldType(fieldType) ? fieldType : columnType;
    if (CString(text).Trim().IsEmpty())
        return nullable ? _variant_t::Null() : NumberValue(CString("0"), CString(), type);
    CString picture = m_Columns.GetColPicture(column);
    if (picture.IsEmpty())
        picture = m_Columns.GetColMask(column);
    // Read by the column's type and by the field's own: a whole number where either is a
    // whole-number type, within that type's range.
    for (const int readBy : {columnType, fieldType}) {
        if (!IsNumberFieldType(readBy) || NumberValue(text, picture, readBy).vt != VT_EMPTY)
            continue;
        long long lo = 0;
        long long hi = 0;
        if (expected && tv::ado::IntegerRange(readBy, lo, hi) && NumberValue(text, picture, adBigInt).vt != VT_EMPTY)
            expected->Format("a whole number from %lld to %lld", lo, hi);   // a whole number beyond the type
        else if (expected)
            *expected = IsWholeNumberType(readBy) ? CString("a whole number") : CString("a number");
        return _variant_t();
    }
    _variant_t value = NumberValue(text, picture, type);
    // A decimal field keeps `precision - scale` digits before its point: a number that needs
    // more, once rounded to the field's scale, is refused here, never cut by the database.
    if ((fieldType == adNumeric || fieldType == adDecimal) && precision > 0 && value.vt == VT_DECIMAL) {
        const QString held = tv::ado::DecimalToText(tv::ado::DecimalRescaled(value.decVal, scale));
        QString whole = held.section(u'.', 0, 0);
        whole.remove(u'-');
        if (whole == QStringLiteral("0"))
            whole.clear();
        if (whole.size() > precision - scale) {
            if (expected)
                expected->Format("a number of at most %d digits before the decimal point", precision - scale);
            return _variant_t();
        }
    }
    return value;
}

_variant_t CADOListCtrl::TextValue(const CString& text, int fieldType, long size, CString* expected)
{
    const bool sized = fieldType == adChar || fieldType == adVarChar || fieldType == adWChar || fieldType == adVarWChar;
    if (!sized || size <= 0 || text.GetLength() <= size)
        return _variant_t(text);
    // Blanks beyond the field's length are dropped, as the server drops them; any other
    // character would be cut off, so the text is refused whole.
    if (CString(text).TrimRight().GetLength() <= size)
        return _variant_t(text.Left(static_cast<int>(size)));
    if (expected)
        expected->Format("a text of at most %ld characters", size);
    return _variant_t();
}

CString CADOListCtrl::CannotWriteText(int column, const CString& text, const CString& expected)
{
    CString message;
    message.Format("The value \"%s\" of column %d (%s) cannot be written: it is not %s.", text, column, m_Columns.GetColTitle(column), expected);
    return message;
}

bool CADOListCtrl::CellShows(int row, int column, const _variant_t& stored)
{
    return GetItemText(row, column) == FormatCell(m_shown.columns, column, stored, row).Left(1023);
}

void CADOListCtrl::ShowCellValue(int row, int column, const _variant_t& value)
{
    std::vector<_variant_t> stored;
    if (m_shown.columns.index.size() != static_cast<size_t>(m_Columns.GetCount()) || !StoredRow(row, stored))
        return;
    SetItemText(row, column, FormatCell(m_shown.columns, column, value, row).Left(1023).GetString());
    stored[static_cast<size_t>(column)] = value;
    KeepRow(row, std::move(stored));
}

bool CADOListCtrl::ExactFieldValue(const CString& field, const _variant_t& value, _variant_t& held)
{
    if (value.IsNullOrEmpty())
        return false;
    try {
        const FieldPtr f = OpenField(m_GenData.m_rsCurrent.GetRecordset(), field);
        if (!f)
            return false;
        const DataTypeEnum type = f->GetType();
        if (type != adNumeric && type != adDecimal && type != adCurrency)
            return false;
        _variant_t exact;
        exact.ChangeType(VT_DECIMAL, &value);
        held = _variant_t(tv::ado::DecimalRescaled(exact.decVal, type == adCurrency ? 4 : f->GetNumericScale()));
        return true;
    } catch (const _com_error&) {
        return false;
    }
}

void CADOListCtrl::KeepCellValues(int row)
{
    const int count = m_Columns.GetCount();
    if (m_shown.columns.index.size() != static_cast<size_t>(count))
        return;
    std::vector<_variant_t> stored;
    const bool known = StoredRow(row, stored) != FALSE;
    std::vector<_variant_t> now;
    for (int column = 0; column < count; ++column) {
        if (known && CellShows(row, column, stored[static_cast<size_t>(column)])) {
            now.push_back(stored[static_cast<size_t>(column)]);
            continue;
        }
        const _variant_t value = CellValue(row, column);
        now.push_back(value.vt == VT_EMPTY ? _variant_t::Null() : value);
    }
    KeepRow(row, std::move(now));
}

BOOL CADOListCtrl::ShowRowAsStored(int row, BOOL inserted)
{
    std::vector<_variant_t> stored;
    const std::vector<int> key = WriteKeyColumns();
    if (key.empty() || !m_pConnection || !StoredRow(row, stored))
        return FALSE;
    _variant_t identity;
    if (inserted) {
        try {
            const _RecordsetPtr numbered = RunBound(m_pConnection, CString("SELECT SCOPE_IDENTITY()"), {}, adCmdText);
            if (numbered && numbered->GetState() == adStateOpen && !numbered->GetEOF())
                identity = numbered->GetFields()->ItemAt(0)->GetValue();
        } catch (const _com_error&) {
            identity = _variant_t::Null();
        }
    }
    QStringList parts;
    std::vector<_variant_t> params;
    for (const int column : key) {
        const CString field = m_GenData.ExtractFieldName(m_Columns.GetColField(column));
        _variant_t value = inserted && IsIdentityColumn(column) ? identity : stored[static_cast<size_t>(column)];
        ExactFieldValue(field, value, value);   // a decimal key as its field keeps it
        parts << StoredKeyPart(field, value, params).qt();
    }
    const CString where(parts.join(QStringLiteral(" AND ")));
    // The list's own statement first, so that the row shows as a loaded one (joined names,
    // computed columns); its table when the statement cannot be read so, or no longer shows it.
    std::vector<CString> statements;
    CString sql;
    if (!m_strDefSQL.IsEmpty() && !IsCommandSP(m_strDefSQL)) {
        sql.Format("SELECT * FROM (%s) TVROW WHERE %s", DefSqlWithoutOrder(), where);
        statements.push_back(sql);
    }
    const BOOL tableHasWhere = m_strDefTable.qt().toUpper().contains(QStringLiteral("WHERE"));
    sql.Format("SELECT * FROM %s %s %s", m_strDefTable, tableHasWhere ? "AND" : "WHERE", where);
    statements.push_back(sql);
    for (const CString& statement : statements) {
        std::vector<_variant_t> read = stored;
        try {
            const _RecordsetPtr rows = RunBound(m_pConnection, statement, params, adCmdText);
            if (!rows || rows->GetState() != adStateOpen || rows->GetEOF())
                continue;
            FieldsPtr fields = rows->GetFields();
            for (int column = 0; column < m_Columns.GetCount(); ++column) {
                const CString field = m_GenData.ExtractFieldName(m_Columns.GetColField(column)).Trim();
                const long index = field.IsEmpty() ? -1 : fields->IndexOf(field.qt());
                if (index >= 0)
                    read[static_cast<size_t>(column)] = fields->ItemAt(index)->GetValue();
            }
            rows->MoveNext();
            if (!rows->GetEOF())
                continue;   // the key finds more than this row: none of them is shown
        } catch (const _com_error&) {
            continue;
        }
        for (int column = 0; column < m_Columns.GetCount(); ++column)
            SetItemText(row, column, FormatCell(m_shown.columns, column, read[static_cast<size_t>(column)], row).Left(1023).GetString());
        KeepRow(row, std::move(read));
        return TRUE;
    }
    return FALSE;
}

BOOL CADOListCtrl::ItemSaveLast(int row, int columns, WORD key)
{
    static const QRegularExpression plainName(QStringLiteral("^\\[?[A-Za-z_\\x{0370}-\\x{03FF}][A-Za-z0-9_\\x{0370}-\\x{03FF}]*\\]?$"));
    if (!m_pConnection || m_strDefTable.IsEmpty()) {
        AfxMessageBox(CString("Unable to open Recordset."), MB_OK);
        return FALSE;
    }
    const bool insert = key == GLL_KEY_INSERT;
    if (WriteKeyColumns().empty()) {
        // a row written without a key could not be found again, to show, change or delete it
        ReportFailure(NoKeyText());
        AfxMessageBox(m_strLastError, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // The row as it was read (or last written): a changed row is found by these key values,
    // and a cell that still shows its stored value was not edited and is not written again
    // (its text may be cut or rounded by the column's picture).
    std::vector<_variant_t> stored;
    const bool known = StoredRow(row, stored) != FALSE;
    if (!insert && !known) {
        AfxMessageBox(CString("Recordset is empty."), MB_OK);
        return FALSE;
    }
    QStringList names;
    std::vector<_variant_t> values;
    std::vector<int> written;
    for (int i = 0; i < columns && i < m_Columns.GetCount(); ++i) {
        const CString field = m_GenData.ExtractFieldName(m_Columns.GetColField(i));
        // an identity is the database's to number, a joined column another table's
        if (field.IsEmpty() || !plainName.match(field.qt()).hasMatch() || IsIdentityColumn(i) || !IsTableField(field))
            continue;
        if (!insert && CellShows(row, i, stored[static_cast<size_t>(i)]))
            continue;
        CString expected;
        const _variant_t value = CellValue(row, i, &expected);
        if (value.vt == VT_EMPTY) {
            // Nothing is written: a number or date the column cannot read is never stored as
            // text, a whole number beyond its field's type never cut to it.
            ReportFailure(CannotWriteText(i, GetItemText(row, i), expected));
            AfxMessageBox(m_strLastError, MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        names << field.qt();
        values.push_back(value);
        written.push_back(i);
    }
    if (names.isEmpty())
        return insert ? FALSE : TRUE;   // nothing was edited: nothing to write
    CString sql;
    std::vector<_variant_t> params = values;
    if (insert) {
        sql.Format("INSERT INTO %s (%s) VALUES (%s)", m_strDefTable, CString(names.join(QStringLiteral(", "))),
                   CString(QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
    } else {
        const KeyCondition where = BuildKeyCondition([&](int column) { return stored[static_cast<size_t>(column)]; });
        QStringList sets;
        for (const QString& name : names)
            sets << name + QStringLiteral(" = ?");
        sql.Format("UPDATE %s SET %s WHERE %s", m_strDefTable, CString(sets.join(QStringLiteral(", "))), where.where);
        params.insert(params.end(), where.params.begin(), where.params.end());
    }
    try {
        m_pConnection->BeginTrans();
        long count = 0;
        RunBound(m_pConnection, sql, params, kTextNoRecords, &count);
        if (count != 1) {
            m_pConnection->RollbackTrans();
            // Another user deleted the row or changed its key meanwhile.
            AfxMessageBox(CString("Recordset is empty."), MB_OK);
            return FALSE;
        }
        m_pConnection->CommitTrans();
    } catch (const _com_error& e) {
        try {
            m_pConnection->RollbackTrans();
        } catch (const _com_error&) {
        }
        CString error = GetProviderError();
        ReportFailure(error.IsEmpty() ? GetComError(e) : error);
        AfxMessageBox(m_strLastError, MB_OK);
        return FALSE;
    }
    // The row now stands for what was written, so a second edit finds it by its new key; each
    // cell shows what the database keeps, as a loaded row shows it (by the column's picture; a
    // decimal at the field's scale), read back by the row's key; where it cannot be read back,
    // each written cell shows the value as the field keeps it.
    KeepCellValues(row);
    m_bResortAfterSave = 1;
    if (ShowRowAsStored(row, insert))
        return TRUE;
    for (size_t k = 0; k < written.size(); ++k) {
        _variant_t held = values[k];
        ExactFieldValue(CString(names[static_cast<qsizetype>(k)]), values[k], held);
        ShowCellValue(row, written[k], held);
    }
    return TRUE;
}
