// Test helpers for what the mouse does over windows without moving a real pointer: the enter and
// leave events the window system gives a widget, and a frame that keeps the prompts
// (WM_SETMESSAGESTRING) it is asked to show.
#pragma once

#include "platform/mfc/DocView.h"

#include <QtGui/QEnterEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <vector>

namespace tv::test {

// Sends `widget` the event of the mouse coming onto it (`enter`) or going off it.
inline void Hover(QWidget* widget, bool enter)
{
    if (enter) {
        QEnterEvent event(QPointF(2, 2), QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(widget, &event);
        return;
    }
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

// A frame that keeps the ids of the prompts it is asked to show (0 for a prompt given as text).
class PromptFrame : public CFrameWnd {
public:
    std::vector<UINT> prompts;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SETMESSAGESTRING)
            prompts.push_back(static_cast<UINT>(wParam));
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace tv::test
