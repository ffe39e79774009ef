// Column definitions of a list (see Column.h).
#include "tvframelib/lists/Column.h"

namespace {

template <class T>
T Get(const std::vector<T>& list, int col, T outside)
{
    // The bounds test runs on the signed index before the cast, so a negative column gives
    // `outside` instead of wrapping to a huge size_t. The result is a copy, so a caller cannot
    // change the list through it.
    return col >= 0 && col < static_cast<int>(list.size()) ? list[static_cast<size_t>(col)] : outside;
}

template <class T>
BOOL Set(std::vector<T>& list, int col, T value)
{
    if (col < 0 || col >= static_cast<int>(list.size()))
        return FALSE;
    // Only an existing entry is overwritten; the list is never extended here. Growing one list on
    // its own would break the rule that entry i belongs to column i.
    list[static_cast<size_t>(col)] = std::move(value);
    return TRUE;
}

// The position of `text` among the list's strings (exact comparison); the count when absent.
int IndexOf(const CStringList& list, const CString& text)
{
    int i = 0;
    for (POSITION pos = list.GetHeadPosition(); pos; ++i) {
        // GetNext returns the current string and moves pos on, while i grows only after the
        // comparison. On a match i is therefore still the position of the string just read.
        if (list.GetNext(pos) == text)
            return i;
    }
    return i;
}

CString At(const CStringList& list, int index)
{
    // IndexOf answers the count for an absent string, and that index fails this test. Its result
    // can thus be passed straight in, with an empty string meaning not found.
    if (index < 0 || index >= list.GetCount())
        return CString();
    return list.GetAt(list.FindIndex(index));
}

} // namespace

CColumn::~CColumn() = default;

CColumn& CColumn::operator=(const CColumn& other)
{
    // The loop below appends to this object while testing other.GetCount(). On self-assignment
    // each pass would raise that count as well, and the loop would never reach its end.
    if (this == &other)
        return *this;
    m_nDefOrderCol = other.m_nDefOrderCol;
    for (int i = 0; i < other.GetCount(); ++i)
        AddColumn(other.GetColTitle(i), other.GetColField(i), other.GetColWidth(i), other.GetColLimitText(i),
                  other.GetColAlign(i), other.GetColMask(i), other.GetColFldType(i), other.GetColEditable(i),
                  other.GetColMsgStr(i), other.GetColType(i), other.GetColDefValue(i), other.GetColKey(i),
                  other.GetColPicture(i), other.GetColToolTip(i));
    return *this;
}

// The shortest form does not extend the field, field type, message string, picture and tooltip
// lists. Since push_back fills the next free entry, not the entry at the column's index, those
// lists stay aligned only if columns added with a longer form come before those added with a
// shorter one.
void CColumn::AddColumn(CString title, int width, int limit, int align, CString mask, int editable, int message,
                        int colType, CString defValue)
{
    m_lstTitle.push_back(title);
    m_lstWidth.push_back(width);
    m_lstLimitText.push_back(limit);
    m_lstAlign.push_back(align);
    m_lstMask.push_back(mask);
    m_lstEditable.push_back(editable);
    m_lstMessage.push_back(message);
    m_lstColType.push_back(colType);
    m_lstDefValue.push_back(defValue);
    m_lstKey.push_back(0);
    m_lstBold.push_back(0);
    m_lstFilterable.push_back(1);
}

void CColumn::AddColumn(CString title, CString field, int width, int limit, int align, CString mask, int fldType,
                        int editable, int message, int colType, CString defValue, int key)
{
    AddColumn(title, width, limit, align, mask, editable, message, colType, defValue);
    m_lstField.push_back(field);
    m_lstFldType.push_back(fldType);
    // The call above has just pushed a 0 for this column, so back() is its entry. Pushing the key
    // instead would give the column two entries and shift the keys of all later columns.
    m_lstKey.back() = key;
}

void CColumn::AddColumn(CString title, CString field, int width, int limit, int align, CString mask, int fldType,
                        int editable, CString msgStr, int colType, CString defValue, int key, CString picture,
                        CString toolTip)
{
    // The 0 stands in for the numeric message, because this form carries the message as text.
    // GetColMessage therefore reads 0 for such a column, not the -1 of a missing entry.
    AddColumn(title, field, width, limit, align, mask, fldType, editable, 0, colType, defValue, key);
    m_lstMsgStr.push_back(msgStr);
    m_lstPicture.push_back(picture);
    m_lstToolTip.push_back(toolTip);
}

int CColumn::GetColEditable(int col) const { return Get(m_lstEditable, col, 0); }
// In the setters the value comes before the column. Where both are int the compiler cannot catch a
// swap: SetColEditable(1, 3) writes 1 to column 3.
BOOL CColumn::SetColEditable(int value, int col) { return Set(m_lstEditable, col, value); }
int CColumn::GetColFilterable(int col) const { return Get(m_lstFilterable, col, 0); }
BOOL CColumn::SetColFilterable(int value, int col) { return Set(m_lstFilterable, col, value); }
int CColumn::GetColKey(int col) const { return Get(m_lstKey, col, 0); }
BOOL CColumn::SetColKey(int value, int col) { return Set(m_lstKey, col, value); }
int CColumn::GetColBold(int col) const { return Get(m_lstBold, col, 0); }
BOOL CColumn::SetColBold(int value, int col) { return Set(m_lstBold, col, value); }
int CColumn::GetColWidth(int col) const { return Get(m_lstWidth, col, -1); }
BOOL CColumn::SetColWidth(int value, int col) { return Set(m_lstWidth, col, value); }
int CColumn::GetColAlign(int col) const { return Get(m_lstAlign, col, -1); }
BOOL CColumn::SetColAlign(int value, int col) { return Set(m_lstAlign, col, value); }
int CColumn::GetColLimitText(int col) const { return Get(m_lstLimitText, col, -1); }
BOOL CColumn::SetColLimitTetx(int value, int col) { return Set(m_lstLimitText, col, value); }
int CColumn::GetColFldType(int col) const { return Get(m_lstFldType, col, -1); }
BOOL CColumn::SetColFldType(int value, int col) { return Set(m_lstFldType, col, value); }
int CColumn::GetColMessage(int col) const { return Get(m_lstMessage, col, -1); }
BOOL CColumn::SetColMessage(int value, int col) { return Set(m_lstMessage, col, value); }
int CColumn::GetColType(int col) const { return Get(m_lstColType, col, -1); }
BOOL CColumn::SetColType(int value, int col) { return Set(m_lstColType, col, value); }
CString CColumn::GetColTitle(int col) const { return Get(m_lstTitle, col, CString()); }
BOOL CColumn::SetColTitle(CString value, int col) { return Set(m_lstTitle, col, value); }
CString CColumn::GetColMask(int col) const { return Get(m_lstMask, col, CString()); }
BOOL CColumn::SetColMask(CString value, int col) { return Set(m_lstMask, col, value); }
CString CColumn::GetColField(int col) const { return Get(m_lstField, col, CString()); }
BOOL CColumn::SetColField(CString value, int col) { return Set(m_lstField, col, value); }
CString CColumn::GetColDefValue(int col) const { return Get(m_lstDefValue, col, CString()); }
BOOL CColumn::SetColDefValue(CString value, int col) { return Set(m_lstDefValue, col, value); }
CString CColumn::GetColMsgStr(int col) const { return Get(m_lstMsgStr, col, CString()); }
BOOL CColumn::SetColMsgStr(CString value, int col) { return Set(m_lstMsgStr, col, value); }
CString CColumn::GetColPicture(int col) const { return Get(m_lstPicture, col, CString()); }
BOOL CColumn::SetColPicture(CString value, int col) { return Set(m_lstPicture, col, value); }
CString CColumn::GetColToolTip(int col) const { return Get(m_lstToolTip, col, CString()); }
BOOL CColumn::SetColToolTip(CString value, int col) { return Set(m_lstToolTip, col, value); }

int CColumn::GetColNumber(const CString& field) const
{
    for (int i = 0; i < static_cast<int>(m_lstField.size()); ++i) {
        const CString& name = m_lstField[static_cast<size_t>(i)];
        // Because of this stop, an empty `field` never matches. With the fields "ID", "" and
        // "NAME", a search for "id" gives 0 but "name" gives -1.
        if (name.IsEmpty())
            return -1;
        if (name.CompareNoCase(field) == 0)
            return i;
    }
    return -1;
}

int CColumn::Get1stKeyCol() const
{
    for (int i = 0; i < static_cast<int>(m_lstKey.size()); ++i) {
        if (m_lstKey[static_cast<size_t>(i)])
            return i;
    }
    return -1;
}

int CColumn::CountKeyCols() const
{
    return static_cast<int>(std::count_if(m_lstKey.begin(), m_lstKey.end(), [](int k) { return k != 0; }));
}

// Appends the key columns' indexes as decimal text and leaves what the list already holds. With
// keys on columns 0 and 2 it adds "0" and "2".
void CColumn::GetKeyCols(CStringList& list) const
{
    for (int i = 0; i < static_cast<int>(m_lstKey.size()); ++i) {
        if (m_lstKey[static_cast<size_t>(i)]) {
            CString s;
            s.Format("%d", i);
            list.AddTail(s);
        }
    }
}

void CColumn::GetKeyFields(CStringList& list) const
{
    for (int i = 0; i < static_cast<int>(m_lstKey.size()); ++i) {
        // GetColField gives an empty string for a column without a field entry, so each key column
        // still adds one string. That keeps the result parallel to those of GetKeyCols and
        // GetKeyTypes.
        if (m_lstKey[static_cast<size_t>(i)])
            list.AddTail(GetColField(i));
    }
}

void CColumn::GetKeyTypes(CStringList& list) const
{
    for (int i = 0; i < static_cast<int>(m_lstKey.size()); ++i) {
        if (m_lstKey[static_cast<size_t>(i)]) {
            CString s;
            s.Format("%d", GetColFldType(i));
            list.AddTail(s);
        }
    }
}

int CColumn::Get1stVisibleCol() const
{
    for (int i = 0; i < GetCount(); ++i) {
        // A width of zero or less counts as hidden. Indexing directly is in range because
        // GetCount() is the length of this very list.
        if (m_lstWidth[static_cast<size_t>(i)] > 0)
            return i;
    }
    return -1;
}

// ---- value lists ------------------------------------------------------------------------------------

CStringList* CColumn::Codes(int col) const
{
    return col >= 0 && col < static_cast<int>(m_pCodeLists.size()) ? m_pCodeLists[static_cast<size_t>(col)].get() : nullptr;
}

CStringList* CColumn::Descriptions(int col) const
{
    return col >= 0 && col < static_cast<int>(m_pDataLists.size()) ? m_pDataLists[static_cast<size_t>(col)].get() : nullptr;
}

void CColumn::EnsureValueLists()
{
    // Lists are built only while there are none. With three columns at that time, a fourth added
    // later gets its pair only after RemoveColumnData has emptied both vectors and another
    // value-list call rebuilds them.
    if (!m_pCodeLists.empty())
        return;
    for (int i = 0; i < GetCount(); ++i) {
        m_pCodeLists.push_back(std::make_unique<CStringList>());
        m_pDataLists.push_back(std::make_unique<CStringList>());
    }
}

void CColumn::SetIndexSaved(int col, int on)
{
    // The unsigned cast keeps the shift within 0 to 31 even for a negative column. Column 33 gives
    // 33 % 32 = 1 and so shares its bit with column 1.
    const DWORD bit = 1u << (static_cast<unsigned>(col) % 32u);
    m_dwIndexSaved = on ? (m_dwIndexSaved | bit) : (m_dwIndexSaved & ~bit);
}

BOOL CColumn::SetColumnDataV(int col, int indexSaved, const std::vector<CString>& strings)
{
    if (GetCount() == 0 || col < 0 || col >= GetCount())
        return FALSE;
    SetIndexSaved(col, indexSaved);
    EnsureValueLists();
    CStringList* codes = Codes(col);
    CStringList* descriptions = Descriptions(col);
    // A column without a pair of lists ends here: its strings are dropped, but its index-saved bit
    // has already been set and the answer is TRUE.
    if (!codes || !descriptions)
        return TRUE;
    // This call replaces the old pairs, whereas AddColumnData adds one pair at the end.
    codes->RemoveAll();
    descriptions->RemoveAll();
    for (size_t i = 0; i < strings.size(); ++i) {
        // The strings "Yes", "Y", "No", "N" give the descriptions "Yes", "No" and the codes "Y",
        // "N". An odd number of strings leaves the last description without a code.
        if (i % 2 == 0)
            descriptions->AddTail(strings[i]);
        else
            codes->AddTail(strings[i]);
    }
    return TRUE;
}

BOOL CColumn::AddColumnData(int col, int indexSaved, CString description, CString code)
{
    if (col < 0 || col >= GetCount())
        return FALSE;
    SetIndexSaved(col, indexSaved);
    EnsureValueLists();
    if (CStringList* d = Descriptions(col)) {
        d->AddTail(description);
        // Codes(col) needs no test of its own, since EnsureValueLists makes both lists of a column
        // in the same pass.
        Codes(col)->AddTail(code);
    }
    return TRUE;
}

BOOL CColumn::DelColumnData(int col, int pos)
{
    CStringList* d = Descriptions(col);
    CStringList* c = Codes(col);
    if (col < 0 || col >= GetCount() || !d || !c || pos < 0 || pos >= d->GetCount())
        return FALSE;
    d->RemoveAt(d->FindIndex(pos));
    // The code list can be one shorter than the descriptions after an odd number of strings, so
    // its length is tested separately. Removing the same position from both keeps the remaining
    // pairs matched.
    if (pos < c->GetCount())
        c->RemoveAt(c->FindIndex(pos));
    return TRUE;
}

CStringList* CColumn::GetColumnData(int col) const
{
    // Only the upper bound is tested here; Descriptions answers null for a negative column. The
    // list remains owned by this object, so the pointer is dead after RemoveColumnData or
    // DeleteColumns.
    return col < GetCount() ? Descriptions(col) : nullptr;
}

POSITION CColumn::GetColFirstData(int col) const
{
    CStringList* d = col < GetCount() ? Descriptions(col) : nullptr;
    return d ? d->GetHeadPosition() : nullptr;
}

POSITION CColumn::GetColFirstCode(int col) const
{
    CStringList* c = col < GetCount() ? Codes(col) : nullptr;
    return c ? c->GetHeadPosition() : nullptr;
}

CString CColumn::GetColNextData(int col, POSITION& pos) const
{
    if (!pos || col < 0 || col >= static_cast<int>(m_lstTitle.size()) || !Descriptions(col)) {
        // Clearing pos ends a caller's loop that runs while the position is not null, even when
        // the column is bad.
        pos = nullptr;
        return CString();
    }
    return Descriptions(col)->GetNext(pos);
}

CString CColumn::GetColNextCode(int col, POSITION& pos) const
{
    // One operation under two names: the position says which list it walks.
    return GetColNextData(col, pos);
}

int CColumn::GetIndexSavedOfCB(int col) const
{
    return (m_dwIndexSaved >> (static_cast<unsigned>(col) % 32u)) & 1u;
}

CString CColumn::ChangeToLectical(int col, int byCode, CString value) const
{
    const CStringList* d = Descriptions(col);
    const CStringList* c = Codes(col);
    if (!d || !c)
        return CString();
    if (byCode) {
        const int p = IndexOf(*c, value);
        // An absent code gives p equal to the count and so an empty string. A found one picks the
        // description at the same position.
        return p < c->GetCount() ? At(*d, p) : CString();
    }
    // Without byCode the value is a position in decimal text: "2" gives the third description.
    // Empty or non-numeric text becomes 0 and gives the first, while a negative or too large
    // number gives an empty string.
    const int p = value.IsEmpty() ? 0 : static_cast<int>(std::strtol(value.toStdString().c_str(), nullptr, 10));
    return p >= 0 ? At(*d, p) : CString();
}

CString CColumn::ChangeFromLectical(int col, int asPosition, CString description) const
{
    const CStringList* d = Descriptions(col);
    const CStringList* c = Codes(col);
    const int p = d ? IndexOf(*d, description) : 0;
    if (asPosition) {
        CString s;
        // An unknown description yields the count: with three descriptions the text is "3", which
        // ChangeToLectical turns back into an empty string. A column without lists yields "0".
        s.Format("%d", p);
        return s;
    }
    return c ? At(*c, p) : CString();
}

CString CColumn::CheckValues(int col, CString value) const
{
    if (GetColType(col) != 1 || value.IsEmpty())
        return value;
    const CStringList* c = Codes(col);
    // A code takes precedence over a position. With the codes "2" and "1", the value "1" is a code
    // and gives the second description, while "0" is none and gives the first by position.
    const BOOL isCode = c && IndexOf(*c, value) < c->GetCount();
    return ChangeToLectical(col, isCode ? 1 : 0, value);
}

void CColumn::RemoveColumnData()
{
    // Both vectors are emptied together, as EnsureValueLists looks only at the code lists to
    // decide whether to build. The index-saved bits stay as they are.
    m_pCodeLists.clear();
    m_pDataLists.clear();
}

BOOL CColumn::DeleteColumns()
{
    RemoveColumnData();
    // The int and string lists need separate loops because one braced list must hold pointers of a
    // single type. A new attribute list has to be added here too, or its old entries would be read
    // for the columns defined next.
    for (auto* list : {&m_lstEditable, &m_lstFilterable, &m_lstKey, &m_lstBold, &m_lstWidth, &m_lstAlign,
                       &m_lstLimitText, &m_lstFldType, &m_lstMessage, &m_lstColType})
        list->clear();
    for (auto* list : {&m_lstTitle, &m_lstMask, &m_lstField, &m_lstDefValue, &m_lstMsgStr, &m_lstPicture, &m_lstToolTip})
        list->clear();
    return TRUE;
}
