// The chart's own object model: the root class tzObject, the owning doubly linked list List,
// one point CDataSet and one series CDataSeries.
//
// Invariants:
//  1. A List owns the objects it holds: removing a node, clearing or destroying the list
//     deletes them. An entry may be null (set() pads with null entries); null entries are
//     skipped by compare-based searches and by dump.
//  2. The cursor (node and index) is either unset (index -1) or names the node at that index;
//     every operation that unlinks nodes resets it, insertion keeps it on its node.
//  3. Objects compare equal through tzObject::compare, which answers 0 ("equal") for any
//     object unless a class overrides it; the chart's classes do not.
//  4. A series' X and Y ranges only widen: the first point sets them, later points and
//     SetData extend them, nothing narrows them.
#pragma once

#include "platform/mfc/String.h"
#include "platform/win32/WinTypes.h"

class tzObject {
public:
    tzObject() = default;
    virtual ~tzObject() = default;
    // 0 for any object.
    virtual int compare(const tzObject* other) const;
    // A new plain tzObject (the caller owns it).
    virtual tzObject* clone() const;
    // -1.
    virtual long key() const;
    // Prints "Dump Object\n" to the standard output.
    virtual void dump() const;
};

class List {
public:
    struct Node {
        tzObject* object = nullptr;
        Node* next = nullptr;
        Node* prev = nullptr;
    };

    List() = default;
    ~List();
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    // Appends (the list owns the object from then on; null is stored as a null entry).
    void add(tzObject* object);
    // Inserts before position n, or appends when n is at or past the end; a negative n inserts
    // at the front. A cursor at or after n moves up by one.
    void add(int n, tzObject* object);
    // Appends a clone of each object of `other` (null entries stay null).
    void add(const List* other);
    // The object at n, null outside 0..size()-1; the cursor then names that node.
    tzObject* get(int n);
    // Pads with null entries until position n exists, deletes the object at n and stores
    // `object` there. FALSE (and `object` deleted) for a negative n.
    BOOL set(int n, tzObject* object);
    // Unlink the node and delete its object; the cursor is reset. FALSE when nothing matched.
    BOOL remove(Node* node);
    BOOL remove(int n);
    // The first node whose object compares equal to `object` (by its compare returning 0).
    BOOL remove(const tzObject* object);
    // The position of the first object that compares equal, else -1.
    int indexOf(const tzObject* object) const;
    void clear();
    // A new list of clones (the caller owns it).
    List* clone() const;
    void dump() const;
    int size() const { return m_count; }

    Node* first() const { return m_first; }
    Node* last() const { return m_last; }
    int cursorIndex() const { return m_cursorIndex; }

private:
    Node* nodeAt(int n) const;
    void unlink(Node* node);
    void resetCursor();

    Node* m_first = nullptr;
    Node* m_last = nullptr;
    Node* m_cursor = nullptr;
    int m_cursorIndex = -1;
    int m_count = 0;
};

// One point: X (integer) and Y (double), both 0 when new.
class CDataSet : public tzObject {
public:
    CDataSet() = default;
    CDataSet(int x, double y) : m_x(x), m_y(y) {}
    void SetXPosition(int x) { m_x = x; }
    int GetXData() const { return m_x; }
    void SetYValue(double y) { m_y = y; }
    double GetYData() const { return m_y; }

private:
    int m_x = 0;
    double m_y = 0.0;
};

// Marker kinds of a series.
enum : int { CHART_MARKER_NONE = 0, CHART_MARKER_TRIANGLE = 1, CHART_MARKER_SQUARE = 2, CHART_MARKER_CIRCLE = 4,
             CHART_MARKER_DIAMOND = 8 };

// The 23 colours of new series and of pie slices, in order.
constexpr int kChartPaletteSize = 23;
COLORREF ChartPaletteColor(int index);

// One series: an id, a label and its points with their ranges, drawn with its own colour,
// pen size and marker. A new series takes a random palette colour and a random marker.
class CDataSeries : public tzObject {
public:
    CDataSeries();
    ~CDataSeries() override;
    // A copy holds copies of the points (never the same list).
    CDataSeries(const CDataSeries& other);
    CDataSeries& operator=(const CDataSeries& other);

    virtual BOOL SetID(int id);
    virtual int GetID() const;
    virtual BOOL SetColor(COLORREF color);
    virtual COLORREF GetColor() const;
    // Keeps 2 to 9; above 9 gives 10, below 2 gives 1.
    virtual BOOL SetSize(int size);
    virtual int GetSize() const;
    virtual BOOL SetMarker(int marker);
    virtual int GetMarker() const;
    virtual BOOL SetMarkerRatio(int ratio);
    virtual int GetMarkerRatio() const;
    virtual BOOL SetLegendFontSize(int size);
    virtual int GetLegendFontSize() const;
    // FALSE for a series without points, the outputs then unchanged.
    virtual BOOL GetXMinMax(int& min, int& max) const;
    virtual BOOL GetYMinMax(double& min, double& max) const;
    virtual int GetDatasetSize() const;
    // The Y of the first point with that X; FALSE when none has it.
    virtual BOOL GetData(int x, double& y) const;

    void SetLabel(const CString& label) { m_label = label; }
    CString GetLabel() const { return m_label; }
    // Appends a point and widens the ranges.
    BOOL Add(int x, double y);
    // Sets the Y of the first point with that X and widens the Y range; FALSE when none has it.
    BOOL SetData(int x, double y);
    // The point at `index`; FALSE outside the range.
    BOOL Get(int index, int& x, double& y) const;

private:
    const CDataSet* PointAt(int index) const;
    CDataSet* FindX(int x) const;
    void CopyFrom(const CDataSeries& other);

    int m_id = -1;
    CString m_label;
    List* m_points;
    int m_xMin = 0;
    int m_xMax = 0;
    double m_yMin = 0.0;
    double m_yMax = 0.0;
    COLORREF m_color = 0;
    int m_marker = CHART_MARKER_NONE;
    int m_markerRatio = 2;
    int m_size = 2;
    int m_legendFontSize = 12;
};
