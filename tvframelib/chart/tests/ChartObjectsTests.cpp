// The chart's object model: the owning list with its cursor, padding and compare-based
// searches, and the series with its ranges, look-ups and pen-size rule.
#include "tvframelib/chart/ChartObjects.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks who owns and deletes the chart's objects, and how the list and the series look them up.
// The list tests fill a List with CountedPoint objects, whose constructor and destructor move this
// counter up and down; the ChartList fixture sets it to 0 before each test and expects 0 after it.
// Xs turns a list into plain numbers for comparison. The series, palette and root object tests use
// no counter and check values directly.
int g_alive = 0;

// A point that counts its instances and compares by X, so ownership and searches show.
class CountedPoint : public CDataSet {
public:
    explicit CountedPoint(int x) : CDataSet(x, 0) { ++g_alive; }
    ~CountedPoint() override { --g_alive; }
    // Gives 0 for the same X and 1 for everything else, including a null or an object of another
    // type. It tells equal from different and gives no order.
    int compare(const tzObject* other) const override
    {
        const auto* point = dynamic_cast<const CDataSet*>(other);
        return point && point->GetXData() == GetXData() ? 0 : 1;
    }
    // Goes through the counting constructor, so a clone the list makes is counted like the
    // original.
    tzObject* clone() const override { return new CountedPoint(GetXData()); }
};

// A null entry shows as -999. The walk uses get, which moves the list's cursor, so check the
// cursor before calling this.
std::vector<int> Xs(List& list)
{
    std::vector<int> xs;
    for (int i = 0; i < list.size(); ++i) {
        auto* point = dynamic_cast<CDataSet*>(list.get(i));
        xs.push_back(point ? point->GetXData() : -999);
    }
    return xs;
}

class ChartList : public ::testing::Test {
protected:
    void SetUp() override { g_alive = 0; }
    // The lists are locals of the test body and are gone by now. A count above 0 means a leak, one
    // below 0 a second delete.
    void TearDown() override { EXPECT_EQ(0, g_alive) << "objects leaked or deleted twice"; }
};

} // namespace

TEST_F(ChartList, InsertsAppendsAndKeepsTheCursorOnItsNode)
{
    List list;
    for (int x : {10, 20, 30})
        list.add(new CountedPoint(x));
    ASSERT_NE(nullptr, list.get(2));
    // get leaves the cursor on the entry it returned, here 30 at position 2. The insert below
    // shifts that entry to 3, and the cursor must follow the entry, not the number.
    EXPECT_EQ(2, list.cursorIndex());
    list.add(1, new CountedPoint(15));   // before position 1: the cursor moves up
    EXPECT_EQ(3, list.cursorIndex());
    EXPECT_EQ(30, static_cast<CDataSet*>(list.get(3))->GetXData());
    list.add(99, new CountedPoint(40));  // past the end: appended
    list.add(-3, new CountedPoint(5));   // before the front
    EXPECT_EQ((std::vector<int>{5, 10, 15, 20, 30, 40}), Xs(list));
    EXPECT_EQ(nullptr, list.get(-1));
    EXPECT_EQ(nullptr, list.get(6));
    EXPECT_EQ(6, g_alive);
}

TEST_F(ChartList, SetPadsWithNullEntriesAndReplacesOwnedObjects)
{
    List list;
    // Setting position 2 of an empty list makes three entries, with nulls at 0 and 1.
    EXPECT_TRUE(list.set(2, new CountedPoint(7)));
    ASSERT_EQ(3, list.size());
    EXPECT_EQ(nullptr, list.get(0));
    EXPECT_EQ(nullptr, list.get(1));
    EXPECT_EQ(7, static_cast<CDataSet*>(list.get(2))->GetXData());
    EXPECT_TRUE(list.set(2, new CountedPoint(8)));   // the old object is deleted
    EXPECT_EQ(1, g_alive);
    EXPECT_FALSE(list.set(-1, new CountedPoint(9)));  // refused and not leaked
    EXPECT_EQ(1, g_alive);
}

TEST_F(ChartList, RemovesByPositionNodeAndObjectAndResetsTheCursor)
{
    List list;
    for (int x : {1, 2, 3, 4})
        list.add(new CountedPoint(x));
    list.get(1);
    EXPECT_TRUE(list.remove(1));
    EXPECT_EQ(-1, list.cursorIndex());
    EXPECT_FALSE(list.remove(7));
    // The probe is compared, not stored. Removing by it deletes the list's own object with X 4,
    // while the probe lives on and is still counted at the end.
    const CountedPoint probe(4);
    EXPECT_EQ(2, list.indexOf(&probe));
    EXPECT_TRUE(list.remove(&probe));
    EXPECT_TRUE(list.remove(list.first()));
    EXPECT_EQ((std::vector<int>{3}), Xs(list));
    List other;
    // The first node of an empty list removes nothing and leaves the 3 in place.
    EXPECT_FALSE(list.remove(other.first()));
    EXPECT_EQ(2, g_alive);   // the one left and the probe
}

// CDataSet keeps the root's compare, which gives 0 for every pair. A search for (9, 9) therefore
// finds position 0, and removing it takes out (1, 1) and leaves (2, 2).
TEST_F(ChartList, PlainObjectsAllCompareEqual)
{
    List list;
    list.add(new CDataSet(1, 1));
    list.add(new CDataSet(2, 2));
    const CDataSet other(9, 9);
    EXPECT_EQ(0, list.indexOf(&other));
    EXPECT_TRUE(list.remove(&other));
    EXPECT_EQ(2, static_cast<CDataSet*>(list.get(0))->GetXData());
    EXPECT_EQ(-1, tzObject().key());
}

TEST_F(ChartList, ClonesAreIndependentCopies)
{
    List list;
    list.add(new CountedPoint(1));
    // The cast picks the overload for objects, as add also takes a list, which is used below.
    list.add(static_cast<tzObject*>(nullptr));
    list.add(new CountedPoint(3));
    List* copy = list.clone();
    list.clear();
    EXPECT_EQ(0, list.size());
    EXPECT_EQ((std::vector<int>{1, -999, 3}), Xs(*copy));
    // Adds the entries of the copy, not the copy as one entry: the size is 3, not 1. The test
    // still deletes the copy, and the list's own two points remain.
    list.add(copy);
    EXPECT_EQ(3, list.size());
    delete copy;
    EXPECT_EQ(2, g_alive);
}

TEST(ChartSeries, RangesWidenFromTheFirstPointAndNeverNarrow)
{
    CDataSeries series;
    // Odd starting values show that a failed call leaves its outputs alone.
    int xMin = 77;
    int xMax = 77;
    double yMin = 7.7;
    double yMax = 7.7;
    EXPECT_FALSE(series.GetXMinMax(xMin, xMax));
    EXPECT_FALSE(series.GetYMinMax(yMin, yMax));
    EXPECT_EQ(77, xMin);
    EXPECT_DOUBLE_EQ(7.7, yMax);

    series.Add(5, 3.5);
    series.Add(-2, 8.0);
    series.Add(9, -1.0);
    ASSERT_TRUE(series.GetXMinMax(xMin, xMax));
    ASSERT_TRUE(series.GetYMinMax(yMin, yMax));
    EXPECT_EQ(-2, xMin);
    EXPECT_EQ(9, xMax);
    EXPECT_DOUBLE_EQ(-1.0, yMin);
    EXPECT_DOUBLE_EQ(8.0, yMax);

    EXPECT_TRUE(series.SetData(5, 20.0));
    EXPECT_TRUE(series.SetData(5, 0.0));   // the range keeps 20
    EXPECT_FALSE(series.SetData(6, 1.0));
    series.GetYMinMax(yMin, yMax);
    EXPECT_DOUBLE_EQ(20.0, yMax);

    double y = 0;
    EXPECT_TRUE(series.GetData(5, y));
    EXPECT_DOUBLE_EQ(0.0, y);
    EXPECT_FALSE(series.GetData(6, y));
    int x = 0;
    EXPECT_TRUE(series.Get(2, x, y));
    EXPECT_EQ(9, x);
    EXPECT_FALSE(series.Get(3, x, y));
    EXPECT_FALSE(series.Get(-1, x, y));
}

TEST(ChartSeries, DefaultsAndPenSizeRule)
{
    CDataSeries series;
    EXPECT_EQ(-1, series.GetID());
    EXPECT_EQ(2, series.GetSize());
    EXPECT_EQ(2, series.GetMarkerRatio());
    EXPECT_EQ(12, series.GetLegendFontSize());
    EXPECT_TRUE(series.GetLabel().IsEmpty());
    const std::vector<int> markers = {CHART_MARKER_NONE, CHART_MARKER_TRIANGLE, CHART_MARKER_SQUARE,
                                      CHART_MARKER_CIRCLE, CHART_MARKER_DIAMOND};
    // The test accepts any of the five markers and, below, any palette colour as the default.
    EXPECT_NE(markers.end(), std::find(markers.begin(), markers.end(), series.GetMarker()));
    bool inPalette = false;
    for (int i = 0; i < kChartPaletteSize; ++i)
        inPalette = inPalette || ChartPaletteColor(i) == series.GetColor();
    EXPECT_TRUE(inPalette);

    // Sizes are pulled into 1 to 10, not refused: 15 becomes 10 and -7 becomes 1.
    const struct {
        int given;
        int kept;
    } cases[] = {{15, 10}, {10, 10}, {9, 9}, {5, 5}, {2, 2}, {1, 1}, {0, 1}, {-7, 1}};
    for (const auto& c : cases) {
        series.SetSize(c.given);
        EXPECT_EQ(c.kept, series.GetSize()) << "pen size " << c.given;
    }
}

TEST(ChartSeries, CopiesOwnTheirPoints)
{
    auto original = std::make_unique<CDataSeries>();
    original->SetID(4);
    original->SetLabel(CString(u"Πωλήσεις"));
    original->Add(1, 2.0);
    CDataSeries copy(*original);
    CDataSeries assigned;
    // This point must vanish in the assignment; the size of 1 below shows that points are
    // replaced, not appended.
    assigned.Add(50, 50);
    assigned = *original;
    original->SetData(1, 99.0);
    original.reset();
    for (const CDataSeries* s : {&copy, &assigned}) {
        double y = 0;
        ASSERT_TRUE(s->GetData(1, y));
        EXPECT_DOUBLE_EQ(2.0, y);
        EXPECT_EQ(1, s->GetDatasetSize());
        EXPECT_EQ(4, s->GetID());
        EXPECT_EQ(QStringLiteral("Πωλήσεις"), s->GetLabel().qt());
    }
}

TEST(ChartPalette, HoldsTheTwentyThreeColoursInOrder)
{
    EXPECT_EQ(RGB(255, 0, 0), ChartPaletteColor(0));
    EXPECT_EQ(RGB(0, 0, 0), ChartPaletteColor(8));
    EXPECT_EQ(RGB(255, 143, 107), ChartPaletteColor(22));
    // The index wraps after 23 colours, so 23 gives the first one again.
    EXPECT_EQ(ChartPaletteColor(0), ChartPaletteColor(23));
}

TEST(ChartObject, RootBehaviourAndDumps)
{
    const CDataSet point(3, 4.5);
    std::unique_ptr<tzObject> copy(point.clone());   // the root's clone: a plain object
    EXPECT_EQ(nullptr, dynamic_cast<CDataSet*>(copy.get()));
    EXPECT_EQ(0, point.compare(copy.get()));
    EXPECT_EQ(-1, point.key());

    List list;
    // Position 0 becomes a null, which dump passes over: three entries print two lines.
    list.set(1, new CDataSet);   // a null entry first
    list.add(new CDataSeries);
    testing::internal::CaptureStdout();
    list.dump();
    EXPECT_EQ("Dump Object\nDump Object\n", testing::internal::GetCapturedStdout());
}
