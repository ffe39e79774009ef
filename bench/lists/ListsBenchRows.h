// The rows of the report-list bench: the texts of each cell and the fill of the stored rows that
// the sort half times. Shared with a test that runs the fill at a small size under every preset,
// so that the bench cannot break unseen. Row numbers and the arithmetic on them are 64-bit: the
// codes multiply the row by 7919, which overflows an int from row 271,182.
#pragma once

#include "tvframelib/lists/GLListCtrl.h"

#include <QtCore/QString>
#include <utility>
#include <vector>

namespace tv::bench {

constexpr qint64 kListRows = 1000000;

// The item code of a row out of `rows`: (row * 7919) mod rows, a permutation of [0, rows) when
// rows is prime to 7919, so that the codes come in no order and never repeat.
inline qint64 ListCode(qint64 row, qint64 rows)
{
    return row * 7919 % rows;
}

// Column 0: an item code, 1: a Greek name, 2: an amount with a decimal comma, 3: a group.
inline QString ListCell(qint64 row, int column, qint64 rows = kListRows)
{
    switch (column) {
    case 0: return QString::number(2800000 + ListCode(row, rows));
    case 1: return QStringLiteral("ΕΙΔΟΣ %1").arg(row);
    case 2: return QString::number(row * 37 % 1000) + QStringLiteral(",50");
    default: return QString::number(row % 50);
    }
}

// The list's stored rows: code and name of rows [0, rows), room made for them first.
inline void FillList(CGLListCtrl& list, qint64 rows)
{
    list.SetItemCount(static_cast<int>(rows));   // room for every row, as the plain side reserves
    for (qint64 r = 0; r < rows; ++r)
        list.AddRow(CString(ListCell(r, 0, rows)), CString(ListCell(r, 1, rows)));
}

// The same texts for the plain view's model.
inline void FillPlain(std::vector<std::pair<QString, QString>>& out, qint64 rows)
{
    out.reserve(out.size() + static_cast<size_t>(rows));
    for (qint64 r = 0; r < rows; ++r)
        out.emplace_back(ListCell(r, 0, rows), ListCell(r, 1, rows));
}

} // namespace tv::bench
