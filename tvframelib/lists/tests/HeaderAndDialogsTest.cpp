// The header's sort state, the companion list and the print dialogs.
#include "ListFixture.h"

#include "tvframelib/lists/GLPrintDialog.h"
#include "tvframelib/lists/ListsResource.h"

#include "tvframelib/data/TVWinApp.h"

#include "platform/mfc/ListView.h"
#include "tests/support/GuiHelpers.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtPrintSupport/QPrinterInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <gtest/gtest.h>

#include <memory>

using tv::test::ListOnParent;

TEST(GLHeaderCtrl, SortStateBitsAndAssignment)
{
    CGLHeaderCtrl header;
    header.SetSortOrder(3, TRUE);
    header.SetSortImage(5, 1);
    // SetSortImage returns the column that was ordered before, here 5. Column 3 becomes the
    // ordered one, and its direction changes from the TRUE set earlier to 0.
    EXPECT_EQ(header.SetSortImage(3, 0), 5);
    EXPECT_EQ(header.GetOrderColumn(), 3);
    EXPECT_EQ(header.GetSortOrder(3), 0);
    // Column 5 keeps its direction although it is no longer the ordered column, because the
    // directions are stored per column as bits.
    EXPECT_EQ(header.GetSortOrder(5), 1);
    EXPECT_EQ(header.GetSortOrder(37), 1);   // 32 apart: the same bit
    header.SetDontShowSortArrow(2, TRUE);
    // The return value is the former setting, hence FALSE on the first call; the new one is
    // checked below through the copy.
    EXPECT_FALSE(header.SetShowSortArrowAlways(TRUE));
    // Set to something other than the default, so that the 1 found in the copy proves that the
    // assignment left this member out.
    header.m_nHeaderLines = 3;
    CGLHeaderCtrl copy;
    copy = header;
    EXPECT_EQ(copy.GetOrderColumn(), 3);
    EXPECT_EQ(copy.GetDontShowSortArrow(2), 1);
    EXPECT_EQ(copy.m_bArrowAlways, 1);
    EXPECT_EQ(copy.m_nHeaderLines, 1);   // the lines are the list's own
}

TEST(GLHeaderCtrl, OrderedColumnIsPaintedInItsColourUnlessItHasNoArrow)
{
    ListOnParent f(2);
    f.list.SetSortImage(0, 1);
    tv::ListView* view = qobject_cast<tv::ListView*>(f.list.GetWidget());
    ASSERT_NE(view, nullptr);
    // Renders the header off screen and counts the pixels of the ordered column's colour within
    // the first 100 pixels, where the first column lies.
    auto colourPixels = [view] {
        QImage image(view->Header()->size(), QImage::Format_ARGB32);
        view->Header()->render(&image);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < 100 && x < image.width(); ++x)
                count += image.pixelColor(x, y) == QColor(200, 0, 195);
        return count;
    };
    EXPECT_GT(colourPixels(), 10);   // the caption and the arrow
    // The flag takes away the caption's colour as well as the arrow, so not a single pixel of that
    // colour may remain.
    f.list.SetDontShowSortArrow(0, TRUE);
    EXPECT_EQ(colourPixels(), 0);
}

TEST(GLHeaderCtrl, TheListsHeaderWindowLaysOutItsCaptionLines)
{
    // One line keeps the header's default height; two make it twice the height of "F" in the
    // header's font. The rows start below it either way.
    for (const char* caption : {"Ποσότητα", "Ποσότητα\nπαραγγελίας"}) {
        SCOPED_TRACE(caption);
        // The list starts without columns, so the caption under test belongs to the only one and
        // alone decides the number of lines.
        ListOnParent f(0);
        f.list.InsertColumnEx(0, CString(caption), LVCFMT_LEFT, 80);
        f.list.AddRow("1");
        QApplication::processEvents();
        CHeaderCtrl* header = f.list.GetHeaderCtrl();   // LVM_GETHEADER: the subclassed header
        ASSERT_EQ(header, f.list.GetGlHeaderCtrl());
        auto* widget = dynamic_cast<tv::ListHeader*>(header->GetWidget());
        ASSERT_NE(widget, nullptr);
        const int expected =
            f.list.GetHeaderLines() == 1 ? widget->DefaultHeight() : 2 * QFontMetrics(widget->font()).height();
        // HDM_LAYOUT takes the area shared by header and rows. It returns the header's place in
        // WINDOWPOS and moves the top of the area below the header: with a font 15 high, two lines
        // give cy = 30 and top = 30.
        RECT area{0, 0, 400, 250};
        WINDOWPOS place{};
        HDLAYOUT layout{&area, &place};
        ASSERT_TRUE(::SendMessage(header->GetSafeHwnd(), HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout)));
        EXPECT_EQ(place.cy, expected);
        EXPECT_EQ(area.top, expected);
        CRect shown;
        header->GetWindowRect(&shown);
        f.list.ScreenToClient(&shown);
        EXPECT_EQ(shown.Height(), expected);
        CRect row;
        ASSERT_TRUE(f.list.GetItemRect(0, &row, 0));
        // The real windows must agree with the calculated layout; otherwise the header would cover
        // the first row or leave a gap above it.
        EXPECT_EQ(row.top, shown.bottom);
    }
}

TEST(GLHeaderCtrl, AClickOnACaptionSortsTheList)
{
    ListOnParent f(2);
    for (const char* t : {"β", "α", "γ"})
        f.list.AddRow(t, t);
    QApplication::processEvents();
    auto* header = qobject_cast<QHeaderView*>(f.list.GetHeaderCtrl()->GetWidget());
    ASSERT_NE(header, nullptr);
    QWidget* target = header->viewport();
    const QPoint at(50, header->height() / 2);   // on the ordered column's caption
    // A click needs both events at the same point. The release reports no button as held, because
    // the buttons argument is the state after the event.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    }
    // The click turns the ordered column round to direction 0, which is descending: the rows
    // entered as β, α, γ now run from γ down to α.
    EXPECT_EQ(f.list.GetSortOrder(0), 0);
    EXPECT_EQ(f.list.GetItemText(0, 0), CString("γ"));
    EXPECT_EQ(f.list.GetItemText(2, 0), CString("α"));
}

TEST(GLListCtrl, PairedListsScrollTogether)
{
    ListOnParent f(1);
    CGLListCtrl companion;
    ASSERT_TRUE(companion.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 120), &f.parent, 1002));
    companion.InsertColumnEx(0, CString("Β"), LVCFMT_LEFT, 50);
    // Both lists need far more rows than fit in their windows, or the scroll positions 40 and 70
    // used below would lie outside their ranges.
    for (int i = 0; i < 300; ++i) {
        f.list.AddRow("α");
        companion.AddRow("β");
    }
    f.list.SetSynchroCtrl(&companion);
    companion.SetSynchroCtrl(&f.list);
    QApplication::processEvents();   // the views lay their scroll ranges out
    // Called on the one list, it must move both to 40. The drag further down starts at the
    // companion and tests the link in the other direction.
    f.list.VertSynchro(SB_THUMBTRACK, 40, nullptr);   // a drag passed on to the companion
    EXPECT_EQ(companion.GetScrollPos(SB_VERT), 40);
    EXPECT_EQ(f.list.GetScrollPos(SB_VERT), 40);
    // A drag of the companion's own bar moves this list too.
    qobject_cast<tv::ListView*>(companion.GetWidget())->verticalScrollBar()->setValue(70);
    EXPECT_EQ(f.list.GetScrollPos(SB_VERT), 70);
    // Both links are taken apart before the companion is destroyed, so neither list is left to
    // follow the other during the cleanup.
    f.list.SetSynchroCtrl(nullptr);
    companion.SetSynchroCtrl(nullptr);
    companion.DestroyWindow();
}

TEST(GLListCtrl, ACompanionLinkDiesWithEitherList)
{
    // One way, as the lookup dialog links its grid to the companion list, and both ways.
    for (const bool bothWays : {false, true}) {
        SCOPED_TRACE(bothWays ? "both ways" : "one way");
        ListOnParent f(1);
        f.list.AddRow("α");
        // Held by pointer so that it can be destroyed while the list linked to it is still in use.
        auto companion = std::make_unique<CGLListCtrl>();
        ASSERT_TRUE(companion->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 120), &f.parent, 1002));
        companion->InsertColumnEx(0, CString("Β"), LVCFMT_LEFT, 50);
        companion->AddRow("β");
        f.list.SetSynchroCtrl(companion.get());
        if (bothWays)
            companion->SetSynchroCtrl(&f.list);
        companion->DestroyWindow();
        companion.reset();
        // The link is cleared even in the one-way case, where the test gave the companion no link
        // back to this list.
        EXPECT_EQ(f.list.m_pSynchroCtrl, nullptr);
        f.list.SetFocusedItem(0, TRUE, TRUE);   // walks the companion links
        f.list.VertSynchro(SB_THUMBTRACK, 0, nullptr);
    }
    // The list that follows goes first: the companion outlives it and keeps no trace of it.
    CGLListCtrl companion;
    // The fixture is held by pointer so that its list can go first, while the companion, which
    // here never gets a window, lives to the end of the test.
    auto follower = std::make_unique<ListOnParent>(1);
    follower->list.SetSynchroCtrl(&companion);
    follower.reset();
}

TEST(GLPrintDialog, TemplateFollowsTheSetupFlagWhateverTheCallerAsked)
{
    // The caller's flag contradicts the first argument on purpose. FALSE must give the print
    // template and TRUE the set-up template, each with its own enabling flag.
    CGLPrintDialog print(FALSE, PD_ENABLESETUPTEMPLATE);
    EXPECT_EQ(print.m_pd.nTemplateId, static_cast<UINT>(IDD_GLPRINT));
    EXPECT_TRUE(print.m_pd.Flags & PD_ENABLEPRINTTEMPLATE);
    CGLPrintDialog setup(TRUE, PD_ENABLEPRINTTEMPLATE);
    EXPECT_EQ(setup.m_pd.nTemplateId, static_cast<UINT>(IDD_GLPRINTSETUP));
    EXPECT_TRUE(setup.m_pd.Flags & PD_ENABLESETUPTEMPLATE);
    CGLPageSetupDialog page;
    EXPECT_EQ(page.m_dwFlags, 0x800Au);
    // Checked only where no default printer exists, since what the layout holds otherwise depends
    // on the machine.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        EXPECT_EQ(page.m_pLayout, nullptr);   // no printer: no defaults to copy
    }
}

TEST(GLPrintDialog, WithoutAPrinterTheDialogOffersAPdfFile)
{
    // The PDF entry is expected only when no printer is installed, so the test has nothing to show
    // on a machine that has one.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a printer is installed";
    CGLPrintDialog dialog(FALSE);
    QString listed;
    tv::test::ModalScript script([&listed](CDialog* d) {
        CString text;
        d->GetDlgItem(1139)->GetWindowText(text);
        listed = text.qt();
        d->EndDialog(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(listed, QStringLiteral("PDF"));
    // The printer name stays empty for the PDF choice, yet a device must still be created to print
    // to.
    EXPECT_TRUE(dialog.m_strPrinter.IsEmpty());
    EXPECT_NE(dialog.CreatePrinterDevice(), nullptr);
}

TEST(GLHeaderCtrl, HotAndPressedItemsHaveTheirOwnFace)
{
    ListOnParent f(2);
    tv::ListView* view = qobject_cast<tv::ListView*>(f.list.GetWidget());
    ASSERT_NE(view, nullptr);
    tv::ListHeader* header = view->Header();
    QWidget* target = header->viewport();
    const int y = header->height() / 2;
    // A point 50 pixels into the second item, so that the first item stays untouched and serves as
    // the comparison.
    const QPoint onSecond(header->sectionViewportPosition(1) + 50, y);
    // The face of each item at a point clear of its caption and edges.
    auto faces = [header, y] {
        QImage image(header->size(), QImage::Format_ARGB32);
        header->render(&image);
        std::pair<QColor, QColor> out;
        out.first = image.pixelColor(header->sectionViewportPosition(0) + 5, y);
        out.second = image.pixelColor(header->sectionViewportPosition(1) + 5, y);
        return out;
    };
    auto colour = [](COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); };
    // A move carries no button of its own, while a press and a release name the left one. The last
    // argument is what is held after the event, which is why the release passes none.
    auto send = [target](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    };
    EXPECT_EQ(faces().second, colour(CGLHeaderCtrl::FaceColour(FALSE, FALSE)));
    send(QEvent::MouseMove, onSecond, Qt::NoButton);
    EXPECT_EQ(faces().second, colour(CGLHeaderCtrl::FaceColour(FALSE, TRUE)));
    EXPECT_EQ(faces().first, colour(CGLHeaderCtrl::FaceColour(FALSE, FALSE)));
    send(QEvent::MouseButtonPress, onSecond, Qt::LeftButton);
    // A pressed item is still under the pointer, so both flags are expected; after the release it
    // goes back to hot, not to normal.
    EXPECT_EQ(faces().second, colour(CGLHeaderCtrl::FaceColour(TRUE, TRUE)));
    send(QEvent::MouseButtonRelease, onSecond, Qt::NoButton);
    EXPECT_EQ(faces().second, colour(CGLHeaderCtrl::FaceColour(FALSE, TRUE)));
    QEvent leave(QEvent::Leave);
    // The leave event goes to the header widget itself, unlike the mouse events, which go to its
    // viewport.
    QCoreApplication::sendEvent(header, &leave);
    EXPECT_EQ(faces().second, colour(CGLHeaderCtrl::FaceColour(FALSE, FALSE)));
    // If the two faces had the same colour, the checks for press and release above could not tell
    // one state from the other.
    EXPECT_NE(CGLHeaderCtrl::FaceColour(TRUE, TRUE), CGLHeaderCtrl::FaceColour(FALSE, TRUE));
}

TEST(GLPrintDialog, PropertiesSetThePaperOfThePrintOut)
{
    CGLPrintDialog dialog(FALSE);
    // One script serves two dialogs. The print dialog's pass opens the properties, which run the
    // script again from inside it, so the nested pass ends before the outer one goes on.
    tv::test::ModalScript script([](CDialog* d) {
        if (dynamic_cast<CGLPageSetupDialog*>(d)) {
            // The properties of the chosen printer: landscape with a 25 mm left margin.
            d->CheckRadioButton(IDC_PRN_RADIO1, IDC_PRN_RADIO2, IDC_PRN_RADIO2);
            d->SetDlgItemText(IDC_PRN_MARGIN_LEFT, u"25");
            d->SendMessage(WM_COMMAND, IDOK, 0);
            return;
        }
        // Returns when the properties dialog has been closed, so the IDOK that follows confirms
        // the print dialog with the new paper already taken over.
        d->SendMessage(WM_COMMAND, static_cast<WPARAM>(MAKELONG(IDC_PRN_PROPERTIES, BN_CLICKED)), 0);
        d->SendMessage(WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // One run for the print dialog and one for its properties; a lower count would mean that the
    // button opened nothing.
    EXPECT_EQ(script.Runs(), 2);
    ASSERT_NE(dialog.m_pLayout, nullptr);
    EXPECT_EQ(dialog.m_orientation, QPageLayout::Landscape);
    EXPECT_EQ(dialog.m_pLayout->orientation(), QPageLayout::Landscape);
    EXPECT_DOUBLE_EQ(dialog.m_pLayout->margins(QPageLayout::Millimeter).left(), 25.0);
}

TEST(GLPrintDialog, PageSetupSampleTakesTheShapeOfThePaper)
{
    // The sample page has the paper's proportions in either orientation, centred in its box,
    // its shadows along its right and bottom edges.
    struct Shape {
        CRect page, right, bottom;
    };
    std::vector<Shape> shapes;
    CGLPageSetupDialog page;
    tv::test::ModalScript script([&shapes](CDialog* d) {
        // Brings a control's rectangle into the dialog's client coordinates, so that the page and
        // its shadows can be compared with each other.
        auto rectOf = [d](int id) {
            CRect r;
            d->GetDlgItem(id)->GetWindowRect(&r);
            d->ScreenToClient(&r);
            return r;
        };
        auto shape = [&] { shapes.push_back({rectOf(IDC_PRN_SAMPLE), rectOf(IDC_PRN_SHADOW_RIGHT), rectOf(IDC_PRN_SHADOW_BOTTOM)}); };
        // Each entry keeps its page size as item data, so the paper is found without relying on
        // its displayed name. SetCurSel does not notify the parent, so the selection message is
        // sent by hand.
        auto choosePaper = [d](QPageSize::PageSizeId paper) {
            auto* sizes = static_cast<CComboBox*>(d->GetDlgItem(IDC_PRN_PAPER_SIZE));
            for (int i = 0; i < sizes->GetCount(); ++i)
                if (sizes->GetItemData(i) == static_cast<DWORD_PTR>(paper))
                    sizes->SetCurSel(i);
            d->SendMessage(WM_COMMAND, static_cast<WPARAM>(MAKELONG(IDC_PRN_PAPER_SIZE, CBN_SELCHANGE)),
                           reinterpret_cast<LPARAM>(sizes->GetSafeHwnd()));
        };
        choosePaper(QPageSize::A4);
        shape();
        d->CheckRadioButton(IDC_PRN_RADIO1, IDC_PRN_RADIO2, IDC_PRN_RADIO2);
        // CheckRadioButton only sets the marks. The click notification is what makes the dialog
        // redraw its sample, so it is sent separately.
        d->SendMessage(WM_COMMAND, static_cast<WPARAM>(MAKELONG(IDC_PRN_RADIO2, BN_CLICKED)),
                       reinterpret_cast<LPARAM>(d->GetDlgItem(IDC_PRN_RADIO2)->GetSafeHwnd()));
        shape();
        choosePaper(QPageSize::Letter);
        shape();
        d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    page.DoModal();
    // A fatal check, because the lines below index the three shapes: A4 portrait, A4 landscape and
    // Letter landscape.
    ASSERT_EQ(shapes.size(), 3u);
    const CRect portrait = shapes[0].page;
    const CRect landscape = shapes[1].page;
    // A4 gives 297 / 210, about 1.41. The tolerance of 0.05 allows for sides rounded to whole
    // pixels.
    EXPECT_NEAR(double(portrait.Height()) / portrait.Width(), 297.0 / 210.0, 0.05);
    EXPECT_NEAR(double(landscape.Width()) / landscape.Height(), 297.0 / 210.0, 0.05);
    EXPECT_GT(landscape.Width(), portrait.Width());
    EXPECT_NEAR(portrait.CenterPoint().x, landscape.CenterPoint().x, 1);
    EXPECT_NEAR(portrait.CenterPoint().y, landscape.CenterPoint().y, 1);
    // The orientation is still landscape from the step before. Letter gives 11 / 8.5, about 1.29,
    // which lies more than the tolerance away from A4's 1.41, so a sample that ignored the new
    // paper would fail.
    EXPECT_NEAR(double(shapes[2].page.Width()) / shapes[2].page.Height(), 11.0 / 8.5, 0.05);
    for (const Shape& s : shapes) {
        EXPECT_EQ(s.right.left, s.page.right);
        EXPECT_EQ(s.right.Height(), s.page.Height());
        EXPECT_EQ(s.bottom.top, s.page.bottom);
        EXPECT_EQ(s.bottom.Width(), s.page.Width());
    }
}

TEST(GLPrintDialog, PageSetupChoosesThePrinterThroughThePrintSetup)
{
    CGLPageSetupDialog page;
    bool landscape = false;
    tv::test::ModalScript script([&landscape](CDialog* d) {
        // The page set-up comes first and falls through to its printer button; the print set-up it
        // opens then takes this branch, chooses landscape and closes with OK.
        if (auto* setup = dynamic_cast<CGLPrintDialog*>(d)) {
            EXPECT_EQ(setup->m_pd.nTemplateId, static_cast<UINT>(IDD_GLPRINTSETUP));
            d->CheckRadioButton(IDC_PRN_RADIO1, IDC_PRN_RADIO2, IDC_PRN_RADIO2);
            d->SendMessage(WM_COMMAND, IDOK, 0);
            return;
        }
        d->SendMessage(WM_COMMAND, static_cast<WPARAM>(MAKELONG(IDC_PRN_PRINTER, BN_CLICKED)), 0);
        // Read after the nested set-up has closed: the orientation chosen there must already be
        // marked in the page set-up before it is confirmed.
        landscape = d->IsDlgButtonChecked(IDC_PRN_RADIO2) == BST_CHECKED;
        d->SendMessage(WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(page.DoModal(), IDOK);
    EXPECT_TRUE(landscape);
    ASSERT_NE(page.m_pLayout, nullptr);
    EXPECT_EQ(page.m_pLayout->orientation(), QPageLayout::Landscape);
}

TEST(GLPrintDialog, TheFileMenusPageSetUpStartsFromTheApplicationsPrinterAndChangesNothing)
{
    // The page set-up shows the application's paper and orientation with the command's margins
    // of 1, 1, 2, 2 hundredths of a millimetre (0 mm in the boxes); what is chosen in it is
    // discarded, OK or not.
    tv::print::TestPrinter laser;
    laser.name = "HP LaserJet";
    laser.port = "LPT1:";
    for (const int answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer);
        tv::print::InstallPrinters({laser}, "HP LaserJet");
        tv::print::PrintOutput letter;
        letter.printer = laser.name;
        // The layout has no margins of its own, so the ones found in the dialog must come from the
        // command and not from the selected printer.
        letter.layout = QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF());
        tv::print::SelectPrinter(tv::print::PrinterDevNames(letter.printer), tv::print::OutputDevMode(letter), TRUE);

        // The starting values differ from the expected ones, so a dialog that never opened cannot
        // pass the checks below.
        UINT shownTemplate = 0;
        QPageSize::PageSizeId shownPaper = QPageSize::Custom;
        bool shownLandscape = false;
        QStringList shownMargins;
        QMarginsF margins;
        tv::test::ModalScript script([&](CDialog* d) {
            auto* page = dynamic_cast<CGLPageSetupDialog*>(d);
            ASSERT_NE(page, nullptr);
            shownTemplate = d->m_nTemplateId;
            auto* sizes = static_cast<CComboBox*>(d->GetDlgItem(IDC_PRN_PAPER_SIZE));
            ASSERT_NE(sizes, nullptr);
            shownPaper = static_cast<QPageSize::PageSizeId>(sizes->GetItemData(sizes->GetCurSel()));
            shownLandscape = d->IsDlgButtonChecked(IDC_PRN_RADIO2) == BST_CHECKED;
            for (int id : {IDC_PRN_MARGIN_LEFT, IDC_PRN_MARGIN_TOP, IDC_PRN_MARGIN_RIGHT, IDC_PRN_MARGIN_BOTTOM}) {
                CString text;
                d->GetDlgItemText(id, text);
                shownMargins << text.qt();
            }
            ASSERT_NE(page->m_pLayout, nullptr);
            margins = page->m_pLayout->margins(QPageLayout::Millimeter);
            // A choice the command must not keep.
            sizes->SetCurSel(sizes->FindStringExact(-1, CString(QPageSize(QPageSize::A3).name()).GetString()));
            d->CheckRadioButton(IDC_PRN_RADIO1, IDC_PRN_RADIO2, IDC_PRN_RADIO1);
            d->SendMessage(WM_COMMAND, static_cast<WPARAM>(answer), 0);
        });
        CTVWinApp app;
        // The command goes straight to the application object. TRUE means that it was handled, and
        // by then the modal dialog has already been answered by the script.
        EXPECT_TRUE(app.OnCmdMsg(ID_FILE_PAGE_SETUP, CN_COMMAND, nullptr, nullptr));
        EXPECT_EQ(script.Runs(), 1);
        EXPECT_EQ(shownTemplate, static_cast<UINT>(IDD_GLPAGESETUP));
        EXPECT_EQ(shownPaper, QPageSize::Letter);
        EXPECT_TRUE(shownLandscape);
        // The boxes show whole millimetres, so 0.01 and 0.02 appear as 0. The layout keeps the
        // exact values, which are checked next.
        EXPECT_EQ(shownMargins, (QStringList{"0", "0", "0", "0"}));
        EXPECT_NEAR(margins.left(), 0.01, 1e-9);
        EXPECT_NEAR(margins.top(), 0.01, 1e-9);
        EXPECT_NEAR(margins.right(), 0.02, 1e-9);
        EXPECT_NEAR(margins.bottom(), 0.02, 1e-9);

        // The application's settings are read afresh after the dialog. Letter and landscape must
        // come back for IDOK just as for IDCANCEL.
        HGLOBAL mode = nullptr;
        ASSERT_TRUE(tv::print::GetPrinterDeviceDefaults(nullptr, &mode));
        const std::optional<QPageLayout> kept = tv::print::DevModeLayout(mode);
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(kept->pageSize().id(), QPageSize::Letter);
        EXPECT_EQ(kept->orientation(), QPageLayout::Landscape);
    }
    // Ends the use of the installed test printer, so that what runs afterwards sees the system's
    // own printers again.
    tv::print::UseSystemPrinters();
}
