// Colour requests of painting controls: WM_CTLCOLOR* to the parent by control kind, the
// brush and text colour answered applied, reflection to a control that answers for itself.
#include "platform/mfc/Controls.h"
#include "platform/mfc/Gdi.h"
#include "platform/mfc/Wnd.h"

#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace {

// Paints control 10 red with yellow text; records every request as (kind, control id).
class Painter : public CWnd {
public:
    std::vector<std::pair<UINT, int>> asked;
    bool answer = true;
    // The handler returns a bare handle that is used after it has returned, so the brush lives as
    // long as the window object.
    CBrush red{RGB(255, 0, 0)};

    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind)
    {
        // The request is recorded before any decision, so requests left to the default handling
        // are in the list too.
        asked.emplace_back(kind, wnd ? wnd->GetDlgCtrlID() : -1);
        if (answer && wnd && wnd->GetDlgCtrlID() == 10) {
            dc->SetTextColor(RGB(255, 255, 0));
            return red;
        }
        // The default handling is what reflects the request to the control. Returning null here
        // instead would keep a self-colouring control from being asked.
        return CWnd::OnCtlColor(dc, wnd, kind);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Painter, CWnd)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

// A label that answers for itself: green.
class GreenLabel : public CStatic {
public:
    CBrush green{RGB(0, 160, 0)};
    // The reflected form has no window argument, since the control is asking itself.
    HBRUSH CtlColor(CDC* dc, UINT)
    {
        dc->SetTextColor(RGB(255, 255, 255));
        return green;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(GreenLabel, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

// The background of a control: a pixel near its right end, past its text.
QColor CentreOf(CWnd& parent, CWnd& control)
{
    const QImage image = parent.GetWidget()->grab().toImage();
    const QRect r = control.GetWidget()->geometry();
    return image.pixelColor(r.right() - 3, r.center().y());
}

TEST(CtlColor, ControlsAskTheirParentByKindAndPaintWithTheAnswer)
{
    Painter parent;
    ASSERT_TRUE(parent.CreateEx(0, u"", u"parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr));
    CStatic label;
    ASSERT_TRUE(label.Create(u"Ετικέτα", WS_CHILD | WS_VISIBLE, CRect(10, 10, 150, 30), &parent, 10));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 40, 150, 60), &parent, 11));
    // A read-only edit asks as CTLCOLOR_STATIC, unlike the editable one above.
    CEdit readOnly;
    ASSERT_TRUE(readOnly.Create(WS_CHILD | WS_VISIBLE | ES_READONLY, CRect(160, 40, 300, 60), &parent, 14));
    CButton push;
    ASSERT_TRUE(push.Create(u"Εντάξει", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 70, 150, 95), &parent, 12));
    // A check box is a CButton but asks as CTLCOLOR_STATIC; the push button asks as CTLCOLOR_BTN.
    CButton check;
    ASSERT_TRUE(check.Create(u"Επιλογή", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 100, 150, 120), &parent, 13));

    // This grab must come before the search through asked, as painting fills it.
    EXPECT_EQ(CentreOf(parent, label), QColor(255, 0, 0));
    EXPECT_EQ(label.GetWidget()->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    const std::pair<UINT, int> expected[] = {
        {CTLCOLOR_STATIC, 10}, {CTLCOLOR_EDIT, 11}, {CTLCOLOR_BTN, 12}, {CTLCOLOR_STATIC, 13}, {CTLCOLOR_STATIC, 14}};
    for (const auto& e : expected)
        EXPECT_NE(std::find(parent.asked.begin(), parent.asked.end(), e), parent.asked.end())
            << "kind " << e.first << " for control " << e.second;
    // Control 11 was asked too, but the painter answers for id 10 alone.
    EXPECT_NE(CentreOf(parent, edit), QColor(255, 0, 0));

    // No answer: the control paints with its own colours again.
    parent.answer = false;
    EXPECT_NE(CentreOf(parent, label), QColor(255, 0, 0));
    parent.DestroyWindow();
}

TEST(CtlColor, APushButtonIsAskedButKeepsTheSystemColours)
{
    Painter parent;
    ASSERT_TRUE(parent.CreateEx(0, u"", u"parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr));
    // With id 10 the painter does answer red, so an unchanged button shows the answer was ignored,
    // not missing.
    CButton push;
    ASSERT_TRUE(push.Create(u"Εμφάνιση", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 150, 35), &parent, 10));
    // Taken before the grab, so it is the caption colour from before any answer.
    const QColor caption = push.GetWidget()->palette().color(QPalette::ButtonText);
    EXPECT_NE(CentreOf(parent, push), QColor(255, 0, 0));
    EXPECT_NE(std::find(parent.asked.begin(), parent.asked.end(), std::pair<UINT, int>(CTLCOLOR_BTN, 10)), parent.asked.end());
    EXPECT_EQ(push.GetWidget()->palette().color(QPalette::ButtonText), caption);
    parent.DestroyWindow();
}

TEST(CtlColor, AControlAnswersForItselfWhenTheParentDoesNot)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, u"", u"parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr));
    GreenLabel label;
    ASSERT_TRUE(label.Create(u"Πράσινο", WS_CHILD | WS_VISIBLE, CRect(10, 10, 150, 30), &parent, 20));
    EXPECT_EQ(CentreOf(parent, label), QColor(0, 160, 0));
    EXPECT_EQ(label.GetWidget()->palette().color(QPalette::WindowText), QColor(255, 255, 255));

    // The parent's handler goes first, and the default handling reflects to the control.
    Painter painter;
    ASSERT_TRUE(painter.CreateEx(0, u"", u"painter", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr));
    GreenLabel other;
    // Id 21 is not the one Painter colours, so the request falls through to CWnd::OnCtlColor and
    // from there to the label.
    ASSERT_TRUE(other.Create(u"Πράσινο", WS_CHILD | WS_VISIBLE, CRect(10, 10, 150, 30), &painter, 21));
    EXPECT_EQ(CentreOf(painter, other), QColor(0, 160, 0));
    painter.DestroyWindow();
    parent.DestroyWindow();
}

} // namespace
