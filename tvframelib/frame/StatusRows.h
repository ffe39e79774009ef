// The height of a status bar of several text rows, as the dialogs and forms size theirs.
#pragma once

#include "platform/mfc/Bars.h"

namespace tv::frame {

// Gives `bar` (when its window exists) the minimum height of `rows` lines of the default GUI
// font measured on `window`: rows x (height of "l" + 2) pixels.
void SetStatusBarMinRows(CStatusBar& bar, CWnd* window, int rows);

} // namespace tv::frame
