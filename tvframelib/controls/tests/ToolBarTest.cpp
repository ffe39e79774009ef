// The toolbar: loading from the toolbar resource, catalogue labels and tool tips, the find
// box, update-UI and buttons added by hand.
#include "tvframelib/controls/XToolBar.h"

#include "BitmapFixtures.h"
#include "platform/mfc/WinApp.h"
#include "tvframelib/controls/XEdit.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/params/GetPrmEditCtrl.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>
#include <map>

namespace {

constexpr UINT kBar = 7201;        // New, Open, sep, Find placeholder, Refresh, F10
constexpr UINT kPlainBar = 7202;   // New, sep, Delete
constexpr UINT kIconRed = 7210;
constexpr UINT kIconBlue = 7211;
constexpr UINT kStrip = 7212;

// Gives each 16 pixel wide image of the strip its own solid colour, so a pixel tells which image
// it came from: x = 20 is in image 20 / 16 = 1, the green one. The remainder keeps the index
// inside the table for wider bitmaps.
QColor StripPixel(int x, int)
{
    static const QColor colours[] = {QColor(255, 0, 0), QColor(0, 128, 0), QColor(0, 0, 255), QColor(128, 128, 128),
                                     QColor(200, 100, 0)};
    return colours[(x / 16) % 5];
}

// The window that holds the bar: answers update-UI for the commands it is given.
class Host : public CWnd {
public:
    std::map<UINT, std::pair<BOOL, int>> states;   // id -> enabled, check
    // The commands really updated, in order; mere questions whether a handler exists are not noted
    // here.
    std::vector<UINT> asked;

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
    {
        if (code == static_cast<int>(CN_UPDATE_COMMAND_UI)) {
            const auto it = states.find(id);
            // FALSE tells the bar that the command has no handler, which is the case where it may
            // disable the button by itself.
            if (it == states.end())
                return FALSE;
            // A non-null `info` asks whether a handler exists, and no update is to be done.
            if (info)
                return TRUE;
            asked.push_back(id);
            auto* ui = static_cast<CCmdUI*>(extra);
            ui->Enable(it->second.first);
            // A negative check value leaves the check state alone, for commands that are not
            // switches.
            if (it->second.second >= 0)
                ui->SetCheck(it->second.second);
            return TRUE;
        }
        return CWnd::OnCmdMsg(id, code, extra, info);
    }
    // The frame's tool tips: the text for ID_FILE_NEW, copied into the request's buffer.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        if (info->hdr.code != TTN_GETDISPINFOW || info->hdr.idFrom != ID_FILE_NEW)
            return CWnd::OnNotify(wParam, lParam, result);
        const std::u16string tip = u"Νέο από τον κάτοχο";
        std::copy(tip.begin(), tip.end(), info->szText);
        // The pointer must lead into the request, because the local string is gone when the
        // handler returns.
        info->lpszText = info->szText;
        *result = 0;
        return TRUE;
    }
};

// A host that offers a place for a toolbar. The slot is a reference to the pointer, so
// AddToolBarBtn can store a bar it creates there; the host then owns that bar and deletes it.
class DialogHost : public Host, public IXToolBarHost {
public:
    CXToolBar* bar = nullptr;
    CXToolBar*& XToolBarSlot() override { return bar; }
    ~DialogHost() override { delete bar; }
};

// The suite shares the registered resources, while the host window and the catalogue are new for
// each test. Tests fill m_catalogue at any time, since the lookup reads it at each call.
class ToolBarTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        tv::rc::ToolbarTemplate bar;
        bar.cx = 16;
        bar.cy = 15;
        // A 0 stands for a separator. The find box has an ordinary command id in the template and
        // is turned into an edit field by the bar.
        bar.buttons = {ID_FILE_NEW, 57601, 0, ID_TARVO_FIND, ID_TARVO_REFRESH, ID_TARVO_F10};
        tv::rc::ToolbarTemplate plain;
        plain.buttons = {ID_FILE_NEW, 0, ID_TARVO_DELETE};
        // 80 pixels hold five images of 16. The same strip serves both bars and the buttons added
        // by hand.
        const auto strip = tv::test::MakeBmp(80, 15, 24, StripPixel);
        tv::test::RegisterFixtureModule({{kBar, strip}, {kPlainBar, strip}, {kStrip, strip}},
                                        {{kBar, bar}, {kPlainBar, plain}}, {},
                                        {{kIconRed, tv::test::MakePng(16, QColor(200, 10, 10))},
                                         {kIconBlue, tv::test::MakePng(16, QColor(10, 10, 200))}});
    }
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, u"", u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 200, nullptr, nullptr));
        // The lookup is shared by the whole program and captures this fixture. It has to be taken
        // out in TearDown, or it would refer to a fixture that no longer exists.
        CGenData::SetMessageLookup([this](UINT number, const CString& def, const CString&) {
            CGenData::MSG_REC rec;
            rec.nNumber = static_cast<long>(number);
            const auto it = m_catalogue.find(number);
            if (it != m_catalogue.end())
                return it->second;
            // A number missing from the catalogue gets the caller's default in all five texts, so
            // the bar's own default labels come through.
            rec.strPrompt = rec.strLabel = rec.strToolTip = rec.strPrnLabel = rec.strStatus = def;
            return rec;
        });
    }
    void TearDown() override
    {
        CGenData::SetMessageLookup(nullptr);
        m_host.DestroyWindow();
    }

    // Lists the bar's commands with 0 for each separator. The find box also has the separator
    // style, so it is exempted by its id and shows up as itself.
    std::vector<UINT> Ids(const CXToolBar& bar) const
    {
        std::vector<UINT> ids;
        for (int i = 0; i < bar.GetCount(); ++i)
            ids.push_back((bar.GetButtonStyle(i) & TBBS_SEPARATOR) && bar.GetItemID(i) != ID_TARVO_FIND ? 0 : bar.GetItemID(i));
        return ids;
    }

    std::map<UINT, CGenData::MSG_REC> m_catalogue;
    Host m_host;
};

// Texts left out are empty, which lets a case name just the fields it is about.
CGenData::MSG_REC Message(const char* label, const char* tip = "", const char* status = "", const char* prompt = "")
{
    CGenData::MSG_REC rec;
    rec.strLabel = CString(label);
    rec.strToolTip = CString(tip);
    rec.strStatus = CString(status);
    rec.strPrompt = CString(prompt);
    return rec;
}

TEST_F(ToolBarTest, LoadsButtonsSizesAndThreeStateImagesFromTheResource)
{
    CXToolBar bar;
    ASSERT_TRUE(bar.Create(&m_host));
    EXPECT_EQ(bar.GetDlgCtrlID(), static_cast<int>(AFX_IDW_TOOLBAR));
    EXPECT_FALSE(bar.LoadToolBar(9999, 1)) << "missing resource";
    ASSERT_TRUE(bar.LoadToolBar(kPlainBar, 1));
    EXPECT_EQ(Ids(bar), (std::vector<UINT>{ID_FILE_NEW, 0, ID_TARVO_DELETE}));
    // A button is its image plus 8 in width and 7 in height: 16 + 8 = 24 and 15 + 7 = 22.
    EXPECT_EQ(bar.GetButtonSize(), CSize(24, 22));
    EXPECT_EQ(bar.GetImageSize(), CSize(16, 15));
    // The buttons take consecutive images; all three lists are the bar's.
    EXPECT_EQ(bar.GetButtonImage(0), 0);
    // The separator at index 1 uses up no image, so the button at index 2 has image 1. An image
    // number is not a button index.
    EXPECT_EQ(bar.GetButtonImage(2), 1);
    // Compared as pointers: the toolbar must use the very lists its own image list object holds,
    // not copies of them.
    for (int which = 0; which < 3; ++which)
        EXPECT_EQ(bar.GetImageList(which), bar.GetXImageList()->GetImageList(which));
    const QImage hot = bar.GetImageList(1)->Image(1).toImage();
    // Image 1 of the strip is green 128. The hot version changes that channel by HotLevel, and the
    // channels at 0 stay at 0.
    EXPECT_EQ(hot.pixelColor(0, 0), QColor(0, CXImageList::HotLevel(128), 0));

    CXToolBar lowColour;
    ASSERT_TRUE(lowColour.Create(&m_host));
    // With 0 as the second argument the bar gets no lists for the hot and disabled states, so
    // callers must expect null for both.
    ASSERT_TRUE(lowColour.LoadToolBar(kPlainBar, 0));
    EXPECT_EQ(lowColour.GetImageList(1), nullptr);
    EXPECT_EQ(lowColour.GetImageList(2), nullptr);
}

// The catalogue holds a label for F10 as well, to prove that the fixed "F10" wins over it. On a
// form bar the same buttons have no text at all.
TEST_F(ToolBarTest, StandardLabelsComeFromTheCatalogueExceptOnFormBars)
{
    m_catalogue[ID_FILE_NEW] = Message("Νέο");
    m_catalogue[ID_TARVO_F10] = Message("Επιλογές");
    struct Case {
        BOOL formBar;
        UINT command;
        const char* label;
    };
    const Case cases[] = {
        {FALSE, ID_FILE_NEW, "Νέο"},          // the catalogue's label
        {FALSE, 57601, "Open"},               // not in the catalogue: the default
        {FALSE, ID_TARVO_REFRESH, "F5"},
        {FALSE, ID_TARVO_F10, "F10"},         // fixed, whatever the catalogue says
        {TRUE, ID_FILE_NEW, ""},
        {TRUE, ID_TARVO_F10, ""},
    };
    for (const Case& c : cases) {
        CXToolBar bar;
        // The flag is set before the bar is created and initialized, and each case takes a new
        // bar, so no label is left over from an earlier one.
        bar.m_bFormBar = c.formBar;
        ASSERT_TRUE(bar.Create(&m_host));
        ASSERT_TRUE(bar.LoadToolBar(kBar, 1));
        EXPECT_EQ(bar.Initialize(), 0);
        EXPECT_EQ(bar.GetButtonText(bar.CommandToIndex(c.command)), CString(c.label)) << c.command << " form " << c.formBar;
    }
}

// Follows the find box from placeholder to edit field: its class, its id, its place in the row, a
// repeated Initialize, and the target given by SetUpFind.
TEST_F(ToolBarTest, FindBoxTakesThePlaceholderOnce)
{
    CXToolBar bar;
    ASSERT_TRUE(bar.Create(&m_host));
    ASSERT_TRUE(bar.LoadToolBar(kBar, 1));
    bar.Initialize();
    ASSERT_NE(bar.m_pFindEdit, nullptr);
    // The library installs the code-entry field as the find box when it is loaded.
    EXPECT_NE(dynamic_cast<CGetPrmEditCtrl*>(bar.m_pFindEdit), nullptr);
    EXPECT_TRUE(bar.m_bFindEdit);
    EXPECT_EQ(bar.m_pFindEdit->GetDlgCtrlID(), static_cast<int>(ID_TARVO_FIND));
    // The separator before the placeholder is dropped, one follows the find box.
    const std::vector<UINT> expected{ID_FILE_NEW, 57601, ID_TARVO_FIND, 0, ID_TARVO_REFRESH, ID_TARVO_F10};
    EXPECT_EQ(Ids(bar), expected);
    // Kept to show that the second Initialize reuses the edit field instead of replacing it.
    CXEdit* first = bar.m_pFindEdit;
    bar.Initialize();
    EXPECT_EQ(bar.m_pFindEdit, first);
    EXPECT_EQ(Ids(bar), expected) << "a second Initialize changes nothing";

    // Any address will do as a target, since the test does nothing but compare the pointer. The
    // second argument of SetUpFind sets whether the field is enabled.
    int target = 0;
    EXPECT_TRUE(bar.SetUpFind(&target, FALSE));
    EXPECT_EQ(bar.GetFindTarget(), &target);
    EXPECT_FALSE(bar.m_pFindEdit->IsWindowEnabled());
    EXPECT_TRUE(bar.SetUpFind(nullptr, TRUE));
    EXPECT_TRUE(bar.m_pFindEdit->IsWindowEnabled());
    EXPECT_EQ(bar.GetFindTarget(), &target) << "a null target keeps the one given before";
    // The bar itself answers the find box's message about the lost focus, in the role an owner
    // dialog has for other fields.
    EXPECT_EQ(bar.SendMessage(WM_CTRLLOSTFOCUS, reinterpret_cast<WPARAM>(bar.m_pFindEdit->m_hWnd), 1), TRUE);
}

TEST_F(ToolBarTest, BarWithoutPlaceholderHasNoFindBox)
{
    CXToolBar bar;
    ASSERT_TRUE(bar.Create(&m_host));
    ASSERT_TRUE(bar.LoadToolBar(kPlainBar, 1));
    bar.Initialize();
    EXPECT_EQ(bar.m_pFindEdit, nullptr);
    // Without a find box the call still returns TRUE but keeps no target, so success here does not
    // mean that a field exists.
    EXPECT_TRUE(bar.SetUpFind(&bar, TRUE));
    EXPECT_EQ(bar.GetFindTarget(), nullptr);
    // Must do nothing when there is no field; the buttons are compared afterwards.
    bar.SelectFindEdit();
    EXPECT_EQ(Ids(bar), (std::vector<UINT>{ID_FILE_NEW, 0, ID_TARVO_DELETE}));
}

// The order is tool tip, status, label, prompt, and the first text that is not blank wins. Texts
// are trimmed: a tip of one space counts as empty, so the third case goes on past the empty status
// to the label.
TEST_F(ToolBarTest, ToolTipFallsBackThroughTheCatalogueTexts)
{
    struct Case {
        CGenData::MSG_REC message;
        bool inCatalogue;
        const char* tip;
    };
    const Case cases[] = {
        {Message("Ετικέτα", "Συμβουλή", "Κατάσταση", "Προτροπή"), true, "Συμβουλή"},
        {Message("Ετικέτα", "", "  Κατάσταση  ", "Προτροπή"), true, "Κατάσταση"},
        {Message("Ετικέτα", " ", "", "Προτροπή"), true, "Ετικέτα"},
        {Message("", "", "", " Προτροπή"), true, "Προτροπή"},
        {Message("", "", "", ""), true, ""},
        {Message(""), false, ""},   // missing: the empty default in every text
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the last one really finds no record.
        m_catalogue.clear();
        if (c.inCatalogue)
            m_catalogue[ID_TARVO_REFRESH] = c.message;
        EXPECT_EQ(CXToolBar::ToolTipText(ID_TARVO_REFRESH), CString(c.tip)) << c.tip;
    }
    m_catalogue[ID_TARVO_REFRESH] = Message("Ανανέωση", "Ανανέωση λίστας");
    CXToolBar bar;
    ASSERT_TRUE(bar.Create(&m_host));
    ASSERT_TRUE(bar.LoadToolBar(kBar, 1));
    bar.Initialize();
    // The tip is asked for when it shows: the bar answers from the catalogue; a command
    // without catalogue texts is left to the owner, then to the string resource's tip.
    EXPECT_EQ(bar.ToolTipTextOf(bar.CommandToIndex(ID_TARVO_REFRESH)), CString("Ανανέωση λίστας"));
    m_catalogue[ID_FILE_NEW] = Message("");
    EXPECT_EQ(bar.ToolTipTextOf(bar.CommandToIndex(ID_FILE_NEW)), CString("Νέο από τον κάτοχο"));
    // The record changes after Initialize and the new text must appear, which shows that the tip
    // is not kept from an earlier request.
    m_catalogue[ID_TARVO_REFRESH] = Message("Ανανέωση", "Νέα συμβουλή");
    EXPECT_EQ(bar.ToolTipTextOf(bar.CommandToIndex(ID_TARVO_REFRESH)), CString("Νέα συμβουλή"));
}

// The second argument of OnUpdateCmdUI decides about commands without a handler: TRUE disables
// their buttons, FALSE leaves them as they are. Commands with a handler follow it either way.
TEST_F(ToolBarTest, UpdateUiEnablesChecksAndDisablesButtonsWithoutHandler)
{
    CXToolBar bar;
    ASSERT_TRUE(bar.Create(&m_host));
    ASSERT_TRUE(bar.LoadToolBar(kBar, 1));
    bar.Initialize();
    m_host.states[ID_FILE_NEW] = {TRUE, 1};
    m_host.states[57601] = {FALSE, -1};
    // Check value 2 is the third state: the button becomes indeterminate and must not be marked as
    // checked too.
    m_host.states[ID_TARVO_REFRESH] = {TRUE, 2};
    // Would disable the find box if the bar asked for it. This is not a form bar, so the field has
    // to stay enabled.
    m_host.states[ID_TARVO_FIND] = {FALSE, -1};
    bar.OnUpdateCmdUI(&m_host, TRUE);

    // Looks a button up by command, because Initialize moves a separator and the template's
    // indexes no longer hold.
    auto style = [&](UINT id) { return bar.GetButtonStyle(bar.CommandToIndex(id)); };
    // Setting a check also gives the button the check box style, so both bits are expected, and no
    // disabled bit.
    EXPECT_EQ(style(ID_FILE_NEW) & (TBBS_CHECKED | TBBS_DISABLED | TBBS_CHECKBOX), TBBS_CHECKED | TBBS_CHECKBOX);
    EXPECT_TRUE(style(57601) & TBBS_DISABLED);
    EXPECT_EQ(style(ID_TARVO_REFRESH) & (TBBS_CHECKED | TBBS_INDETERMINATE), TBBS_INDETERMINATE);
    EXPECT_TRUE(style(ID_TARVO_F10) & TBBS_DISABLED) << "no handler, disabling asked for";
    // Separators (and on a dialog bar the find box) are not asked.
    EXPECT_EQ(m_host.asked, (std::vector<UINT>{ID_FILE_NEW, 57601, ID_TARVO_REFRESH}));
    EXPECT_TRUE(bar.m_pFindEdit->IsWindowEnabled());

    // The handler now enables the command, which has to undo the disabled state of the first pass.
    // F10 still has no handler and keeps the state that pass gave it.
    m_host.states[57601] = {TRUE, 0};
    bar.OnUpdateCmdUI(&m_host, FALSE);
    EXPECT_FALSE(style(57601) & TBBS_DISABLED);
    EXPECT_TRUE(style(ID_TARVO_F10) & TBBS_DISABLED) << "without the ask a button keeps its state";
}

TEST_F(ToolBarTest, FindBoxFollowsItsCommandOnFormBarsOnly)
{
    m_host.states[ID_TARVO_FIND] = {FALSE, -1};
    for (BOOL formBar : {FALSE, TRUE}) {
        CXToolBar bar;
        bar.m_bFormBar = formBar;
        ASSERT_TRUE(bar.Create(&m_host));
        ASSERT_TRUE(bar.LoadToolBar(kBar, 1));
        bar.Initialize();
        // Asked with FALSE, so the field can be disabled by the handler's answer alone and not by
        // the rule for missing handlers.
        bar.OnUpdateCmdUI(&m_host, FALSE);
        EXPECT_EQ(bar.m_pFindEdit->IsWindowEnabled(), !formBar) << formBar;
    }
}

// Covers both kinds of button: type 0 takes one bitmap strip, type 1 takes separate icons for the
// normal, hot and disabled states. An index of -1 appends.
TEST_F(ToolBarTest, ButtonsAddedByHand)
{
    CXToolBar bar;
    ASSERT_TRUE(bar.Create(&m_host));
    ASSERT_TRUE(bar.PrepareToolbar(16));
    // A bar prepared by hand adds 8 in both directions, 16 + 8 = 24, because its images are
    // square; the loaded bars above have images 15 high.
    EXPECT_EQ(bar.GetButtonSize(), CSize(24, 24));
    EXPECT_FALSE(bar.AddButton(-1, 100, u"Λάθος", 2, kStrip, RGB(192, 192, 192))) << "type 2";
    // A refused call must leave no half-made button behind.
    EXPECT_EQ(bar.GetCount(), 0);
    EXPECT_FALSE(bar.AddButton(-1, 100, u"", 1, 9999u, RGB(192, 192, 192))) << "missing icon";

    // Five images of one bitmap: the button gets the last.
    ASSERT_TRUE(bar.AddButton(-1, 101, u"Πέντε", 0, kStrip, RGB(192, 192, 192)));
    EXPECT_EQ(bar.GetButtonImage(0), 4);
    ASSERT_TRUE(bar.AddSeparator(-1));
    // The same name for the disabled icon makes a grey copy; another name is loaded.
    ASSERT_TRUE(bar.AddButton(0, 102, u"", 1, kIconRed, kIconBlue, kIconRed, 0));
    EXPECT_EQ(Ids(bar), (std::vector<UINT>{102, 101, 0}));
    const int image = bar.GetButtonImage(0);
    // The strip took the image numbers 0 to 4, so the icon gets 5 although its button stands
    // first. Images are numbered by the order of adding, not by position.
    ASSERT_EQ(image, 5);
    const QColor normal = bar.GetImageList(0)->Image(image).toImage().pixelColor(4, 4);
    const QColor hot = bar.GetImageList(1)->Image(image).toImage().pixelColor(4, 4);
    const QColor disabled = bar.GetImageList(2)->Image(image).toImage().pixelColor(4, 4);
    EXPECT_EQ(normal, QColor(200, 10, 10));
    EXPECT_EQ(hot, QColor(10, 10, 200));
    // The grey of the red icon (200, 10, 10) is 5.87 + 59.8 + 1.14 = 66.81, cut to 66. The
    // expected value is computed with the same weights and cut the same way.
    const int grey = static_cast<int>((0.587 * 10 + 0.299 * 200) + 0.114 * 10);
    EXPECT_EQ(disabled, QColor(grey, grey, grey));
    // The bar has three entries, so 10 is refused and not taken as a request to append.
    EXPECT_FALSE(bar.AddButton(10, 103, u"", 0, kStrip, RGB(192, 192, 192))) << "an index beyond the end";
}

TEST_F(ToolBarTest, AddToolBarBtnBuildsTheHostsBarOnDemand)
{
    // Host does not implement IXToolBarHost, so there is no slot to put a bar in and the call has
    // to pass without effect.
    CXToolBar::AddToolBarBtn(&m_host, FALSE, 100, CString("x"), kStrip, RGB(192, 192, 192));   // no bar member: nothing

    DialogHost dialog;
    ASSERT_TRUE(dialog.CreateEx(0, u"", u"dialog", WS_OVERLAPPEDWINDOW, 0, 0, 300, 100, nullptr, nullptr));
    // The slot is still null, so this first call has to create the bar; the calls after it add to
    // the same one.
    CXToolBar::AddToolBarBtn(&dialog, FALSE, 301, CString("Ένα"), kStrip, RGB(192, 192, 192));
    ASSERT_NE(dialog.bar, nullptr);
    // TRUE asks for a separator, which is why the id, the text and the bitmap are left blank.
    CXToolBar::AddToolBarBtn(&dialog, TRUE, 0, CString(), 0, 0);
    CXToolBar::AddToolBarBtn(&dialog, FALSE, 302, CString("Δύο"), kStrip, RGB(192, 192, 192));
    EXPECT_EQ(Ids(*dialog.bar), (std::vector<UINT>{301, 0, 302}));
    // The second bitmap's images follow the first's: the button takes the first of them.
    EXPECT_EQ(dialog.bar->GetButtonImage(0), 0);
    // The first strip filled the images 0 to 4, so the second begins at 5; the separator between
    // the two buttons took none.
    EXPECT_EQ(dialog.bar->GetButtonImage(2), 5);
    EXPECT_EQ(dialog.bar->GetButtonText(2), CString("Δύο"));
    // This destroys the window; the bar object lives on until the dialog's destructor deletes it.
    dialog.DestroyWindow();
}

} // namespace

// The bar takes the system menu off its floating frame once and remembers that in m_bNoSysMenu.
// Docking clears the flag, so the next float does it again.
TEST_F(ToolBarTest, FloatingWindowLosesItsSystemMenuOncePerFloat)
{
    CXToolBar bar;
    ASSERT_TRUE(bar.Create(&m_host));
    ASSERT_TRUE(bar.LoadToolBar(kPlainBar, 1));
    bar.EnableDocking(CBRS_ALIGN_ANY);
    // The second round shows that the flag was really reset: had it stayed set, the new float
    // would keep its system menu.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(bar.Float(CPoint(40, 40)));
        CMiniFrameWnd* frame = bar.GetFloatingFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(bar.m_bNoSysMenu);
        EXPECT_FALSE(frame->GetStyle() & WS_SYSMENU);
        QWidget* close = frame->GetWidget()->findChild<QWidget*>(QStringLiteral("tvFloatClose"));
        ASSERT_NE(close, nullptr);
        // isHidden looks at the box's own state, so the result does not depend on whether the
        // frame around it is on screen.
        EXPECT_TRUE(close->isHidden()) << "no close box without the system menu";
        // Puts the style back while the bar still floats. The new layout must leave it there,
        // because the flag is already set for this float.
        frame->ModifyStyle(0, WS_SYSMENU);
        frame->RecalcLayout();
        EXPECT_TRUE(frame->GetStyle() & WS_SYSMENU) << "taken off only once per float";
        ASSERT_TRUE(bar.Dock());
        // A layout pass of the host has to run before the flag is checked, since docking alone is
        // not what the test relies on.
        m_host.RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
        EXPECT_FALSE(bar.m_bNoSysMenu) << "docked again";
        QCoreApplication::processEvents(); // the docked bar's floating window is deleted by the loop
    }
}
