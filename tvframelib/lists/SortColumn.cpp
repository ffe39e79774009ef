// Column sorting and searching (see SortColumn.h).
#include "tvframelib/lists/SortColumn.h"

#include "tvframelib/core/GRDate.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/lists/GLListCtrl.h"

#include <cstdlib>

namespace {

template <class Item>
const Item* ItemOf(LPARAM p)
{
    return reinterpret_cast<const Item*>(p);
}

// Gives a row its own item data back and deletes its sort item.
template <class Item>
void Restore(CListCtrl* list, int row, LPARAM item)
{
    auto* p = reinterpret_cast<Item*>(item);
    list->SetItemData(row, p->m_data);
    delete p;
}

template <class T>
int Order(const T& a, const T& b)
{
    return a == b ? 0 : (a > b ? 1 : -1);
}

// The case-insensitive collation of CString::CollateNoCase, for sort keys.
const QCollator& NoCaseCollator()
{
    thread_local const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Greek, QLocale::Greece));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

} // namespace

CSortItemText::CSortItemText(DWORD_PTR& data, const CString& text)
    : m_text(text), m_data(data), m_key(NoCaseCollator().sortKey(text.qt()))
{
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
    for (int i = 0; i < rows; ++i) {
        DWORD_PTR data = m_pList->GetItemData(i);
        const CString text = m_pList->GetItemText(i, m_nColumn);
        LPARAM item = 0;
        switch (m_nType) {
        case Int: item = reinterpret_cast<LPARAM>(new CSortItemInt(data, text)); break;
        case Float: item = reinterpret_cast<LPARAM>(new CSortItemFloat(data, text, m_strPicture)); break;
        case Date: item = reinterpret_cast<LPARAM>(new CSortItemDate(data, text)); break;
        default: item = reinterpret_cast<LPARAM>(new CSortItemText(data, text)); break;
        }
        m_pList->SetItemData(i, static_cast<DWORD_PTR>(item));
    }
}

CSortColumn::~CSortColumn()
{
    if (!m_pList)
        return;
    const int rows = m_pList->GetItemCount();
    for (int i = 0; i < rows; ++i) {
        const LPARAM item = static_cast<LPARAM>(m_pList->GetItemData(i));
        switch (m_nType) {
        case Int: Restore<CSortItemInt>(m_pList, i, item); break;
        case Float: Restore<CSortItemFloat>(m_pList, i, item); break;
        case Date: Restore<CSortItemDate>(m_pList, i, item); break;
        default: Restore<CSortItemText>(m_pList, i, item); break;
        }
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
    default: compare = ascending ? CompareAscText : CompareDesText; break;
    }
    m_pList->SortItems(compare, 0);
}

int CSortColumn::CompareAscText(LPARAM a, LPARAM b, LPARAM)
{
    const CSortItemText* first = ItemOf<CSortItemText>(a);
    const CSortItemText* second = ItemOf<CSortItemText>(b);
    if (first->m_key && second->m_key) {
        const int order = first->m_key->compare(*second->m_key);
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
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
