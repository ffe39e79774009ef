// The frame furniture that the window layer draws through its owners: a menu bar in a rebar
// band with its owner-drawn popup, a toolbar with a drop-down button, plain controls painted
// in the colours their window answers, and an owner-drawn status pane.
#include "tools/gallery/Gallery.h"
#include "tools/gallery/GalleryControlsCommon.h"

#include "platform/mfc/Controls.h"
#include "platform/mfc/Gdi.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/ReBar.h"
#include "platform/rc/Resources.h"
#include "tvframelib/controls/XMenuBar.h"
#include "tvframelib/controls/XStatusBar.h"
#include "tvframelib/controls/XToolBar.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <iterator>

namespace {

constexpr UINT kLayerMenu = 29101;
constexpr UINT kLayerToolbar = 29102;

void RegisterLayerResources()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QImage strip(3 * 16, 15, QImage::Format_RGB32);
    strip.fill(QColor(192, 192, 192));
    {
        QPainter p(&strip);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(3, 1, 9, 12);                      // new: a page
        p.setBrush(QColor(230, 190, 40));
        p.drawRect(16 + 1, 4, 13, 9);                 // open: a folder
        p.setBrush(QColor(90, 90, 160));
        p.drawRect(32 + 2, 6, 12, 6);                 // print: a printer
    }
    auto module = tv::gallery::SampleModule(QStringLiteral("GalleryControlsLayer"), kLayerToolbar,
                                            {ID_TARVO_NEW, ID_TARVO_OPEN, 0, ID_TARVO_PRINT}, strip);
    const tv::gallery::SampleMenuItem items[] = {{"&Νέα παραγγελία\tCtrl+N", ID_TARVO_NEW, 0},
                                                 {"Ά&νοιγμα...\tCtrl+O", ID_TARVO_OPEN, 0},
                                                 {"", 0, MF_SEPARATOR},
                                                 {"&Εκτύπωση\tCtrl+P", ID_TARVO_PRINT, 0},
                                                 {"&Γραμμή κατάστασης", 0xE801, MF_CHECKED},
                                                 {"&Έξοδος", 0xE141, MF_GRAYED}};
    module->menus[tv::rc::Key(kLayerMenu)] =
        tv::gallery::SampleMenu({"&Αρχείο", "&Παραγγελίες", "&Βοήθεια"}, items, std::size(items));
    tv::rc::RegisterModule(module);
}

// A frame that enables every command but printing.
class LayerFrame : public tv::gallery::CommandHost {
public:
    LayerFrame() : CommandHost({ID_TARVO_PRINT}) {}
};

// A window whose labels and edits answer the colour requests: a dark title strip, a pale
// yellow required field.
class ColouredForm : public CWnd {
public:
    CBrush title{RGB(0, 70, 140)};
    CBrush required{RGB(255, 250, 200)};
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind)
    {
        const int id = wnd ? wnd->GetDlgCtrlID() : 0;
        if (id == 101) {
            dc->SetTextColor(RGB(255, 255, 255));
            return title;
        }
        if (id == 103 && kind == CTLCOLOR_EDIT) {
            dc->SetTextColor(RGB(128, 0, 0));
            return required;
        }
        return CWnd::OnCtlColor(dc, wnd, kind);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ColouredForm, CWnd)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

// The status bar's owner-drawn pane: the connection state on a green or red light.
class LightStatusBar : public CXStatusBar {
public:
    void DrawItem(LPDRAWITEMSTRUCT item) override
    {
        if (item->itemID != 1) {
            CXStatusBar::DrawItem(item);
            return;
        }
        CDC* dc = CDC::FromHandle(item->hDC);
        CRect r(item->rcItem);
        dc->FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
        dc->FillSolidRect(r.left + 3, r.top + (r.Height() - 10) / 2, 10, 10, RGB(0, 170, 0));
        r.left += 17;
        dc->SetBkMode(TRANSPARENT);
        dc->DrawText(CString("Συνδεδεμένο"), &r, DT_SINGLELINE | DT_VCENTER);
    }
};

} // namespace

TV_GALLERY_PAGE("controls-layer-rebar-menu")
{
    RegisterLayerResources();
    LayerFrame frame;
    if (!tv::gallery::ShowPageWindow(frame, u"Παραγγελίες φαρμακείου", 480, 260, error))
        return false;
    CReBar rebar;
    CXMenuBar menuBar;
    if (!rebar.Create(&frame) || !menuBar.Create(&rebar, 0xE81A) || !rebar.AddBar(&menuBar, nullptr, nullptr, RBBS_NOGRIPPER) ||
        !menuBar.LoadMenu(kLayerMenu)) {
        *error = QStringLiteral("the menu bar cannot be put in its rebar band");
        return false;
    }
    menuBar.LoadToolBarImages(kLayerToolbar);
    CXToolBar toolBar;
    if (!toolBar.Create(&frame) || !toolBar.LoadToolBar(kLayerToolbar, 1)) {
        *error = QStringLiteral("the toolbar cannot be loaded");
        return false;
    }
    toolBar.Initialize();
    toolBar.SetButtonStyle(3, toolBar.GetButtonStyle(3) | TBSTYLE_DROPDOWN);
    toolBar.SetExtendedStyle(TBSTYLE_EX_DRAWDDARROWS);
    toolBar.OnUpdateCmdUI(&frame, TRUE);
    frame.RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST);
    menuBar.ShowKeyboardCues(TRUE);
    menuBar.SetButtonPressed(1, TRUE);
    QApplication::processEvents();
    QImage shot = frame.GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);

    // The second popup as the layer shows it: prepared by the bar (owner-drawn items), then
    // measured and drawn by it, the fourth item lit.
    CMenu* popup = menuBar.GetMenu()->GetSubMenu(1);
    menuBar.SetCurrentItem(1);
    menuBar.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup->GetSafeHmenu()), 1);
    const QImage shown = tv::RenderPopupMenu(popup, &menuBar, 3);
    CRect button;
    menuBar.GetItemRect(1, &button);
    menuBar.ClientToScreen(&button);
    frame.ScreenToClient(&button);
    {
        QPainter p(&shot);
        p.drawImage(button.left, button.bottom, shown);
    }
    QDir().mkpath(QFileInfo(pngPath).absolutePath());
    const bool ok = !shown.isNull() && shot.save(pngPath, "PNG");
    frame.DestroyWindow();
    return ok;
}

TV_GALLERY_PAGE("controls-layer-colours")
{
    ColouredForm form;
    if (!tv::gallery::ShowPageWindow(form, u"Στοιχεία προμηθευτή", 420, 190, error))
        return false;
    CStatic title;
    title.Create(u"  Προμηθευτής φαρμάκων", WS_CHILD | WS_VISIBLE, CRect(0, 0, 420, 26), &form, 101);
    CStatic label;
    label.Create(u"Επωνυμία:", WS_CHILD | WS_VISIBLE, CRect(12, 40, 110, 60), &form, 102);
    CEdit name;
    name.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(115, 38, 400, 60), &form, 103);
    name.SetWindowText(u"Φαρμακαποθήκη Αττικής Α.Ε.");
    CStatic label2;
    label2.Create(u"Α.Φ.Μ.:", WS_CHILD | WS_VISIBLE, CRect(12, 70, 110, 90), &form, 104);
    CEdit vat;
    vat.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(115, 68, 260, 90), &form, 105);
    vat.SetWindowText(u"094014201");
    CButton active;
    active.Create(u"Ενεργός", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(115, 98, 260, 118), &form, 106);
    active.SetCheck(BST_CHECKED);
    LightStatusBar status;
    status.Create(&form);
    const UINT panes[] = {ID_SEPARATOR, ID_SEPARATOR};
    status.SetIndicators(panes, 2);
    status.SetPaneInfo(1, ID_SEPARATOR, SBT_OWNERDRAW, 110);
    status.SetPaneText(0, CString("Έτοιμο"));
    form.RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
    const bool ok = tv::gallery::Render(&form, pngPath);
    form.DestroyWindow();
    return ok;
}
