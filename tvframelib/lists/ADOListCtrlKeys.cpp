// The database-bound list: keys, finds, the column filter, existence tests, deletes and the XML
// rowset files.
#include "tvframelib/lists/ADOListCtrl.h"

#include "tvframelib/controls/ControlServices.h"

#include "tvframelib/core/GRDate.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/GenMsg.h"

#include "platform/ado/Adox.h"
#include "platform/ado/Backend.h"
#include "platform/ado/FieldTypes.h"
#include "platform/mfc/FileDialog.h"
#include "platform/mfc/MsgBox.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Locale.h"
#include "platform/win32/OleDateTime.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

// Finds, filters, deletes, saves and loads the rows of a list bound to an ADO query. m_bAllRows
// decides where rows are read: from the list's own items when it is set, otherwise from the
// recordset in m_GenData, whose cursor the searches move. Shown key texts taken by InitKeyStruct
// and GetKeyValues lead back to a row through FindKeyPos and Move2KeyRec. Deletes work from stored
// values instead: WriteKeyColumns picks the columns, BuildKeyCondition makes the WHERE text with
// its parameters, and RunBound runs it inside a transaction. Filter values collect in m_mapFilter,
// from which BuildFilter writes m_strFilter.
std::vector<CString> Items(const CStringList& list)
{
    std::vector<CString> out;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        out.push_back(list.GetNext(pos));
    return out;
}

namespace {

// Brings a comparison result down to -1, 0 or 1. Compare reserves -2 for a text that is no date,
// so a raw result of -2 from a string comparison must not get through.
int Sign(int c)
{
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// A text for a LIKE pattern that matches itself: wildcards and brackets go into [sets], the
// apostrophe is doubled.
QString EscapeLike(const QString& text)
{
    QString out;
    for (QChar c : text) {
        // "10%" becomes "10[%]" and "O'Neil" becomes "O''Neil". A closing bracket passes
        // unchanged, since it has a meaning only after an opening one, and that one is already
        // wrapped.
        if (c == u'%' || c == u'_' || c == u'*' || c == u'[' || c == u'#')
            out += QStringLiteral("[") + c + QStringLiteral("]");
        else if (c == u'\'')
            out += QStringLiteral("''");
        else
            out += c;
    }
    return out;
}

} // namespace

// Turns typed text into a variant of the field's type, for use as a bound parameter. An empty
// variant (VT_EMPTY) means that the text is no number or no date, and callers must test for it
// before binding, as IfExist does. Types other than adDouble and adDate keep the text as it is,
// even when it is blank.
_variant_t CADOListCtrl::TypedValue(const CString& text, int fieldType)
{
    if (fieldType == adDouble) {
        const CString number = PrefixValue(text, adDouble);
        if (number.IsEmpty())
            return _variant_t();
        return _variant_t(number.qt().toDouble());
    }
    if (fieldType == adDate) {
        const SYSTEMTIME st = CGRDate::CTOD(text);
        DATE date = 0;
        if (CGRDate::IsEmpty(st) || !SystemTimeToVariantTime(&st, &date))
            return _variant_t();
        return _variant_t(date, VT_DATE);
    }
    return _variant_t(text);
}

// Runs SQL whose values are bound to ? marks, so that quotes and number or date formats in the
// values never enter the statement. The parameters are matched by position: params must hold one
// value for each ?, in the order of the text. ADO failures leave as _com_error, which the callers
// catch, rolling back where they opened a transaction.
_RecordsetPtr CADOListCtrl::RunBound(const _ConnectionPtr& connection, const CString& sql, const std::vector<_variant_t>& params,
                                     long options, long* affected)
{
    _CommandPtr command;
    command.CreateInstance();
    command->PutRefActiveConnection(connection);
    command->PutCommandText(_bstr_t(sql.qt()));
    command->PutCommandType(adCmdText);
    for (const _variant_t& value : params) {
        DataTypeEnum type = tv::ado::ParameterTypeOf(value.vt);
        if (type == adEmpty) // NULL and unusual values travel as text
            type = adVarWChar;
        // The size counts characters and matters for strings only. An empty string still gets size
        // 1, because ADO refuses a variable-length parameter of size 0.
        const long size = value.vt == VT_BSTR ? std::max<long>(1, value.BstrText().size()) : 0;
        command->GetParameters()->Append(command->CreateParameter(_bstr_t(""), type, adParamInput, size, value));
    }
    _variant_t count;
    _RecordsetPtr rows = command->Execute(&count, nullptr, options);
    // A provider that reports no count gives 0 here. ItemDelete commits only on exactly 1, so such
    // a delete is rolled back.
    if (affected)
        *affected = count.IsNullOrEmpty() ? 0 : static_cast<long>(count);
    return rows;
}

// ---- keys -----------------------------------------------------------------------------------------

void CADOListCtrl::InitKeyStruct(KEYSTRUCT& keys)
{
    keys.lstKeyFields.RemoveAll();
    keys.lstKeyTypes.RemoveAll();
    keys.lstKeyValues.RemoveAll();
    keys.nPosition = -1;
    m_Columns.GetKeyFields(keys.lstKeyFields);
    m_Columns.GetKeyTypes(keys.lstKeyTypes);
}

// Appends one value for each field, in field order, so the two lists stay parallel. The values are
// the texts the list shows, with trailing blanks cut because FindKeyPos cuts them from its side of
// the comparison.
void CADOListCtrl::GetKeyValues(int row, CStringList* fields, CStringList* values)
{
    for (const CString& field : Items(*fields)) {
        CString text = GetItemText(row, GetColNumber(field));
        values->AddTail(text.TrimRight());
    }
}

void CADOListCtrl::GetKeyValues(int row, KEYSTRUCT& keys)
{
    GetKeyValues(row, &keys.lstKeyFields, &keys.lstKeyValues);
    keys.nPosition = row;
}

// Takes the key values from the record the cursor stands on. Without a current record nothing is
// appended, the value list stays shorter than the field list, and a later FindKeyPos answers -1.
// nPosition is left as it was.
void CADOListCtrl::GetKeyValues(_RecordsetPtr recordset, KEYSTRUCT& keys)
{
    CGenData data;
    data.m_bShowErrors = FALSE;
    data.SetRecordsetPtr(recordset, FALSE);
    if (recordset && !recordset->GetEOF() && !recordset->GetBOF()) {
        for (const CString& field : Items(keys.lstKeyFields)) {
            CString text = data.GetStrField(field, 0);
            keys.lstKeyValues.AddTail(text.TrimRight());
        }
    }
    // The local wrapper only borrowed the caller's recordset, so it lets go of it before it is
    // destroyed.
    data.SetRecordsetPtr(_RecordsetPtr(), FALSE);
}

void CADOListCtrl::GetKeyValues(KEYSTRUCT& keys)
{
    GetKeyValues(m_GenData.m_rsCurrent.GetRecordset(), keys);
}

// Returns the row, counted from 0, whose key fields all equal the given values, or -1. Case and
// the row's trailing blanks are ignored. The three lists must have the same non-zero length; the
// types serve only for that check. The search goes row by row and needs no sort order, unlike
// FindItemExact, so its cost grows with the number of rows.
long CADOListCtrl::FindKeyPos(CStringList* fields, CStringList* values, CStringList* types)
{
    const std::vector<CString> names = Items(*fields);
    const std::vector<CString> wanted = Items(*values);
    const std::vector<CString> kinds = Items(*types);
    if (names.empty() || names.size() != wanted.size() || names.size() != kinds.size())
        return -1;
    auto matches = [&](const std::function<CString(size_t)>& valueOf) {
        for (size_t i = 0; i < names.size(); ++i) {
            CString text = valueOf(i);
            if (text.TrimRight().CompareNoCase(wanted[i]) != 0)
                return false;
        }
        return true;
    };
    if (m_bAllRows) {
        std::vector<int> columns;
        for (const CString& name : names)
            columns.push_back(GetColNumber(name));
        for (int row = 0; row < GetItemCount(); ++row)
            if (matches([&](size_t i) { return GetItemText(row, columns[i]); }))
                return row;
        return -1;
    }
    _RecordsetPtr rs = m_GenData.m_rsCurrent.GetRecordset();
    if (!rs || (rs->GetBOF() && rs->GetEOF()))
        return -1;
    CGRDate dates;
    rs->MoveFirst();
    for (long row = 0; !rs->GetEOF(); ++row, rs->MoveNext()) {
        const bool found = matches([&](size_t i) {
            // Date fields are read in ANSI form and turned into the date text that AnsiToDate
            // gives, so the wanted value has to be in that same form.
            if (IsDateFieldType(m_GenData.GetFieldType(names[i])))
                return dates.AnsiToDate(m_GenData.GetDateAnsiField(names[i]));
            return m_GenData.GetStrField(names[i], 0);
        });
        if (found) {
            // The scan moves the shared cursor, so each way out of it puts the cursor back on the
            // first record. The hit is reported through the return value alone.
            rs->MoveFirst();
            return row;
        }
    }
    rs->MoveFirst();
    return -1;
}

long CADOListCtrl::FindKeyPos(KEYSTRUCT& keys)
{
    return FindKeyPos(&keys.lstKeyFields, &keys.lstKeyValues, &keys.lstKeyTypes);
}

// Focuses the row with the given key, loading its page when the list works by pages. Types come
// before values here, while FindKeyPos takes values before types. All three are CStringList
// pointers, so the compiler does not notice a swap.
BOOL CADOListCtrl::Move2KeyRec(CStringList* fields, CStringList* types, CStringList* values)
{
    const long pos = FindKeyPos(fields, values, types);
    if (pos < 0)
        return FALSE;
    if (m_bAllRows) {
        SetFocusedItem(static_cast<int>(pos), TRUE, TRUE);
        return TRUE;
    }
    int p = 0;
    // FindKeyPos counts from 0 but AbsPos2PageNum is given a position counted from 1, hence pos +
    // 1. The place within the page comes back in p, also counted from 1, so the row index in the
    // list is p - 1.
    const ULONG page = AbsPos2PageNum(static_cast<ULONG>(pos + 1), p);
    m_nFocusRow = p - 1;
    m_nCurPage = static_cast<int>(page);
    return LoadPage(page, 1, 1, p - 1);
}

BOOL CADOListCtrl::Move2KeyRec(KEYSTRUCT& keys)
{
    return Move2KeyRec(&keys.lstKeyFields, &keys.lstKeyTypes, &keys.lstKeyValues);
}

// ---- finds --------------------------------------------------------------------------------------

int CADOListCtrl::Compare(CString text, int row, int column, int exact)
{
    text = CString(text.qt().toLower());
    const int len = text.GetLength();
    const int type = m_Columns.GetColFldType(column);
    const CString field = m_GenData.ExtractFieldName(m_Columns.GetColField(column));
    const bool page = !m_bAllRows;
    if (type == adDouble) {
        CString picture = m_Columns.GetColPicture(column);
        if (picture.IsEmpty())
            picture = m_Columns.GetColMask(column);
        double mine = 0;
        double theirs = 0;
        // Page mode compares with the number stored in the record. With all rows loaded only the
        // shown text is at hand, so it is converted back through the column's picture, or through
        // its mask when there is no picture.
        if (page) {
            mine = CStringEx::UnTransform(text, m_Columns.GetColMask(column), 0, 1);
            theirs = m_GenData.GetDblField(field, 8);
        } else {
            mine = CStringEx::UnTransform(text, picture, 0, 1);
            theirs = CStringEx::UnTransform(GetItemText(row, column), picture, 0, 1);
        }
        return mine > theirs ? 1 : mine < theirs ? -1 : 0;
    }
    if (IsDateFieldType(type)) {
        if (!CGRDate::IsValidDate(text, 0))
            return -2;
        CGRDate dates;
        const CString mine = dates.DateToAnsi(CGRDate::CTOD(text), 0, 0);
        const CString theirs = page ? m_GenData.GetDateAnsiField(field) : dates.DateToAnsi(CGRDate::CTOD(GetItemText(row, column)), 0, 0);
        return Sign(mine.Compare(theirs));
    }
    CString value = page ? m_GenData.GetStrField(field, 0) : GetItemText(row, column);
    // Without exact only as many characters as were typed take part, so "pap" equals "Papadakis"
    // and a search can stop at the first row with that beginning. With exact the whole value
    // counts and the same pair is unequal.
    if (!exact)
        value = value.Left(len);
    value = CString(value.qt().toLower());
    if (page && (type == adBoolean || type == adVarChar))
        value.TrimRight();
    // The rows stand in the order of the database's collation (or of the list's own sort, which
    // orders as it does): case ignored, accents kept, Ά beside Α, trailing blanks ignored. The
    // search halves them by that order; a byte order would put every accented Greek letter
    // apart and lose the rows after it.
    return Sign(tv::ado::CompareTextCI(text.qt(), value.qt()));
}

// Halves the rows down to the first one that does not stand before the text in the column's sort
// order. The rows must already be sorted by this column. The result is the nearest row and no
// proof of a match: when all rows stand before the text, it is the last one. An empty text, an
// empty list or an invalid date gives 0. In page mode the cursor is left on the row found.
long CADOListCtrl::FindItemExact(CString text, int column)
{
    const long n = m_bAllRows ? GetItemCount() : m_nRecordCount;
    _RecordsetPtr rs = m_GenData.m_rsCurrent.GetRecordset();
    if (n <= 0 || text.IsEmpty()) {
        if (m_bAllRows)
            SetFocusedItem(0, TRUE, TRUE);
        else if (rs && !(rs->GetBOF() && rs->GetEOF()))
            rs->MoveFirst();
        return 0;
    }
    long lo = 0;
    long hi = n - 1;
    const bool ascending = GetSortOrder(column) == 1;
    while (lo != hi) {
        const long mid = (lo + hi) / 2;
        // ADO counts absolute positions from 1 and the search from 0. Compare reads the current
        // record, so the cursor has to move before the call.
        if (!m_bAllRows)
            rs->PutAbsolutePosition(mid + 1);
        const int c = Compare(text, static_cast<int>(mid), column, 0);
        if (c == -2)
            return 0;
        if (ascending) {
            if (c <= 0)
                hi = mid;
            else
                lo = std::max(mid, lo + 1);
        } else if (c < 0) {
            lo = std::max(mid, lo + 1);
        } else {
            hi = mid;
        }
    }
    if (m_bAllRows)
        SetFocusedItem(static_cast<int>(lo), TRUE, TRUE);
    else
        rs->PutAbsolutePosition(lo + 1);
    return lo;
}

// Searches as the two-argument FindItemExact does, but answers -1 unless the row it ends on equals
// the whole text. In page mode the cursor moves either way. With all rows loaded a hit does not
// move the focus, so that is left to the caller.
int CADOListCtrl::FindItemExact2(CString text, int column)
{
    const long n = m_bAllRows ? GetItemCount() : m_nRecordCount;
    _RecordsetPtr rs = m_GenData.m_rsCurrent.GetRecordset();
    if (n <= 0 || text.IsEmpty()) {
        if (m_bAllRows)
            SetFocusedItem(0, TRUE, TRUE);
        return text.IsEmpty() || n <= 0 ? -1 : 0;
    }
    long lo = 0;
    long hi = n - 1;
    const bool ascending = GetSortOrder(column) == 1;
    while (lo != hi) {
        const long mid = (lo + hi) / 2;
        if (!m_bAllRows)
            rs->PutAbsolutePosition(mid + 1);
        const int c = Compare(text, static_cast<int>(mid), column, 0);
        if (c == -2)
            return -1;
        if (ascending ? c <= 0 : c >= 0)
            hi = mid;
        else
            lo = std::max(mid, lo + 1);
    }
    if (!m_bAllRows)
        rs->PutAbsolutePosition(lo + 1);
    // The halving compared beginnings only, so this last test takes the full value: "ab" may end
    // on "abc", which is no match. A full match would have sorted before "abc" and been met first.
    // An invalid date in a one-row list skips the loop and gives -2 here, which also becomes -1.
    return Compare(text, static_cast<int>(lo), column, 1) == 0 ? static_cast<int>(lo) : -1;
}

// With all rows loaded the base list does the search. Otherwise the recordset is searched from its
// first record with a criterion built for the field's type, which needs no sort order. Text
// matches by its beginning, numbers and dates by equality. Other field types, a blank text and a
// text that is no number or date give -1.
long CADOListCtrl::FindItemExact(CString text, int column, int start)
{
    if (m_bAllRows)
        return CGLListCtrl::FindItemExact(text, column, start);
    const CString field = m_GenData.ExtractFieldName(m_Columns.GetColField(column));
    const int type = m_Columns.GetColFldType(column);
    CString criterion;
    if (type == adVarChar) {
        if (CString(text).Trim().IsEmpty())
            return -1;
        // The doubled percent sign is Format's way to write a single one: the text abc on field F
        // gives F LIKE 'abc%'.
        criterion.Format("%s LIKE '%s%%'", field, CString(EscapeLike(text.qt())));
    } else if (IsDateFieldType(type)) {
        const SYSTEMTIME st = CGRDate::CTOD(text);
        if (CGRDate::IsEmpty(st))
            return -1;
        criterion.Format("%s = #%04d-%02d-%02d#", field, st.wYear, st.wMonth, st.wDay);
    } else if (type == adDouble) {
        const CString number = PrefixValue(text, adDouble);
        if (number.IsEmpty())
            return -1;
        criterion.Format("%s = %s", field, number);
    } else {
        return -1;
    }
    _RecordsetPtr rs = m_GenData.m_rsCurrent.GetRecordset();
    if (!rs || (rs->GetState() & adStateOpen) == 0 || (rs->GetBOF() && rs->GetEOF()))
        return -1;
    // Find starts at the current record and needs one to exist, which is why empty recordsets were
    // turned away above. When nothing matches it leaves the cursor at EOF.
    rs->MoveFirst();
    rs->Find(_bstr_t(criterion.qt()), 0, adSearchForward);
    return rs->GetEOF() ? -1 : rs->GetAbsolutePosition();
}

// In page mode, finds the nearest row, loads the page it lies on and focuses it there. The page
// number is taken from the cursor, which FindItemExact has just left on the row found, so nothing
// may move the cursor between the two calls.
long CADOListCtrl::ItemFind(CString text, int column, BOOL flags)
{
    if (m_bAllRows)
        return CGLListCtrl::ItemFind(text, column, flags);
    _RecordsetPtr rs = m_GenData.m_rsCurrent.GetRecordset();
    if (!rs)
        return -1;
    const long pos = FindItemExact(text, column);
    if (pos >= 0 && !rs->GetEOF()) {
        const long size = GetPageSize();
        LoadPage(static_cast<unsigned long>(rs->GetAbsolutePage() - 1), 1, 0, 0);
        // pos counts over the whole recordset and the list holds one page: with 20 rows a page,
        // position 47 is row 7.
        SetFocusedItem(static_cast<int>(pos % size), TRUE, TRUE);
    }
    return pos;
}

// ---- the column filter ---------------------------------------------------------------------------

CRect CADOListCtrl::GetFilterRect(int column)
{
    int x = 0;
    const int n = GetColumnCount();
    std::vector<int> order(static_cast<size_t>(std::max(n, 0)));
    if (n > 0)
        GetColumnOrderArray(order.data(), n);
    // The user may have dragged columns to other places, so the widths to the left are added up in
    // display order and not by column index.
    for (int shown : order) {
        if (shown == column)
            break;
        x += GetColumnWidth(shown);
    }
    CRect rect;
    GetItemRect(0, &rect, 0);
    rect.left += 2;
    rect.right = rect.left + GetColumnWidth(column);
    rect.bottom = rect.top + 7;
    CRect window;
    GetWindowRect(&window);
    rect.OffsetRect(x + window.left, window.top);
    return rect;
}

// Shows a one-line editor and waits for it. Enter accepts; closing the popup in another way
// returns FALSE and leaves value untouched. An accepted empty text is a valid answer, which
// SetFilterValue takes as removal of the filter.
BOOL CADOListCtrl::EditFilterText(int column, const CRect& rect, CString& value)
{
    (void)column;
    // The popup is a top-level window, so rect has to be in screen coordinates. The editor and the
    // layout are children of the dialog and are destroyed with it, so the text is read before this
    // function returns.
    QDialog dialog(QWidget::find(reinterpret_cast<WId>(GetSafeHwnd())));
    dialog.setWindowFlags(Qt::Popup);
    auto* edit = new QLineEdit(value.qt(), &dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit);
    QObject::connect(edit, &QLineEdit::returnPressed, &dialog, &QDialog::accept);
    dialog.setGeometry(rect.left, rect.top, std::max(60, rect.Width()), std::max(20, rect.Height() + 14));
    if (dialog.exec() != QDialog::Accepted)
        return FALSE;
    value = CString(edit->text());
    return TRUE;
}

// Lets the user edit the filter of the column the list is ordered by, then reloads the list.
// Cancelling changes no filter and reloads nothing.
void CADOListCtrl::SetFilter()
{
    const int column = GetOrderColumn();
    if (!m_Columns.GetColFilterable(column))
        return;
    EnsureSubItemVisible(column);
    // The blank row gives the editor a place to stand, even in an empty list. It is deleted
    // straight after the edit, before the cancel test, so that it does not stay among the data on
    // either path.
    InsertItem(0, CString());
    SetFocusedItem(0, TRUE, TRUE);
    const CString field = m_GenData.ExtractFieldName(m_Columns.GetColField(column));
    CString value;
    for (const auto& entry : m_mapFilter)
        if (entry.first == field)
            value = entry.second;
    const BOOL ok = EditFilterText(column, GetFilterRect(column), value);
    DeleteItem(0);
    if (!ok)
        return;
    SetFilterValue(field, value);
    Refresh();
}

// Keeps at most one entry for each field: a new value replaces the old one and an empty value
// removes the entry. m_strFilter is rebuilt here, but the shown rows change only at the next
// Refresh.
void CADOListCtrl::SetFilterValue(const CString& field, const CString& value)
{
    auto it = std::find_if(m_mapFilter.begin(), m_mapFilter.end(), [&](const auto& e) { return e.first == field; });
    if (value.IsEmpty()) {
        if (it != m_mapFilter.end())
            m_mapFilter.erase(it);
    } else if (it != m_mapFilter.end()) {
        it->second = value;
    } else {
        m_mapFilter.emplace_back(field, value);
    }
    BuildFilter();
}

// Writes one condition for each filtered field and joins them with AND. Entries that cannot be
// converted are left out of the text but stay in m_mapFilter. With no usable entry m_strFilter
// becomes empty.
void CADOListCtrl::BuildFilter()
{
    // A loader thread reads m_strFilter when it starts: it ends before the text changes.
    StopLoader();
    QStringList conditions;
    for (const auto& [field, raw] : m_mapFilter) {
        const int column = GetColNumber(field);
        const int type = m_Columns.GetColFldType(column);
        CString value = raw;
        CString condition;
        const bool date = IsDateFieldType(type);
        if (type == adDouble || date) {
            CString comparison("=");
            // A leading > or < becomes the operator and is cut from the value: ">100" on field F
            // gives F > 100, while plain "100" gives F = 100.
            if (value.Left(1) == ">" || value.Left(1) == "<") {
                comparison = value.Left(1);
                value.TrimLeft(comparison.qt().at(0).unicode());
            }
            CString typed = PrefixValue(value, date ? adDate : type);
            // PrefixValue's '' stands for no date and must stay as it is, so that the next test
            // drops the condition. A real date is rewritten, for instance 5 March 2024 as
            // #2024-03-05#.
            if (date && typed != CString("''")) {
                // The filter language writes dates between # signs.
                const SYSTEMTIME st = CGRDate::CTOD(value);
                typed.Format("#%04d-%02d-%02d#", st.wYear, st.wMonth, st.wDay);
            }
            if (typed.IsEmpty() || typed == CString("''"))
                continue;   // a value that is no number or date filters nothing
            condition.Format(" %s %s %s ", field, comparison, typed);
        } else if (type == adVarChar || type == adLongVarChar) {
            value.Remove(u'\'');
            auto pattern = [](const CString& text) { return CString(QStringLiteral("'*") + EscapeLike(text.qt()) + QStringLiteral("*'")); };
            // The second pattern is the same text passed through ChangeLang, and either may match.
            // This is done for a lone filter only: AND binds tighter than OR, so beside other
            // conditions an unbracketed OR would let in rows that fail them.
            if (m_mapFilter.size() == 1)
                condition.Format(" %s Like %s OR %s Like %s ", field, pattern(value), field, pattern(CStringEx::ChangeLang(value, 1)));
            else
                condition.Format(" %s Like %s ", field, pattern(value));
        } else {
            CString typed = PrefixValue(value, type);
            if (typed.IsEmpty())
                continue;
            condition.Format(" %s = %s ", field, typed);
        }
        conditions << condition.qt();
    }
    m_strFilter = CString(conditions.join(QStringLiteral(" AND ")));
}

// ---- existence -------------------------------------------------------------------------------

BOOL CADOListCtrl::IfExist(CString value, int column, CString& message)
{
    const CString field = m_Columns.GetColField(column);
    if (field.IsEmpty() || m_strDefTable.IsEmpty() || !m_pConnection)
        return FALSE;
    CString sql;
    sql.Format("SELECT * FROM %s WHERE %s = ?", m_strDefTable, field);
    _variant_t bound = m_nKeyType == 0 ? _variant_t(value) : TypedValue(value, adDouble);
    if (bound.vt == VT_EMPTY)
        return FALSE;
    try {
        _RecordsetPtr rows = RunBound(m_pConnection, sql, {bound}, adCmdText);
        const bool found = rows && rows->GetState() == adStateOpen && !(rows->GetBOF() && rows->GetEOF());
        if (rows && rows->GetState() == adStateOpen)
            rows->Close();
        if (!found)
            return FALSE;
    } catch (const _com_error& e) {
        ReportFailure(GetComError(e));
        return FALSE;
    }
    message = m_GenData.GetMessageStr(13, CString("Υπάρχει ο κωδικός")).strPrompt;
    MessageBeep(MB_ICONWARNING);
    return TRUE;
}

// ---- deletes ------------------------------------------------------------------------------------

CString CADOListCtrl::GetProviderError()
{
    if (!m_pConnection)
        return CString();
    QString text;
    ErrorsPtr errors = m_pConnection->GetErrors();
    for (long i = 0; i < errors->GetCount(); ++i) {
        ErrorPtr e = errors->GetItem(_variant_t(i));
        // The arg call with two strings fills %1 and %2 together, which leaves State blank. Each
        // later arg fills the lowest marker still open, so the order of the calls has to follow
        // the numbering.
        text += QStringLiteral("%1\nState: %2, Error: %3, Native: %4, Source: %5\n\n")
                    .arg(e->GetDescription().qt(), QString())
                    .arg(e->GetNumber())
                    .arg(0)
                    .arg(e->GetSource().qt());
    }
    text.chop(2);
    return CString(text);
}

CString CADOListCtrl::GetComError(const _com_error& error)
{
    CString text;
    text = error.Description().qt().isEmpty() ? error.ErrorMessage() : CString(error.Description().qt());
    return text;
}

// Gives the condition for one key field and adds its value to params. NULL needs IS NULL, because
// = ? is not true for it in SQL; that branch has no ? and so adds no parameter, which keeps marks
// and values in step.
CString CADOListCtrl::StoredKeyPart(const CString& field, _variant_t value, std::vector<_variant_t>& params)
{
    if (value.IsNullOrEmpty())
        return field + CString(" IS NULL");
    if (value.vt == VT_BSTR) {
        // Trailing blanks do not count in a comparison (a fixed-length key keeps them).
        CString text(value.BstrText());
        value = _variant_t(text.TrimRight());
    }
    params.push_back(value);
    return field + CString(" = ?");
}

// Builds the WHERE text that finds one stored row, with valueOf giving the stored value of each
// key column. A text key A holding "X1 " and a NULL key B give A = ? AND B IS NULL with the one
// parameter "X1". When there is no write key, ok is false and where is empty; test ok before use,
// since an empty condition must not reach a DELETE.
CADOListCtrl::KeyCondition CADOListCtrl::BuildKeyCondition(const std::function<_variant_t(int column)>& valueOf)
{
    KeyCondition key;
    QStringList parts;
    for (const int column : WriteKeyColumns()) {
        const CString field = m_GenData.ExtractFieldName(m_Columns.GetColField(column));
        parts << StoredKeyPart(field, valueOf(column), key.params).qt();
    }
    key.ok = !parts.isEmpty();
    key.where = CString(parts.join(QStringLiteral(" AND ")));
    return key;
}

// ---- the write key and the table's identity columns ----------------------------------------------

CString CADOListCtrl::DefTableName() const
{
    return CString(m_strDefTable.qt().trimmed().section(QRegularExpression(QStringLiteral("\\s+")), 0, 0));
}

// Returns what has been learned about the current table, and starts afresh when the table or the
// connection differs from the remembered one. The connection is kept as a bare address for
// comparison and is not owned. The reference points to a member that a later call may reset, so do
// not hold it across a change of table or connection.
CADOListCtrl::TableFacts& CADOListCtrl::Facts()
{
    const CString table = DefTableName();
    const void* connection = m_pConnection.GetInterfacePtr();
    if (table.CompareNoCase(m_tableFacts.table) != 0 || connection != m_tableFacts.connection) {
        m_tableFacts = TableFacts();
        m_tableFacts.table = table;
        m_tableFacts.connection = connection;
    }
    return m_tableFacts;
}

// Returns the list columns that identify a row for writing. Columns marked as keys take
// precedence; only without them is the table's primary key read, and its columns are then matched
// by name, ignoring case. An empty result means that rows cannot be identified, and the delete
// methods refuse to work.
std::vector<int> CADOListCtrl::WriteKeyColumns()
{
    std::vector<int> key;
    for (int column = 0; column < m_Columns.GetCount(); ++column)
        if (m_Columns.GetColKey(column))
            key.push_back(column);
    if (!key.empty() || !m_pConnection || DefTableName().IsEmpty())
        return key;
    TableFacts& facts = Facts();
    if (!facts.keyRead) {
        // Set before the attempt, so a failed read is not repeated on each call. The empty key
        // then stands until the table or the connection changes.
        facts.keyRead = true;
        try {
            facts.primaryKey = tv::ado::PrimaryKeyColumns(*m_pConnection, facts.table.qt());
        } catch (const _com_error&) {
            facts.primaryKey.clear();
        }
    }
    // every column of the primary key must be one of the list's: a part of it finds many rows
    for (const QString& name : facts.primaryKey) {
        int found = -1;
        for (int column = 0; column < m_Columns.GetCount() && found < 0; ++column)
            if (m_GenData.ExtractFieldName(m_Columns.GetColField(column)).qt().compare(name, Qt::CaseInsensitive) == 0)
                found = column;
        if (found < 0)
            return {};
        key.push_back(found);
    }
    return key;
}

// Answers from the remembered facts when it can and asks the database once for each column name.
// Names are stored in upper case so that spelling does not matter. A failed lookup is remembered
// as FALSE.
BOOL CADOListCtrl::IsIdentityColumn(int column)
{
    if (column < 0 || column >= m_Columns.GetCount() || !m_pConnection || DefTableName().IsEmpty())
        return FALSE;
    const CString field = m_GenData.ExtractFieldName(m_Columns.GetColField(column)).Trim();
    if (field.IsEmpty())
        return FALSE;
    TableFacts& facts = Facts();
    const QString name = field.qt().toUpper();
    const auto known = facts.identity.find(name);
    if (known != facts.identity.end())
        return known->second;
    bool identity = false;
    try {
        identity = tv::ado::IsAutoIncrementColumn(*m_pConnection, facts.table.qt(), field.qt());
    } catch (const _com_error&) {
        identity = false;
    }
    facts.identity[name] = identity;
    return identity;
}

// Tells whether the field belongs to the list's table. When this cannot be found out (no
// connection, no table name or a failed query) the answer is TRUE, so FALSE means that the columns
// were read and the field is not among them.
BOOL CADOListCtrl::IsTableField(const CString& field)
{
    if (!m_pConnection || DefTableName().IsEmpty())
        return TRUE;
    TableFacts& facts = Facts();
    if (!facts.columnsRead) {
        facts.columnsRead = true;
        try {
            CString sql;
            // The condition is never true: the query brings back no rows, but its field list is
            // complete.
            sql.Format("SELECT * FROM %s WHERE 1 = 0", facts.table);
            const _RecordsetPtr rows = RunBound(m_pConnection, sql, {}, adCmdText);
            FieldsPtr fields = rows->GetFields();
            for (long i = 0; i < fields->GetCount(); ++i)
                facts.columns << fields->ItemAt(i)->GetName().qt();
        } catch (const _com_error&) {
            facts.columns.clear();
        }
    }
    return facts.columns.isEmpty() || facts.columns.contains(field.qt().trimmed(), Qt::CaseInsensitive);
}

CString CADOListCtrl::NoKeyText()
{
    CString text;
    text.Format("The list over %s has no key column, and its columns do not hold the table's primary key: its rows are neither "
                "written nor deleted.",
                DefTableName());
    return text;
}

// Deletes the selected rows one at a time, each in its own transaction. An error stops the work
// and leaves the remaining rows selected; rows deleted before it stay deleted, and
// m_nLastDeleteCount tells how many. This differs from DeleteShownRows, which undoes everything.
void CADOListCtrl::ItemDelete(BOOL confirm)
{
    EnsureVisible(GetSelectionMark(), FALSE);
    const int count = GetSelectedCount();
    if (count == 0)
        return;
    if (confirm) {
        MessageBeep(MB_ICONQUESTION);
        CString question("Θέλετε να γίνει διαγραφή της εγγραφής;");
        if (count > 1)
            question.Format("Θέλετε να γίνει διαγραφή των %d εγγραφών;", count);
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return;
    }
    m_nLastDeleteCount = 0;
    int focused = GetFocusedItem();
    while (GetSelectedCount() > 0) {
        // The search starts from the top on each pass, because DeleteItem moves the later rows up
        // and an index from the previous pass would point to another row.
        const int row = GetNextItem(-1, LVNI_SELECTED);
        focused = GetFocusedItem();
        CString error;
        // The row is found by the key values it was read with, never by the texts it shows (a
        // picture may show two keys alike).
        std::vector<_variant_t> stored;
        const bool known = StoredRow(row, stored) != FALSE;
        const KeyCondition key =
            known ? BuildKeyCondition([&](int column) { return stored[static_cast<size_t>(column)]; }) : KeyCondition{CString(), {}, false};
        if (!key.ok) {
            error = known ? NoKeyText() : CString("The row's key cannot be read.");
        } else {
            CString sql;
            sql.Format("DELETE FROM %s WHERE %s", m_strDefTable, key.where);
            try {
                m_pConnection->BeginTrans();
                long affected = 0;
                RunBound(m_pConnection, sql, key.params, kTextNoRecords, &affected);
                // One selected row must mean one stored row. A count of 0 means that the row has
                // gone or changed its key, and more than 1 that the key is not unique; both are
                // rolled back and shown as an error.
                if (affected != 1) {
                    m_pConnection->RollbackTrans();
                    error.Format("%d rows match the key of the row to delete; nothing was deleted.", affected);
                } else {
                    m_pConnection->CommitTrans();
                }
            } catch (const _com_error& e) {
                try {
                    m_pConnection->RollbackTrans();
                } catch (const _com_error&) {
                }
                error = GetProviderError();
                if (error.IsEmpty())
                    error = GetComError(e);
            }
        }
        if (!error.IsEmpty()) {
            m_strLastError = error;
            AfxMessageBox(error, MB_OK);
            return;
        }
        ++m_nLastDeleteCount;
        // If the item stayed in the list it would still be selected, and the loop would take the
        // same row again. So a refusal ends the loop.
        if (!DeleteItem(row))
            break;
    }
    const int rows = GetItemCount();
    // The focus stays at the same index, which now shows the next row. If the last of 6 rows was
    // deleted, focused is 5 and rows is 5, so the target is 4.
    const int target = focused <= 0 ? 0 : focused >= rows ? focused - 1 : focused;
    if (rows > 0)
        SetFocusedItem(std::min(target, rows - 1), TRUE, TRUE);
}

// Deletes the record behind each row of the open recordset, page by page shown or not, in a single
// transaction. Returns the number of records deleted, or -1 with error filled and the transaction
// rolled back. An empty recordset gives 0, which is a success. The cursor is left past the end.
long CADOListCtrl::DeleteShownRows(CString& error)
{
    _RecordsetPtr rs = m_GenData.m_rsCurrent.GetRecordset();
    if (!m_pConnection || !rs || (rs->GetState() & adStateOpen) == 0) {
        error = CString("The list has no open query.");
        return -1;
    }
    if (WriteKeyColumns().empty()) {
        error = NoKeyText();
        return -1;
    }
    long deleted = 0;
    try {
        m_pConnection->BeginTrans();
        if (!(rs->GetBOF() && rs->GetEOF())) {
            for (rs->MoveFirst(); !rs->GetEOF(); rs->MoveNext()) {
                const KeyCondition key = BuildKeyCondition([&](int column) {
                    const CString field = m_GenData.ExtractFieldName(m_Columns.GetColField(column));
                    return rs->GetFields()->GetItem(_variant_t(field.qt()))->GetValue();
                });
                if (!key.ok)
                    tv::ado::Raise(E_FAIL, QStringLiteral("a row's key cannot be read"));
                CString sql;
                sql.Format("DELETE FROM %s WHERE %s", m_strDefTable, key.where);
                long affected = 0;
                RunBound(m_pConnection, sql, key.params, kTextNoRecords, &affected);
                // The count for a single row is added without a test. A key that occurs in two
                // rows of the query gives 1 and then 0, so the total counts records removed, not
                // rows walked.
                deleted += affected;
            }
        }
        m_pConnection->CommitTrans();
    } catch (const _com_error& e) {
        try {
            m_pConnection->RollbackTrans();
        } catch (const _com_error&) {
        }
        error = GetProviderError();
        if (error.IsEmpty())
            error = GetComError(e);
        return -1;
    }
    return deleted;
}

// Asks twice before deleting, with No as the default button both times. The list is cleared and
// reloaded only after DeleteShownRows has committed; on failure the shown rows stay as they are.
void CADOListCtrl::ItemDeleteAll()
{
    MessageBeep(MB_ICONQUESTION);
    if (AfxMessageBox(CString("ΠΡΟΣΟΧΗ!!!\nΘέλετε να γίνει διαγραφή όλων των εγγραφών;"), MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
        return;
    MessageBeep(MB_ICONHAND);
    if (AfxMessageBox(CString("ΠΡΟΣΟΧΗ!!! Διπλή επιβεβαίωση.\nΘέλετε να γίνει διαγραφή όλων των εγγραφών;"), MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2)
        != IDYES)
        return;
    StopLoader();
    CString error;
    const long deleted = DeleteShownRows(error);
    if (deleted < 0) {
        m_strLastError = error;
        AfxMessageBox(error, MB_OK);
        return;
    }
    m_nLastDeleteCount = deleted;
    DeleteAllItems();
    Refresh();
    CString status;
    status.Format("Διαγράφηκαν %d εγγραφές.", deleted);
    // The message carries the address of a local string. SendMessage returns only after the parent
    // has handled it, so the address holds for that long; the parent must copy the text, and
    // PostMessage would not do here.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_ADOLIST_STATUSMSG, 0, reinterpret_cast<LPARAM>(&status));
}

// ---- XML rowset files -----------------------------------------------------------------------------

BOOL CADOListCtrl::SaveData2XML(CString file)
{
    if (!m_pConnection)
        return FALSE;
    _RecordsetPtr rs = m_GenData.m_rsCurrent.GetRecordset();
    try {
        if (!rs || (rs->GetState() & adStateOpen) == 0 || (rs->GetBOF() && rs->GetEOF()))
            return FALSE;
        ::DeleteFile(file);
        // Save does not overwrite an existing file, which is why the old one is deleted first.
        rs->Save(_variant_t(file), adPersistXML);
        return TRUE;
    } catch (const _com_error& e) {
        m_strLastError = GetComError(e);
        return FALSE;
    }
}

void CADOListCtrl::onSave()
{
    CFileDialog dialog(FALSE, u"xml", nullptr, 0x2006, u"XML File (*.xml)|*.xml||", this);
    if (dialog.DoModal() != IDOK)
        return;
    // The file goes where the user chose it, not into the current folder.
    const CString path = dialog.GetPathName();
    const CString name = dialog.GetFileName();
    CString text;
    if (SaveData2XML(path))
        text.Format("Τα στοιχεία σώθηκαν στο αρχείο %s", name);
    else
        text.Format("Πρόβλημα στην δημιουργία του αρχείου %s", name);
    AfxMessageBox(text, MB_OK);
}

// Adds the rows of an XML rowset file to the list's recordset. Fields named in excluded are
// skipped, and those in fixedFields take the value at the same place in fixedValues instead of the
// one in the file. A file without rows is a success. The shown list is not reloaded here.
BOOL CADOListCtrl::LoadDataFromXML(CString file, CString excluded, CStringList& fixedFields, CStringList& fixedValues)
{
    const std::vector<CString> fixedNames = Items(fixedFields);
    const std::vector<CString> fixed = Items(fixedValues);
    // Names and values are paired only up to the shorter list. A name left without a value is
    // still skipped when the file's fields are copied, so it gets neither.
    const size_t n = std::min(fixedNames.size(), fixed.size());
    CStringList excludedList;
    CStringEx::GetKoma(excluded, excludedList, CString(","));
    const std::vector<CString> skip = Items(excludedList);
    _RecordsetPtr source;
    source.CreateInstance();
    try {
        source->Open(_variant_t(file), _variant_t(), adOpenKeyset, adLockBatchOptimistic, adCmdFile);
    } catch (const _com_error& e) {
        m_strLastError = GetComError(e);
        return FALSE;
    }
    _RecordsetPtr target = m_GenData.m_rsCurrent.GetRecordset();
    if (!target || (target->GetState() & adStateOpen) == 0 || !m_pConnection) {
        m_strLastError = CString("The list has no open query to add the rows to.");
        return FALSE;
    }
    BOOL result = TRUE;
    try {
        // The rows are written in one transaction: all of them or none.
        m_pConnection->BeginTrans();
        if (!(source->GetBOF() && source->GetEOF())) {
            CStringArray names;
            m_GenData.GetRecSetFlds(names);
            auto contains = [](const auto& list, const CString& name) {
                return std::any_of(list.begin(), list.end(), [&](const CString& e) { return e == name; });
            };
            std::vector<CString> own;
            for (INT_PTR i = 0; i < names.GetSize(); ++i)
                own.push_back(names[i]);
            FieldsPtr fields = source->GetFields();
            for (source->MoveFirst(); !source->GetEOF(); source->MoveNext()) {
                target->AddNew();
                for (long f = 0; f < fields->GetCount(); ++f) {
                    const CString name = fields->ItemAt(f)->GetName();
                    // A file field is copied only if the target has one of the same name, so a
                    // file with extra columns can still be loaded.
                    if (contains(skip, name) || contains(fixedNames, name) || !contains(own, name))
                        continue;
                    target->GetFields()->GetItem(_variant_t(name.qt()))->PutValue(fields->ItemAt(f)->GetValue());
                }
                for (size_t i = 0; i < n; ++i)
                    target->GetFields()->GetItem(_variant_t(fixedNames[i].qt()))->PutValue(_variant_t(fixed[i]));
                target->Update();
            }
        }
        m_pConnection->CommitTrans();
    } catch (const _com_error& e) {
        try {
            target->CancelUpdate();
            m_pConnection->RollbackTrans();
        } catch (const _com_error&) {
        }
        m_strLastError = GetProviderError();
        if (m_strLastError.IsEmpty())
            m_strLastError = GetComError(e);
        ReportFailure(m_strLastError);
        result = FALSE;
    }
    source->Close();
    return result;
}

void CADOListCtrl::ShowFldInfo()
{
    int column = GetOrderColumn();
    // Falls back to the default order column when the list has no valid one, so that a field name
    // can be looked up.
    if (column < 0 || column >= m_Columns.GetCount())
        column = m_Columns.m_nDefOrderCol;
    tv::RunFieldInfo(m_RootConnection, m_Columns.GetColField(column), m_strParamGroup);
}
