// Column sorting and searching (see SortColumn.h).
#include "tvframelib/lists/SortColumn.h"

#include "tvframelib/core/GRDate.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/lists/GLListCtrl.h"

#include "platform/mfc/Collation.h"

#include <algorithm>
#include <cstdlib>

namespace {

template <class Item>
const Item* ItemOf(LPARAM p)
{
    return reinterpret_cast<const Item*>(p);
}

template <class T>
int Order(const T& a, const T& b)
{
    return a == b ? 0 : (a > b ? 1 : -1);
}

// The first 8 bytes of a key as one number (big-endian, zeros past its end): two prefixes
// that differ order their keys as the bytes do.
quint64 KeyPrefix(const QByteArray& key)
{
    quint64 prefix = 0;
    const qsizetype n = std::min<qsizetype>(key.size(), 8);
    for (qsizetype i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < n ? static_cast<unsigned char>(key[i]) : 0u);
    return prefix;
}

} // namespace

CSortItemText::CSortItemText(DWORD_PTR& data, const CString& text) : m_text(text), m_data(data)
{
    tv::AppendNoCaseSortKey(text.qt(), m_key);
}

CSortItemInt::CSortItemInt(DWORD_PTR& data, const CString& text)
    : m_value(static_cast<int>(std::strtol(text.toStdString().c_str(), nullptr, 10))), m_data(data)
{
}

CSortItemFloat::CSortItemFloat(DWORD_PTR& data, const CString& text, const CString& picture)
    : m_value(picture.IsEmpty() ? std::atof(text.toStdString().c_str()) : CStringEx::UnTransform(text, picture, 1, 1)),
      m_data(data)
{
}

CSortItemDate::CSortItemDate(DWORD_PTR& data, const CString& text) : m_date(CGRDate::CTOD(text)), m_data(data) {}

CSortColumn::CSortColumn(CGLListCtrl* list, const int& column, const TypeToSortEnum& type, const CString& picture)
    : m_pList(list), m_nColumn(column), m_nType(type), m_strPicture(picture)
{
    if (!m_pList)
        return;
    const int rows = m_pList->GetItemCount();
    // reserved whole: the rows hold pointers to the items
    switch (m_nType) {
    case Int: m_ints.reserve(static_cast<size_t>(rows)); break;
    case Float: m_floats.reserve(static_cast<size_t>(rows)); break;
    case Date: m_dates.reserve(static_cast<size_t>(rows)); break;
    default:
        m_texts.reserve(static_cast<size_t>(rows));
        m_keys.reserve(qsizetype(rows) * 16);  // most keys of short texts fit
        break;
    }
    std::vector<qsizetype> keyEnds;
    keyEnds.reserve(m_texts.capacity());
    for (int i = 0; i < rows; ++i) {
        DWORD_PTR data = m_pList->GetItemData(i);
        const CString text = m_pList->GetItemText(i, m_nColumn);
        void* item = nullptr;
        switch (m_nType) {
        case Int: item = &m_ints.emplace_back(data, text); break;
        case Float: item = &m_floats.emplace_back(data, text, m_strPicture); break;
        case Date: item = &m_dates.emplace_back(data, text); break;
        default: {
            // the key goes to the column's buffer; the item gets its place once the buffer is whole
            CSortItemText& t = m_texts.emplace_back();
            t.m_text = text;
            t.m_data = data;
            tv::AppendNoCaseSortKey(text.qt(), m_keys);
            keyEnds.push_back(m_keys.size());
            item = &t;
            break;
        }
        }
        m_pList->SetItemData(i, reinterpret_cast<DWORD_PTR>(item));
    }
    qsizetype start = 0;
    for (size_t i = 0; i < m_texts.size(); ++i) {
        m_texts[i].m_key = QByteArray::fromRawData(m_keys.constData() + start, keyEnds[i] - start);
        start = keyEnds[i];
    }
}

CSortColumn::~CSortColumn()
{
    if (!m_pList)
        return;
    const int rows = m_pList->GetItemCount();
    for (int i = 0; i < rows; ++i) {
        const LPARAM item = static_cast<LPARAM>(m_pList->GetItemData(i));
        if (!item)
            continue;  // owner data: the rows keep no item data
        DWORD_PTR data = 0;
        switch (m_nType) {
        case Int: data = ItemOf<CSortItemInt>(item)->m_data; break;
        case Float: data = ItemOf<CSortItemFloat>(item)->m_data; break;
        case Date: data = ItemOf<CSortItemDate>(item)->m_data; break;
        default: data = ItemOf<CSortItemText>(item)->m_data; break;
        }
        m_pList->SetItemData(i, data);
    }
    m_pList = nullptr;
}

void CSortColumn::Sort(const BOOL& ascending)
{
    if (!m_pList)
        return;
    PFNLVCOMPARE compare = nullptr;
    switch (m_nType) {
    case Int: compare = ascending ? CompareAscInt : CompareDesInt; break;
    case Float: compare = ascending ? CompareAscFloat : CompareDesFloat; break;
    case Date: compare = ascending ? CompareAscDate : CompareDesDate; break;
    default: SortTexts(ascending != FALSE); return;
    }
    m_pList->SortItems(compare, 0);
}

void CSortColumn::SortTexts(bool ascending)
{
    struct Entry {
        quint64 prefix;
        LPARAM item;
        int row;
    };
    const int rows = m_pList->GetItemCount();
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        const LPARAM item = static_cast<LPARAM>(m_pList->GetItemData(i));
        if (!item)
            return;  // owner data: nothing stored to sort
        entries.push_back({KeyPrefix(ItemOf<CSortItemText>(item)->m_key), item, i});
    }
    const auto less = [](const Entry& a, const Entry& b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        return CompareAscText(a.item, b.item, 0) < 0;
    };
    // as the list's stable sort with CompareAscText / CompareDesText
    if (ascending)
        std::stable_sort(entries.begin(), entries.end(), less);
    else
        std::stable_sort(entries.begin(), entries.end(), [&less](const Entry& a, const Entry& b) { return less(b, a); });
    std::vector<int> order(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        order[i] = entries[i].row;
    m_pList->ArrangeItems(order);
}

int CSortColumn::CompareAscText(LPARAM a, LPARAM b, LPARAM)
{
    const CSortItemText* first = ItemOf<CSortItemText>(a);
    const CSortItemText* second = ItemOf<CSortItemText>(b);
    const int order = tv::CompareSortKeys(first->m_key, second->m_key);
    if (order != 0)
        return order;
    // Equal keys: the collation's own tie-break keeps distinct texts apart.
    return first->m_text.CollateNoCase(second->m_text);
}

int CSortColumn::CompareDesText(LPARAM a, LPARAM b, LPARAM)
{
    return CompareAscText(b, a, 0);
}

int CSortColumn::CompareAscInt(LPARAM a, LPARAM b, LPARAM)
{
    return Order(ItemOf<CSortItemInt>(a)->m_value, ItemOf<CSortItemInt>(b)->m_value);
}

int CSortColumn::CompareDesInt(LPARAM a, LPARAM b, LPARAM)
{
    return CompareAscInt(b, a, 0);
}

int CSortColumn::CompareAscFloat(LPARAM a, LPARAM b, LPARAM)
{
    return Order(ItemOf<CSortItemFloat>(a)->m_value, ItemOf<CSortItemFloat>(b)->m_value);
}

int CSortColumn::CompareDesFloat(LPARAM a, LPARAM b, LPARAM)
{
    return CompareAscFloat(b, a, 0);
}

int CSortColumn::CompareAscDate(LPARAM a, LPARAM b, LPARAM)
{
    static const CGRDate dates;
    return dates.Compare(ItemOf<CSortItemDate>(a)->m_date, ItemOf<CSortItemDate>(b)->m_date);
}

int CSortColumn::CompareDesDate(LPARAM a, LPARAM b, LPARAM)
{
    return CompareAscDate(b, a, 0);
}

int CSearchColumn::Search(const BOOL& forward, CString text, const int&, const BOOL& ignoreCase) const
{
    if (text.IsEmpty() || !m_bSearch || !m_pList)
        return -1;
    const int rows = m_pList->GetItemCount();
    const int length = text.GetLength();
    for (int step = 0; step < rows; ++step) {
        const int row = forward ? step : rows - 1 - step;
        const CString cell = m_pList->GetItemText(row, m_nColumn).Left(length);
        if ((ignoreCase ? cell.CompareNoCase(text) : cell.Compare(text)) == 0)
            return row;
    }
    return -1;
}

CSortedStringArray::CSortedStringArray()
{
    SetCompareFunction(&CSortedStringArray::CompareStringA);
}

CSortedStringArray::~CSortedStringArray()
{
    this->SetSize(0);
}

int CSortedStringArray::CompareStringA(const CString& a, const CString& b)
{
    const int r = a.CompareNoCase(b);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

CSortedLongArray::CSortedLongArray()
{
    SetCompareFunction(&CSortedLongArray::CompareLong);
}

CSortedLongArray::~CSortedLongArray()
{
    this->SetSize(0);
}

int CSortedLongArray::CompareLong(const long& a, const long& b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}
