// The bars and small windows of the library: the toolbar with its labels, find box and
// three-state images, the status bar, logo pane and info bars of a frame, the progress window,
// the input box, and the date-time picker, list box, tab control, colour picker and mapped
// bitmap button.
#include "tools/gallery/Gallery.h"
#include "tools/gallery/GalleryControlsCommon.h"

#include "platform/mfc/WinApp.h"
#include "platform/rc/Resources.h"
#include "tvframelib/controls/XStatusBar.h"
#include "platform/mfc/MsgBox.h"
#include "tvframelib/controls/MappedBitmapButton.h"
#include "tvframelib/controls/ProgressWnd.h"
#include "tvframelib/controls/XDateTimeCtrl.h"
#include "tvframelib/controls/XEdit.h"
#include "tvframelib/controls/XInputBox.h"
#include "tvframelib/controls/XMenuBar.h"
#include "tvframelib/controls/XTabCtrl.h"
#include "tvframelib/controls/XToolBar.h"
#include "tvframelib/params/GetPrmEditCtrl.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// Resource numbers shared by RegisterGalleryResources, which stores the samples under them, and
// the pages, which load them by the same number.
constexpr UINT kGalleryToolbar = 29001;
constexpr UINT kGalleryLogo = 29002;
constexpr UINT kGalleryButtons = 29003;
constexpr UINT kGalleryMenu = 29004;

using tv::gallery::BmpOf;

// Seven 16 x 15 glyphs on the toolbar mask colour: new, open, the find placeholder's (left
// blank: the find box takes its place), refresh, delete, print, F10.
QImage ToolbarStrip()
{
    // Cell i starts at x = 16 * i, which the drawing below writes out: 48 + 2 lies in cell 3,
    // refresh. Cell 2, from 32 to 47, is skipped. The order must match the command ids given to
    // SampleModule.
    QImage strip(7 * 16, 15, QImage::Format_RGB32);
    strip.fill(QColor(192, 192, 192));
    QPainter p(&strip);
    // Smoothed edges would mix the glyph colours with the background, and those mixed pixels would
    // no longer equal the mask colour, leaving a grey fringe.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(3, 1, 9, 12);                                     // new: a page
    p.setBrush(QColor(230, 190, 40));
    p.drawRect(16 + 1, 4, 13, 9);                                // open: a folder
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 120, 0), 2));
    // Qt measures arcs in sixteenths of a degree: starting at 30 degrees and spanning 300 leaves a
    // gap of 60 degrees on the right-hand side.
    p.drawArc(48 + 2, 2, 11, 11, 30 * 16, 300 * 16);             // refresh: a circle arrow
    p.setPen(QPen(QColor(200, 0, 0), 2));
    p.drawLine(64 + 3, 3, 64 + 12, 12);                          // delete: a cross
    p.drawLine(64 + 12, 3, 64 + 3, 12);
    p.setPen(Qt::black);
    p.setBrush(QColor(90, 90, 160));
    p.drawRect(80 + 2, 6, 12, 6);                                // print: a printer
    p.setBrush(Qt::white);
    p.drawRect(80 + 5, 2, 6, 4);
    p.setBrush(QColor(0, 90, 200));
    p.drawEllipse(96 + 3, 2, 10, 10);                            // F10: a disc
    return strip;
}

// The popup of every top-level item: images for the commands of the toolbar, a check mark,
// a disabled item, accelerator texts and a separator.
constexpr tv::gallery::SampleMenuItem kFileMenu[] = {
    {"&Νέο\tCtrl+N", ID_TARVO_NEW, 0},
    {"Ά&νοιγμα...\tCtrl+O", ID_TARVO_OPEN, 0},
    {"", 0, MF_SEPARATOR},
    {"&Ανανέωση\tF5", ID_TARVO_REFRESH, 0},
    {"&Γραμμή εργαλείων", 0xE800, MF_CHECKED},
    {"&Διαγραφή\tDel", ID_TARVO_DELETE, MF_GRAYED},
    {"&Έξοδος", 0xE141, 0},
};
// An index into kFileMenu that counts the separator: 0 new, 1 open, 2 separator, 3 refresh.
// Inserting an entry before refresh moves the highlight.
constexpr int kHighlightedItem = 3;

void RegisterGalleryResources()
{
    // Several pages call this function, and the flag survives between them, so the module is built
    // and registered once per process.
    static bool done = false;
    if (done)
        return;
    done = true;
    // A 0 in the list is a separator and uses no image. The seven other ids take the seven cells
    // of the strip in order, the find command getting the blank one.
    auto module = tv::gallery::SampleModule(QStringLiteral("GalleryControls2"), kGalleryToolbar,
                                            {ID_TARVO_NEW, ID_TARVO_OPEN, 0, ID_TARVO_FIND, ID_TARVO_REFRESH, ID_TARVO_DELETE, 0,
                                             ID_TARVO_PRINT, ID_TARVO_F10},
                                            ToolbarStrip());
    QImage logo(24, 24, QImage::Format_RGB32);
    logo.fill(QColor(0, 70, 140));
    {
        // Painters here live in inner blocks so that they have finished with their image before
        // BmpOf reads it.
        QPainter p(&logo);
        p.setPen(QPen(Qt::white, 3));
        p.drawLine(5, 12, 19, 12);
        p.drawLine(12, 5, 12, 19);
    }
    module->bitmaps[tv::rc::Key(kGalleryLogo)] = BmpOf(logo);
    // The print preview's "next page" button in its four states: normal, pressed, focused,
    // disabled; the greys follow the button colours.
    QImage buttons(4 * 24, 24, QImage::Format_RGB32);
    buttons.fill(QColor(192, 192, 192));
    {
        QPainter p(&buttons);
        const QColor arrows[] = {QColor(0, 0, 0), QColor(0, 0, 128), QColor(0, 0, 0), QColor(128, 128, 128)};
        for (int i = 0; i < 4; ++i) {
            // The pressed state moves its arrow one pixel to the right: for i = 1 the cell starts
            // at 24 but x is 25, so the triangle runs from 33 to 42 instead of 32 to 41. The edges
            // keep using i * 24.
            const int x = i * 24 + (i == 1 ? 1 : 0);
            p.setPen(QColor(255, 255, 255));
            p.drawLine(i * 24, 0, i * 24 + 22, 0);
            p.setPen(QColor(128, 128, 128));
            p.drawLine(i * 24, 23, i * 24 + 23, 23);
            p.setBrush(arrows[i]);
            p.setPen(Qt::NoPen);
            const QPoint tri[] = {QPoint(x + 8, 6), QPoint(x + 17, 12), QPoint(x + 8, 18)};
            p.drawPolygon(tri, 3);
            // Cell 2, the focused state, has the same black arrow as the normal one; the dotted
            // frame is what tells them apart.
            if (i == 2) {
                p.setPen(QPen(Qt::black, 1, Qt::DotLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(i * 24 + 3, 3, 17, 17);
            }
        }
    }
    module->bitmaps[tv::rc::Key(kGalleryButtons)] = BmpOf(buttons);
    // The five captions share one popup, so kFileMenu opens under whichever is chosen.
    module->menus[tv::rc::Key(kGalleryMenu)] = tv::gallery::SampleMenu(
        {"&Αρχείο", "&Επεξεργασία", "&Εμφάνιση", "&Παραγγελίες", "&Βοήθεια"}, kFileMenu, std::size(kFileMenu));
    // Comes last, when the toolbar, both bitmaps and the menu are in the module.
    tv::rc::RegisterModule(module);
}

// A frame-like window that lays its bars out top to bottom; delete and print are disabled.
class BarsHost : public tv::gallery::CommandHost {
public:
    BarsHost() : CommandHost({ID_TARVO_DELETE, ID_TARVO_PRINT}) {}
};

// The customers' window with the gallery's toolbar loaded, set up and brought up to date.
bool OpenToolbarHost(BarsHost& host, CXToolBar& bar, QString* error)
{
    // Must come before LoadToolBar, which finds the strip by its number in the registered module.
    RegisterGalleryResources();
    if (!tv::gallery::ShowPageWindow(host, u"Πελάτες", 640, 90, error))
        return false;
    // On failure the window is already open and the callers return at once, so it is destroyed
    // here. After a success it stays open and the calling page has to destroy it.
    if (!bar.Create(&host) || !bar.LoadToolBar(kGalleryToolbar, 1)) {
        *error = QStringLiteral("the toolbar cannot be loaded");
        host.DestroyWindow();
        return false;
    }
    bar.Initialize();
    // Brings the buttons in line with the host's command states, so delete and print, which
    // BarsHost names as disabled, are shown that way. It needs the loaded buttons and so follows
    // LoadToolBar.
    bar.OnUpdateCmdUI(&host, TRUE);
    return true;
}

} // namespace

TV_GALLERY_PAGE("controls2-toolbar")
{
    BarsHost host;
    CXToolBar bar;
    if (!OpenToolbarHost(host, bar, error))
        return false;
    // The find box is a separate edit window owned by the bar, and the pointer is null when there
    // is none.
    if (bar.m_pFindEdit)
        bar.m_pFindEdit->SetWindowText(u"Παπαδόπουλος");
    CRect client;
    host.GetClientRect(&client);
    // No frame arranges the bar here, so it is placed by hand: the full client width, with the
    // height the bar itself asks for.
    bar.MoveWindow(0, 0, client.Width(), bar.CalcFixedLayout(TRUE, TRUE).cy);
    const bool ok = tv::gallery::Render(&host, pngPath);
    host.DestroyWindow();
    return ok;
}

TV_GALLERY_PAGE("controls2-statusbars")
{
    RegisterGalleryResources();
    CWnd host;
    if (!tv::gallery::ShowPageWindow(host, u"Καρτέλα πελάτη", 520, 220, error))
        return false;
    CRect client;
    host.GetClientRect(&client);
    const int width = client.Width();

    CInfoBar info;
    info.Create(&host);
    info.SetText(CString("Καρτέλα πελατών και προμηθευτών της εταιρείας"));
    info.SetBitmap(kGalleryLogo);
    // The text, bitmap and available width are given before the height is asked for, as the layout
    // result is read once and the windows below are placed from it.
    info.SetAvailableWidth(width);
    const int infoHeight = info.CalcFixedLayout(TRUE, TRUE).cy;
    info.MoveWindow(0, 0, width, infoHeight);

    CInfoBarEx caption;
    caption.Create(WS_CHILD | WS_VISIBLE | CBRS_TOP, &host, 3001, 36);
    caption.SetText(CString("Παραγγελίες προς προμηθευτή"), CMFCCaptionBar::ALIGN_LEFT);
    // Positions build on the info bar's height. If that were 30, the caption bar would run from 36
    // to 72 and the logo pane from 80 to 120, so a taller info bar pushes both down.
    caption.MoveWindow(0, infoHeight + 6, width, 36);

    CXLogoPane logo;
    logo.Create(CString("TVSuite Φαρμακείο"), WS_VISIBLE, &host, 3002);
    logo.MoveWindow(8, infoHeight + 50, 260, 40);

    CXStatusBar status;
    status.Create(&host);
    // Separator ids are not tied to key indicators such as Caps Lock, so the panes show the texts
    // set below by index.
    const UINT panes[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
    status.SetIndicators(panes, 3);
    // Panes 1 and 2 get widths of 60 and 40; pane 0 is given none here.
    status.SetPaneInfo(1, ID_SEPARATOR, SBPS_NORMAL, 60);
    status.SetPaneInfo(2, ID_SEPARATOR, SBPS_NORMAL, 40);
    status.SetPaneText(0, CString("Εισαγωγή νέου πελάτη"));
    status.SetPaneText(1, CString("Εγγρ. 12"));
    status.SetPaneText(2, CString("ΚΕΦ"));
    // At least 20 pixels: a layout height of 17 becomes 20, while 23 stays. The explicit <int> is
    // needed because cy is a LONG and std::max wants both arguments of one type.
    const int statusHeight = std::max<int>(status.CalcFixedLayout(TRUE, TRUE).cy, 20);
    status.MoveWindow(0, client.Height() - statusHeight, width, statusHeight);

    const bool ok = tv::gallery::Render(&host, pngPath);
    host.DestroyWindow();
    return ok;
}

TV_GALLERY_PAGE("controls2-progress")
{
    CProgressWnd progress;
    progress.SetPersistent(FALSE);
    if (!progress.Create(nullptr, u"Εισαγωγή ειδών", TRUE)) {
        *error = QStringLiteral("the progress window cannot be created");
        return false;
    }
    // The bar and the text are set separately and have to agree: position 312 in a range of 480
    // fills 65 percent, and the same two numbers go into the text.
    progress.SetRange(0, 480, 1);
    progress.SetText(u"Εισαγωγή του αρχείου ειδών του προμηθευτή\nΓραμμή %d από %d", 312, 480);
    progress.SetPos(312);
    const bool ok = tv::gallery::Render(&progress, pngPath);
    progress.DestroyWindow();
    return ok;
}

TV_GALLERY_PAGE("controls2-inputbox")
{
    bool ok = false;
    // DoModal blocks, so the box is drawn from inside it by this hook, which then closes it. The
    // hook goes in before DoModal and is cleared straight after, because it refers to `ok` and
    // other names of this function.
    tv::SetModalHook([&](CDialog* dialog) {
        ok = tv::gallery::Render(dialog, pngPath);
        dialog->EndDialog(IDCANCEL);
    });
    CXInputBox box;
    // Caption, prompt, text and choices are filled before DoModal, since the hook draws the box
    // while that call is running.
    box.m_strCaption = CString("Αποθήκευση κριτηρίων");
    box.m_strPrompt = CString("Δώστε την περιγραφή των κριτηρίων που θα αποθηκευτούν:");
    box.m_strText = CString("Πωλήσεις Ιανουαρίου");
    for (const char* choice : {"Μόνο για μένα", "Για την ομάδα", "Για όλους"})
        box.m_lstChoices.AddTail(CString(choice));
    box.DoModal();
    tv::SetModalHook({});
    if (!ok)
        *error = QStringLiteral("the input box cannot be drawn");
    return ok;
}

TV_GALLERY_PAGE("controls2-entry")
{
    RegisterGalleryResources();
    CWnd host;
    if (!tv::gallery::ShowPageWindow(host, u"Καρτέλα πελάτη", 560, 300, error))
        return false;
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    CXTabCtrl tabs;
    tabs.Create(child, CRect(8, 8, 352, 200), &host, 100);
    CWnd pages[3];
    const char* captions[] = {"Γενικά", "Διευθύνσεις", "Σημειώσεις"};
    for (int i = 0; i < 3; ++i) {
        // The pages are made hidden and with a token size of 10 x 10; AddTab hands them to the tab
        // control, which is the one to place and show them.
        pages[i].CreateEx(0, u"", u"", WS_CHILD, 0, 0, 10, 10, host.m_hWnd, nullptr);
        tabs.AddTab(&pages[i], CString(captions[i]).GetString(), 200 + i);
    }
    CStatic dateLabel;
    // The parent is the first page, so this label, the date, and the list with its label belong to
    // the first tab, and their coordinates count from the page's corner, not the host's.
    dateLabel.Create(u"Ημ. εγγραφής:", WS_CHILD | WS_VISIBLE, CRect(14, 14, 110, 32), &pages[0], 301);
    CXDateTimeCtrl date;
    date.Create(child, CRect(116, 12, 250, 34), &pages[0], 302);
    // Starts zeroed, so the time fields read midnight. A fixed date instead of today's keeps the
    // picture the same from one run to the next.
    SYSTEMTIME day{};
    day.wYear = 2026;
    day.wMonth = 12;
    day.wDay = 14;
    date.SetTime(&day);
    CStatic listLabel;
    listLabel.Create(u"Περιοχή:", WS_CHILD | WS_VISIBLE, CRect(14, 46, 110, 64), &pages[0], 303);
    CXListBox areas;
    areas.Create(child | WS_BORDER, CRect(116, 44, 320, 150), &pages[0], 304);
    for (const char* area : {"Αθήνα", "Θεσσαλονίκη", "Πάτρα", "Ηράκλειο", "Λάρισα"})
        areas.AddString(CString(area));
    // The list box is created without LBS_SORT, so index 1 is the second string added,
    // "Θεσσαλονίκη".
    areas.SetCurSel(1);

    CStatic colourLabel;
    colourLabel.Create(u"Χρώμα κάρτας:", WS_CHILD | WS_VISIBLE, CRect(368, 20, 470, 38), &host, 110);
    CColourPicker colour;
    colour.Create(u"", child, CRect(474, 14, 540, 40), &host, 111);
    colour.SetStrColor(CString("2060C0"));
    CMappedBitmapButton button;
    button.Create(u"", child | BS_OWNERDRAW, CRect(368, 60, 400, 92), &host, 112);
    button.LoadBitmapA(kGalleryButtons);
    // Takes the size from the loaded bitmap, so it follows the load; the rectangle given to Create
    // mainly fixes the top left corner.
    button.SizeToContent();
    const bool ok = tv::gallery::Render(&host, pngPath);
    host.DestroyWindow();
    return ok;
}

TV_GALLERY_PAGE("controls2-menubar")
{
    RegisterGalleryResources();
    CWnd frame;
    if (!tv::gallery::ShowPageWindow(frame, u"Φαρμακείο", 520, 80, error))
        return false;
    CXMenuBar bar;
    if (!bar.Create(&frame, 0xE81A) || !bar.LoadMenu(kGalleryMenu)) {
        *error = QStringLiteral("the menu bar cannot be loaded");
        return false;
    }
    // The popup's commands use the same ids as the toolbar's buttons, which is how new, open,
    // refresh and delete come by their images.
    bar.LoadToolBarImages(kGalleryToolbar);
    bar.MoveWindow(0, 0, 520, bar.CalcFixedLayout(TRUE, TRUE).cy);
    // The window opened 80 pixels high; it is made taller before the grab so that the image has
    // room for the popup painted into it below.
    frame.MoveWindow(0, 0, 520, 250);
    bar.SelectHotItem(0);
    bar.ShowKeyboardCues(TRUE);
    bar.SetButtonPressed(0, TRUE);
    // Lets the pending resize and repaint take effect, so the grab shows the taller frame and the
    // pressed first button.
    QApplication::processEvents();
    // An opened popup would be a window of its own and missing from a grab of the frame, so the
    // frame is captured first and the popup is painted onto this image.
    QImage shot = frame.GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The first popup open under its button, its items owner-drawn by the bar.
    CRect button;
    // The rectangle is in the bar's coordinates; the bar sits at (0, 0) of the frame, so it serves
    // for the image as well.
    bar.GetItemRect(0, &button);
    std::vector<MEASUREITEMSTRUCT> sizes;
    int width = 0;
    // A first pass measures the entries, because the popup is as wide as its widest item and that
    // must be known before the first one is drawn.
    for (const tv::gallery::SampleMenuItem& entry : kFileMenu) {
        MEASUREITEMSTRUCT size;
        size.CtlType = ODT_MENU;
        size.itemID = entry.id;
        // Separators have id 0; they are not sent to the bar and get a fixed height of 9 pixels.
        if (entry.id != 0)
            bar.SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&size));
        else
            size.itemHeight = 9;
        // The system adds the width of its check-mark column to an owner-drawn item.
        width = std::max(width, static_cast<int>(size.itemWidth) + 15);
        sizes.push_back(size);
    }
    {
        CDC dc;
        dc.AttachDevice(&shot);
        // Leaves three pixels below the button and, with `left`, three at the side for the popup's
        // border, drawn after the items.
        int y = button.bottom + 3;
        const int left = button.left + 3;
        // Keeps the start of the first item, as y moves down with the loop and the border needs
        // both ends.
        int top = y;
        for (size_t i = 0; i < sizes.size(); ++i) {
            const tv::gallery::SampleMenuItem& entry = kFileMenu[i];
            const int height = static_cast<int>(sizes[i].itemHeight);
            if (entry.id == 0) {
                dc.FillSolidRect(left, y, width, height, GetSysColor(COLOR_MENU));
                // A line one pixel high in the middle of the separator: with a height of 9 it lies
                // at y + 4, one pixel short of either side.
                dc.FillSolidRect(left + 1, y + height / 2, width - 2, 1, GetSysColor(COLOR_BTNSHADOW));
            } else {
                DRAWITEMSTRUCT item;
                item.CtlType = ODT_MENU;
                item.itemID = entry.id;
                // Translates the menu flags into the owner-draw states that the bar expects in
                // WM_DRAWITEM; the highlight comes from the entry's index, not from a flag.
                item.itemState = (entry.flags & MF_CHECKED ? ODS_CHECKED : 0) | (entry.flags & MF_GRAYED ? ODS_GRAYED : 0) |
                                 (static_cast<int>(i) == kHighlightedItem ? ODS_SELECTED : 0);
                item.hDC = dc.GetSafeHdc();
                item.rcItem = RECT{left, y, left + width, y + height};
                bar.SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
            }
            y += height;
        }
        // Drawn after the loop, when y is the bottom of the last item. Three pixels are added on
        // the four sides: if the items took 129 pixels, the border would be 135 high.
        dc.Draw3dRect(left - 3, top - 3, width + 6, y - top + 6, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
        // The device context is detached from the image before the image is saved.
        dc.ReleaseDevice();
    }
    // This page saves its own composed image instead of going through Render, so it also has to
    // make sure the target folder exists.
    QDir().mkpath(QFileInfo(pngPath).absolutePath());
    const bool ok = shot.save(pngPath, "PNG");
    frame.DestroyWindow();
    return ok;
}

// The toolbar torn off its window: a small tool window with the bar's title and no system menu
// (so no close box), as the toolbar asks of its floating frame.
TV_GALLERY_PAGE("controls2-toolbar-floating")
{
    BarsHost host;
    CXToolBar bar;
    if (!OpenToolbarHost(host, bar, error))
        return false;
    // The title and the docking styles are set while the bar is still in its host, before Float
    // puts it in a frame of its own.
    bar.SetWindowText(u"Εργαλεία πελατών");
    bar.EnableDocking(CBRS_ALIGN_ANY);
    // The frame is asked for once floating has succeeded; a null frame counts as the same failure,
    // since the drawing below needs it.
    if (!bar.Float(CPoint(40, 40)) || !bar.GetFloatingFrame()) {
        *error = QStringLiteral("the toolbar does not float");
        host.DestroyWindow();
        return false;
    }
    // The floating frame is drawn, not the host, because the bar has moved into it.
    const bool ok = tv::gallery::Render(bar.GetFloatingFrame(), pngPath);
    host.DestroyWindow();
    return ok;
}
