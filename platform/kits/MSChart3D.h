// The 3D picture of the chart control (CMSChart): 3D bars, lines, areas, steps and their
// combination, drawn with QPainter in an oblique projection. The picture is first laid out as
// a list of filled polygons, lines and texts (ChartScene), then painted; tests and hit-testing
// read the same list.
//
//  1. Axes: categories run left to right (X), values bottom to top (Y), rows go back into the
//     picture (Z). A point (x, value, z) lands at front.left + x * cell + z * rowStep.x and
//     front.bottom - (value - low) * scale + z * rowStep.y, with rowStep up and to the right.
//  2. Each series has a row of its own, in series order: series 0 in front, the last at the
//     back. Stacked bars and stacked areas share row 0; in a stacked combination the bars share
//     row 0 and the line has row 1.
//  3. Faces come in painting order: rows from the back to the front, within a row categories
//     from left to right and stacked pieces from the bottom up, so a later face covers an
//     earlier one wherever the two overlap on the screen.
//  4. A bar is a box: its front in the series colour, its top lighter, its right side darker.
//     A line is a ribbon (a lighter upper surface with a thin front edge), a step line a ribbon
//     of treads and risers, an area a slab with a lighter top and a darker right end.
//  5. Values are clamped to the value axis; cells that are no finite number draw as 0.
#pragma once

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPolygonF>

#include <utility>
#include <vector>

class CMSChart;
class QPainter;

namespace tv::mschart {

// How a chart type draws its series; 3D and 2D types of one family share a drawing.
enum class Drawing { Bars, Lines, Areas, Steps, Combination, Pies };

// The drawing of a chart type number; a number the control does not know draws as bars.
Drawing DrawingOf(long chartType);
// TRUE for the five 3D chart types.
bool IsDepthType(long chartType);
// The colour of a series (from 0) in every picture; the colours repeat after twelve.
QColor SeriesColor(int series);

// One filled polygon: a wall or the floor (series -1) or a piece of a series' value.
struct SceneFace {
    enum Part { Wall, Front, Top, Side };
    QPolygonF outline;
    QColor fill;
    Part part = Wall;
    int series = -1;
    int category = -1;
};

// One text of the picture. `box` is the area it covers on the screen; a vertical text reads
// from the bottom up inside it.
struct SceneText {
    enum Role { Title, XTitle, YTitle, Y2Title, ZTitle, ValueLabel, CategoryLabel, SeriesLabel, LegendEntry };
    Role role = Title;
    QString text;
    QRectF box;
    QFont font;
    int alignment = 0;
    bool vertical = false;
};

struct ChartScene {
    QRectF bounds;
    QRectF front;       // the front face of the plot box, at depth 0
    QPointF rowStep;    // the screen offset of one row of depth
    double cell = 0;    // the width of one category
    double low = 0;     // the value range of the value axis
    double high = 1;
    int rows = 0;
    int categories = 0;
    std::vector<SceneFace> walls;   // floor, back wall and left wall
    std::vector<QLineF> grid;
    std::vector<SceneFace> faces;   // the series, in painting order (invariant 3)
    std::vector<SceneFace> legendKeys;
    QRectF legendBox;               // empty without a legend
    std::vector<SceneText> texts;

    // The screen point of category position x (category c spans c..c+1), a value and a depth
    // (row r spans r..r+1).
    QPointF Project(double x, double value, double depth) const;
    // The series and category of the frontmost face at `point`; {-1, -1} on walls or outside.
    std::pair<int, int> HitTest(const QPointF& point) const;
    // The first text of a role; nullptr when the picture has none.
    const SceneText* FindText(SceneText::Role role) const;
};

// Lays out the chart's current state as a 3D picture inside `bounds`, its texts in `font`.
// An empty table gives the walls and axes alone.
ChartScene BuildChartScene(const CMSChart& chart, const QRectF& bounds, const QFont& font);
// Paints a laid-out picture on a white background.
void PaintChartScene(QPainter& painter, const ChartScene& scene);

} // namespace tv::mschart
