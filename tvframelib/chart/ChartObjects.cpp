// The chart's object model (see ChartObjects.h).
#include "tvframelib/chart/ChartObjects.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

// ---- tzObject ------------------------------------------------------------------------------

int tzObject::compare(const tzObject*) const
{
    return 0;
}

tzObject* tzObject::clone() const
{
    // A derived class that does not override this is cloned as a bare tzObject, without its own
    // data.
    return new tzObject;
}

long tzObject::key() const
{
    return -1;
}

void tzObject::dump() const
{
    std::fputs("Dump Object\n", stdout);
}

// ---- List ----------------------------------------------------------------------------------

List::~List()
{
    clear();
}

void List::add(tzObject* object)
{
    // The initialisers follow the order of Node: object, next, prev. The old last node becomes
    // prev, and is null in an empty list.
    auto* node = new Node{object, nullptr, m_last};
    if (m_last)
        m_last->next = node;
    else
        m_first = node;
    m_last = node;
    ++m_count;
}

void List::add(int n, tzObject* object)
{
    if (n >= m_count) {
        add(object);
        return;
    }
    n = std::max(n, 0);
    Node* before = nodeAt(n);
    auto* node = new Node{object, before, before->prev};
    if (before->prev)
        before->prev->next = node;
    else
        m_first = node;
    before->prev = node;
    ++m_count;
    // Keeps index and node in step: with the cursor at 3, inserting at 1 moves it to 4, while
    // inserting at 4 leaves it alone. An unset cursor (-1) is never moved, because n is at least 0
    // here.
    if (m_cursorIndex >= n)
        ++m_cursorIndex;
}

void List::add(const List* other)
{
    // Appending a list to itself would never end, since each added clone gives the loop another
    // node to visit.
    if (!other || other == this)
        return;
    for (Node* node = other->m_first; node; node = node->next)
        add(node->object ? node->object->clone() : nullptr);
}

List::Node* List::nodeAt(int n) const
{
    if (n < 0 || n >= m_count)
        return nullptr;
    Node* node = m_first;
    for (int i = 0; i < n; ++i)
        node = node->next;
    return node;
}

tzObject* List::get(int n)
{
    if (n < 0 || n >= m_count)
        return nullptr;
    Node* node = nullptr;
    // Makes reading in order cheap: after get(4), get(5) takes one step from the cursor instead of
    // walking from the head. Any other position is searched from the first node.
    if (m_cursor && n == m_cursorIndex)
        node = m_cursor;
    else if (m_cursor && n == m_cursorIndex + 1)
        node = m_cursor->next;
    else
        node = nodeAt(n);
    m_cursor = node;
    m_cursorIndex = n;
    return node->object;
}

BOOL List::set(int n, tzObject* object)
{
    if (n < 0) {
        // The list takes ownership even when it refuses the position, so the caller must not use
        // or delete the object afterwards.
        delete object;
        return FALSE;
    }
    while (m_count <= n)
        add(static_cast<tzObject*>(nullptr));
    Node* node = nodeAt(n);
    delete node->object;
    node->object = object;
    return TRUE;
}

// Expects a node of this list, never null. The neighbours are joined before the node is deleted,
// and the cursor is dropped because it may name this node or one whose index has just shifted.
void List::unlink(Node* node)
{
    if (node->prev)
        node->prev->next = node->next;
    else
        m_first = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        m_last = node->prev;
    delete node->object;
    delete node;
    --m_count;
    resetCursor();
}

void List::resetCursor()
{
    m_cursor = nullptr;
    m_cursorIndex = -1;
}

BOOL List::remove(Node* node)
{
    // Looks the node up by address first, so a node of another list is neither unlinked nor
    // deleted.
    for (Node* n = m_first; n; n = n->next) {
        if (n == node) {
            unlink(n);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL List::remove(int n)
{
    Node* node = nodeAt(n);
    if (!node)
        return FALSE;
    unlink(node);
    return TRUE;
}

BOOL List::remove(const tzObject* object)
{
    const int n = indexOf(object);
    return n < 0 ? FALSE : remove(n);
}

int List::indexOf(const tzObject* object) const
{
    int i = 0;
    for (Node* node = m_first; node; node = node->next, ++i) {
        // A null argument matches the first null entry, while a non-null argument passes over null
        // entries. The stored object's compare decides, not that of the argument.
        const bool equal = node->object ? (object && node->object->compare(object) == 0) : !object;
        if (equal)
            return i;
    }
    return -1;
}

void List::clear()
{
    Node* node = m_first;
    while (node) {
        // The link must be read before the node holding it is deleted.
        Node* next = node->next;
        delete node->object;
        delete node;
        node = next;
    }
    m_first = m_last = nullptr;
    m_count = 0;
    resetCursor();
}

List* List::clone() const
{
    auto* copy = new List;
    copy->add(this);
    return copy;
}

void List::dump() const
{
    for (Node* node = m_first; node; node = node->next)
        if (node->object)
            node->object->dump();
}

// ---- CDataSeries -----------------------------------------------------------------------------

namespace {

// Colours can repeat: entries 2 and 9 are the same blue, so different indexes do not guarantee
// different colours.
constexpr std::array<COLORREF, kChartPaletteSize> kPalette = {
    RGB(255, 0, 0),     RGB(0, 255, 0),     RGB(0, 0, 255),     RGB(255, 255, 0),   RGB(255, 153, 51),
    RGB(255, 51, 153),  RGB(153, 0, 204),   RGB(0, 255, 255),   RGB(0, 0, 0),       RGB(0, 0, 255),
    RGB(199, 177, 255), RGB(255, 226, 177), RGB(142, 255, 255), RGB(0, 192, 0),     RGB(80, 50, 0),
    RGB(0, 192, 192),   RGB(0, 0, 192),     RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 198, 107),
    RGB(0, 0, 128),     RGB(128, 0, 0),     RGB(255, 143, 107)};

constexpr std::array<int, 5> kMarkers = {CHART_MARKER_NONE, CHART_MARKER_TRIANGLE, CHART_MARKER_SQUARE,
                                         CHART_MARKER_CIRCLE, CHART_MARKER_DIAMOND};

} // namespace

COLORREF ChartPaletteColor(int index)
{
    // The second modulo brings negative indexes into range: -1 gives -1 + 23 = 22, the last
    // colour, and 25 gives 2.
    return kPalette[static_cast<size_t>(((index % kChartPaletteSize) + kChartPaletteSize) % kChartPaletteSize)];
}

CDataSeries::CDataSeries()
    : m_points(new List), m_color(kPalette[static_cast<size_t>(std::rand() % kChartPaletteSize)]),
      m_marker(kMarkers[static_cast<size_t>(std::rand() % 5)])
{
}

CDataSeries::~CDataSeries()
{
    delete m_points;
}

CDataSeries::CDataSeries(const CDataSeries& other) : tzObject(other), m_points(new List)
{
    CopyFrom(other);
}

CDataSeries& CDataSeries::operator=(const CDataSeries& other)
{
    // Without this test, assigning a series to itself would clear the very points about to be
    // copied.
    if (this != &other) {
        m_points->clear();
        CopyFrom(other);
    }
    return *this;
}

// Appends to m_points without clearing it, so callers must supply an empty list: the copy
// constructor makes a new one and the assignment clears the old.
void CDataSeries::CopyFrom(const CDataSeries& other)
{
    m_id = other.m_id;
    m_label = other.m_label;
    for (List::Node* node = other.m_points->first(); node; node = node->next) {
        const auto* point = static_cast<const CDataSet*>(node->object);
        // Points are rebuilt by hand because CDataSet does not override clone, so List::clone
        // would yield plain objects without X and Y.
        m_points->add(new CDataSet(point->GetXData(), point->GetYData()));
    }
    // The ranges are copied, not recomputed from the points, since SetData may have left them
    // wider than the current values.
    m_xMin = other.m_xMin;
    m_xMax = other.m_xMax;
    m_yMin = other.m_yMin;
    m_yMax = other.m_yMax;
    m_color = other.m_color;
    m_marker = other.m_marker;
    m_markerRatio = other.m_markerRatio;
    m_size = other.m_size;
    m_legendFontSize = other.m_legendFontSize;
}

BOOL CDataSeries::SetID(int id)
{
    m_id = id;
    return TRUE;
}

int CDataSeries::GetID() const
{
    return m_id;
}

BOOL CDataSeries::SetColor(COLORREF color)
{
    m_color = color;
    return TRUE;
}

COLORREF CDataSeries::GetColor() const
{
    return m_color;
}

BOOL CDataSeries::SetSize(int size)
{
    // Amounts to a clamp to 1..10: 0 gives 1, 9 stays 9 and 25 gives 10.
    m_size = size > 9 ? 10 : size < 2 ? 1 : size;
    return TRUE;
}

int CDataSeries::GetSize() const
{
    return m_size;
}

BOOL CDataSeries::SetMarker(int marker)
{
    m_marker = marker;
    return TRUE;
}

int CDataSeries::GetMarker() const
{
    return m_marker;
}

BOOL CDataSeries::SetMarkerRatio(int ratio)
{
    m_markerRatio = ratio;
    return TRUE;
}

int CDataSeries::GetMarkerRatio() const
{
    return m_markerRatio;
}

BOOL CDataSeries::SetLegendFontSize(int size)
{
    m_legendFontSize = size;
    return TRUE;
}

int CDataSeries::GetLegendFontSize() const
{
    return m_legendFontSize;
}

BOOL CDataSeries::GetXMinMax(int& min, int& max) const
{
    // The zeros a new series holds as its range are no real data, so they are not reported.
    if (m_points->size() == 0)
        return FALSE;
    min = m_xMin;
    max = m_xMax;
    return TRUE;
}

BOOL CDataSeries::GetYMinMax(double& min, double& max) const
{
    if (m_points->size() == 0)
        return FALSE;
    min = m_yMin;
    max = m_yMax;
    return TRUE;
}

int CDataSeries::GetDatasetSize() const
{
    return m_points->size();
}

BOOL CDataSeries::Add(int x, double y)
{
    // Must be read before the point is appended. The first point replaces the initial zeros;
    // otherwise a lone point at x = 5 would give the range 0..5 instead of 5..5.
    const bool first = m_points->size() == 0;
    m_points->add(new CDataSet(x, y));
    if (first) {
        m_xMin = m_xMax = x;
        m_yMin = m_yMax = y;
        return TRUE;
    }
    m_xMin = std::min(m_xMin, x);
    m_xMax = std::max(m_xMax, x);
    m_yMin = std::min(m_yMin, y);
    m_yMax = std::max(m_yMax, y);
    return TRUE;
}

// Searches in order of insertion. Add accepts a repeated X, and such later points can be reached
// only by index, through Get.
CDataSet* CDataSeries::FindX(int x) const
{
    for (List::Node* node = m_points->first(); node; node = node->next) {
        auto* point = static_cast<CDataSet*>(node->object);
        if (point->GetXData() == x)
            return point;
    }
    return nullptr;
}

BOOL CDataSeries::SetData(int x, double y)
{
    CDataSet* point = FindX(x);
    if (!point)
        return FALSE;
    point->SetYValue(y);
    // The replaced value still counts: with Y values 3 and 9, changing the 9 to 4 leaves the
    // maximum at 9.
    m_yMin = std::min(m_yMin, y);
    m_yMax = std::max(m_yMax, y);
    return TRUE;
}

BOOL CDataSeries::GetData(int x, double& y) const
{
    const CDataSet* point = FindX(x);
    if (!point)
        return FALSE;
    y = point->GetYData();
    return TRUE;
}

const CDataSet* CDataSeries::PointAt(int index) const
{
    if (index < 0 || index >= m_points->size())
        return nullptr;
    // Moves the list's cursor although this method is const, which compiles because m_points is a
    // pointer. A loop over rising indexes therefore takes one step per point.
    return static_cast<const CDataSet*>(m_points->get(index));
}

BOOL CDataSeries::Get(int index, int& x, double& y) const
{
    const CDataSet* point = PointAt(index);
    if (!point)
        return FALSE;
    x = point->GetXData();
    y = point->GetYData();
    return TRUE;
}
