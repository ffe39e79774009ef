// Maximised MDI children: one at a time, filling the client area through its resizes; the
// maximised state passes to the child activated next (a new one too); restore, cascade and the
// child's own system commands; the maximised child's title in the frame's caption; which child
// becomes active when the active one is destroyed.
#include "tests/support/GuiHelpers.h"
#include "platform/mfc/Menu.h"
#include "tvframelib/frame/MdiClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Drives an MDI client area with window messages and checks the outcome from outside: the client's
// own answer, window rectangles, frame caption and menu text. The fixture builds a frame with a
// client inside it, and the tests add children, each activated as it is added, so the last one
// added starts out active. The first two tests check placement and state directly after each
// message. The last two run tables of steps over one set of windows, where every row starts from
// the state the previous row left, so rows cannot be reordered or removed alone.
class MdiMaximise : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The frame comes first because the client is created inside it. A fatal assertion here
        // keeps the test body from running without windows.
        ASSERT_TRUE(m_frame.CreateEx(0, u"", u"Κύριο παράθυρο", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr));
        ASSERT_TRUE(m_client.CreateClient(&m_frame, 0xE900));
    }
    CWnd* AddChild(const char* title, CRect place)
    {
        auto child = std::make_unique<CWnd>();
        // EXPECT rather than ASSERT, because googletest's fatal assertions only compile in
        // functions that return void.
        EXPECT_TRUE(child->CreateEx(0, u"", CString(title).GetString(), WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, place,
                                    &m_client, 0));
        // The child is created directly rather than through WM_MDICREATE, so it is activated
        // explicitly. If another child is maximised at this moment, this message is what hands the
        // state to the new one.
        m_client.SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->GetSafeHwnd()));
        // The vector owns the child. Growing it moves only the smart pointers, so the raw pointers
        // returned earlier stay valid.
        m_children.push_back(std::move(child));
        return m_children.back().get();
    }
    // The active child and whether it is maximised, as the client answers WM_MDIGETACTIVE.
    std::pair<HWND, BOOL> Active()
    {
        // Starts as FALSE so that the result is defined even if the client has no active child and
        // writes nothing.
        BOOL maximised = FALSE;
        const auto active = reinterpret_cast<HWND>(m_client.SendMessage(WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised)));
        return {active, maximised};
    }
    CRect PlaceOf(CWnd* child)
    {
        CRect place;
        child->GetWindowRect(&place);
        // GetWindowRect answers in screen coordinates. Converting them to the client's makes the
        // result comparable with the rectangle passed to AddChild and with ClientArea.
        m_client.ScreenToClient(&place);
        return place;
    }
    CRect ClientArea()
    {
        CRect client;
        m_client.GetClientRect(&client);
        return client;
    }
    void Send(UINT message, CWnd* child) { m_client.SendMessage(message, reinterpret_cast<WPARAM>(child->GetSafeHwnd())); }
    // The window list of the window menu the client was given, as "title|title|...".
    CString WindowList()
    {
        CString list;
        for (int position = 0; position < m_windowMenu.GetMenuItemCount(); ++position) {
            // Only ids from kFirstChildId up stand for children; lower ones, such as a separator's
            // 0, are not part of the list.
            if (m_windowMenu.GetMenuItemID(position) < CMdiClient::kFirstChildId)
                continue;
            CString label;
            m_windowMenu.GetMenuString(static_cast<UINT>(position), label, MF_BYPOSITION);
            // Drops three characters, so "&1 Είδη" gives "Είδη". This fits single-digit numbers
            // only: a test with ten or more children would need a different cut.
            list += (list.IsEmpty() ? CString() : CString("|")) + label.Mid(3);   // past "&n "
        }
        return list;
    }
    CString FrameCaption()
    {
        CString caption;
        m_frame.GetWindowText(caption);
        return caption;
    }

    CWnd m_frame;
    CMdiClient m_client;
    // Has no menu behind it until a test calls CreatePopupMenu and passes the handle to the
    // client; WindowList is meaningful only after that.
    CMenu m_windowMenu;
    // Declared last, so destroyed first: the child objects go while the client and frame objects
    // still exist.
    std::vector<std::unique_ptr<CWnd>> m_children;
};

TEST_F(MdiMaximise, OneChildAtATimeFillsTheClientAndTheStatePassesOn)
{
    const CRect customersPlace(10, 10, 310, 210);
    const CRect itemsPlace(40, 40, 340, 240);
    CWnd* customers = AddChild("Πελάτες", customersPlace);
    CWnd* items = AddChild("Είδη", itemsPlace);
    EXPECT_EQ(Active(), std::make_pair(items->GetSafeHwnd(), FALSE));

    // The target is deliberately not the active child: maximising must activate it as well.
    m_client.SendMessage(WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(customers->GetSafeHwnd()));
    EXPECT_EQ(Active(), std::make_pair(customers->GetSafeHwnd(), TRUE));
    EXPECT_EQ(PlaceOf(customers), ClientArea());
    EXPECT_FALSE(items->IsZoomed());

    // activating another child moves the maximised state to it
    m_client.SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(items->GetSafeHwnd()));
    EXPECT_EQ(Active(), std::make_pair(items->GetSafeHwnd(), TRUE));
    EXPECT_EQ(PlaceOf(items), ClientArea());
    EXPECT_FALSE(customers->IsZoomed());
    EXPECT_EQ(PlaceOf(customers), customersPlace);

    // a new child opens maximised
    CWnd* stock = AddChild("Αποθήκη", CRect(70, 70, 370, 270));
    EXPECT_EQ(Active(), std::make_pair(stock->GetSafeHwnd(), TRUE));
    EXPECT_EQ(PlaceOf(stock), ClientArea());
    EXPECT_FALSE(items->IsZoomed());
    // Items was maximised only by being activated, yet it must get back its own rectangle, not the
    // one customers had.
    EXPECT_EQ(PlaceOf(items), itemsPlace);

    // the maximised child follows the client's size
    m_client.MoveWindow(0, 0, 640, 420);
    // Literal numbers instead of ClientArea(): the client's whole 640 by 420 window must be
    // usable, with no border taken off.
    EXPECT_EQ(PlaceOf(stock), CRect(0, 0, 640, 420));

    m_client.SendMessage(WM_MDIRESTORE, reinterpret_cast<WPARAM>(stock->GetSafeHwnd()));
    EXPECT_EQ(Active(), std::make_pair(stock->GetSafeHwnd(), FALSE));
    // The restore rectangle must survive the resize that happened while the child was maximised.
    EXPECT_EQ(PlaceOf(stock), CRect(70, 70, 370, 270));
    // restored, the next activation leaves the windows as they are
    m_client.SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(customers->GetSafeHwnd()));
    EXPECT_EQ(Active(), std::make_pair(customers->GetSafeHwnd(), FALSE));
    EXPECT_EQ(PlaceOf(customers), customersPlace);
}

TEST_F(MdiMaximise, TheChildsSystemCommandsAndCascadeGoThroughTheClient)
{
    CWnd* customers = AddChild("Πελάτες", CRect(10, 10, 310, 210));
    CWnd* items = AddChild("Είδη", CRect(40, 40, 340, 240));
    m_client.SendMessage(WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(items->GetSafeHwnd()));
    // the other child maximised by its own command: the first is restored
    customers->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_EQ(Active(), std::make_pair(customers->GetSafeHwnd(), TRUE));
    EXPECT_FALSE(items->IsZoomed());
    customers->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_EQ(Active(), std::make_pair(customers->GetSafeHwnd(), FALSE));

    customers->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(m_client.SendMessage(WM_MDICASCADE));
    EXPECT_FALSE(customers->IsZoomed());
    // Checks the real size too, since a cleared maximised flag alone would not show that cascade
    // resized the window.
    EXPECT_LT(PlaceOf(customers).Width(), ClientArea().Width());
}

// Each step acts, then the frame shows the caption of its row.
TEST_F(MdiMaximise, TheFrameCaptionCarriesTheMaximisedChildsTitle)
{
    CWnd* customers = AddChild("Πελάτες", CRect(10, 10, 310, 210));
    CWnd* items = AddChild("Είδη", CRect(40, 40, 340, 240));
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* caption;
    };
    // Some effects show up only later: customers is renamed while items holds the caption, and the
    // new title first appears three rows on, when customers is maximised. From the retitling row
    // onwards, "Brevanto" is the base that captions are built on and return to.
    const Step steps[] = {
        {"nothing maximised", [] {}, "Κύριο παράθυρο"},
        {"maximise", [&] { Send(WM_MDIMAXIMIZE, customers); }, "Κύριο παράθυρο - [Πελάτες]"},
        {"switch the active child", [&] { Send(WM_MDIACTIVATE, items); }, "Κύριο παράθυρο - [Είδη]"},
        {"rename the maximised child", [&] { items->SetWindowText(CString("Είδη αποθήκης")); },
         "Κύριο παράθυρο - [Είδη αποθήκης]"},
        {"rename another child", [&] { customers->SetWindowText(CString("Πελάτες λιανικής")); },
         "Κύριο παράθυρο - [Είδη αποθήκης]"},
        {"restore", [&] { Send(WM_MDIRESTORE, items); }, "Κύριο παράθυρο"},
        {"the program retitles the frame", [&] { m_frame.SetWindowText(CString("Brevanto")); }, "Brevanto"},
        {"maximise by the child's command", [&] { customers->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE); },
         "Brevanto - [Πελάτες λιανικής]"},
        {"minimise by the child's command", [&] { customers->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE); }, "Brevanto"},
        {"maximise another", [&] { Send(WM_MDIMAXIMIZE, items); }, "Brevanto - [Είδη αποθήκης]"},
        {"cascade", [&] { m_client.SendMessage(WM_MDICASCADE); }, "Brevanto"},
        {"close the maximised child", [&] { Send(WM_MDIMAXIMIZE, items); items->DestroyWindow(); },
         "Brevanto - [Πελάτες λιανικής]"},
        {"close the last child", [&] { customers->DestroyWindow(); }, "Brevanto"},
    };
    for (const Step& step : steps) {
        // Names the row in a failure message, as all rows share the same assertion line.
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(FrameCaption(), CString(step.caption));
    }
}

// Each step closes a child; the row gives the active child afterwards, whether it is maximised
// and the frame's caption.
TEST_F(MdiMaximise, ClosingTheActiveChildActivatesTheNextWithItsMaximisedState)
{
    CWnd* customers = AddChild("Πελάτες", CRect(10, 10, 310, 210));
    CWnd* orders = AddChild("Παραγγελίες", CRect(25, 25, 325, 225));
    CWnd* items = AddChild("Είδη", CRect(40, 40, 340, 240));
    CWnd* stock = AddChild("Αποθήκη", CRect(70, 70, 370, 270));
    // z-order from the top: stock, items, orders, customers; orders waits behind a modal form
    orders->EnableWindow(FALSE);
    Send(WM_MDIMAXIMIZE, stock);
    ASSERT_TRUE(m_windowMenu.CreatePopupMenu());
    m_client.SendMessage(WM_MDISETMENU, 0, reinterpret_cast<LPARAM>(m_windowMenu.GetSafeHmenu()));
    // Sent once only. The later rows expect the list to follow closing and renaming without
    // another refresh.
    m_client.SendMessage(WM_MDIREFRESHMENU);
    struct Step {
        const char* what;
        std::function<void()> act;
        // Null means that no child is left.
        CWnd* active;
        BOOL maximised;
        const char* caption;
        const char* windowList;
    };
    // The window list keeps creation order, not z-order. In the third row stock is destroyed with
    // items already gone, so orders is next from the top; it is disabled, and customers becomes
    // active and maximised instead.
    const Step steps[] = {
        {"a child that is not the active one", [&] { items->DestroyWindow(); }, stock, TRUE, "Κύριο παράθυρο - [Αποθήκη]",
         "Πελάτες|Παραγγελίες|Αποθήκη"},
        {"a child renamed", [&] { customers->SetWindowText(CString("Πελάτες Αθήνας")); }, stock, TRUE,
         "Κύριο παράθυρο - [Αποθήκη]", "Πελάτες Αθήνας|Παραγγελίες|Αποθήκη"},
        {"the maximised child: a disabled child is passed over", [&] { stock->DestroyWindow(); }, customers, TRUE,
         "Κύριο παράθυρο - [Πελάτες Αθήνας]", "Πελάτες Αθήνας|Παραγγελίες"},
        {"a restored active child", [&] {
             // Enabled again first, so that orders can take over when customers goes. The restore
             // before the close is why orders must come up unmaximised.
             orders->EnableWindow(TRUE);
             Send(WM_MDIRESTORE, customers);
             customers->DestroyWindow();
         },
         orders, FALSE, "Κύριο παράθυρο", "Παραγγελίες"},
        {"the last child", [&] { orders->DestroyWindow(); }, nullptr, FALSE, "Κύριο παράθυρο", ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // The CWnd objects outlive their windows in m_children, so the pointers in the rows remain
        // usable after DestroyWindow.
        EXPECT_EQ(Active(), std::make_pair(step.active ? step.active->GetSafeHwnd() : HWND(nullptr), step.maximised));
        // The last row has no active child to measure.
        if (step.active) {
            // Works both ways: a maximised child must fill the client area, and a restored one
            // must not.
            EXPECT_EQ(PlaceOf(step.active) == ClientArea(), static_cast<bool>(step.maximised));
        }
        EXPECT_EQ(FrameCaption(), CString(step.caption));
        EXPECT_EQ(WindowList(), CString(step.windowList));
    }
}

} // namespace
