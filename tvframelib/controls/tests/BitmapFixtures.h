// Small bitmaps and toolbar resources made in memory for the bar and image-list tests.
#pragma once

#include "platform/rc/Resources.h"

#include <QtCore/QByteArray>
#include <QtGui/QColor>
#include <functional>
#include <vector>

namespace tv::test {

// A bottom-up BMP file of `bits` 24 or 32 bits per pixel whose pixel (x, y) is `colour(x, y)`
// (the alpha is written only at 32 bits).
QByteArray MakeBmp(int width, int height, int bits, const std::function<QColor(int x, int y)>& colour);

// Registers a library module holding the bitmaps and toolbars given (ids to bytes, ids to
// toolbar layouts); every call makes a module of its own name.
void RegisterFixtureModule(const std::vector<std::pair<UINT, QByteArray>>& bitmaps,
                           const std::vector<std::pair<UINT, rc::ToolbarTemplate>>& toolbars = {},
                           const std::vector<std::pair<UINT, rc::MenuTemplate>>& menus = {},
                           const std::vector<std::pair<UINT, QByteArray>>& icons = {});

// A PNG of `size` x `size` pixels filled with `colour` (an icon resource's bytes).
QByteArray MakePng(int size, const QColor& colour);

} // namespace tv::test
