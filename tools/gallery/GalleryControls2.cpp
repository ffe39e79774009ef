// The bars of the library: the toolbar with its labels, find box and three-state images, and
// the status bar, logo pane and info bars of a frame.
#include "tools/gallery/Gallery.h"

#include "platform/mfc/WinApp.h"
#include "platform/rc/Resources.h"
#include "tvframelib/controls/XStatusBar.h"
#include "tvframelib/controls/XEdit.h"
#include "tvframelib/controls/XToolBar.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <algorithm>

namespace {

constexpr UINT kGalleryToolbar = 29001;
constexpr UINT kGalleryLogo = 29002;

// A BMP file of the image (24 bits, bottom-up), as a resource script's bitmap would be.
QByteArray BmpOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    return bytes;
}

// Seven 16 x 15 glyphs on the toolbar mask colour: new, open, the find placeholder's (left
// blank: the find box takes its place), refresh, delete, print, F10.
QImage ToolbarStrip()
{
    QImage strip(7 * 16, 15, QImage::Format_RGB32);
    strip.fill(QColor(192, 192, 192));
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(3, 1, 9, 12);                                     // new: a page
    p.setBrush(QColor(230, 190, 40));
    p.drawRect(16 + 1, 4, 13, 9);                                // open: a folder
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 120, 0), 2));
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

void RegisterGalleryResources()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    auto module = std::make_shared<tv::rc::Module>();
    module->name = QStringLiteral("GalleryControls2");
    module->kind = static_cast<int>(tv::rc::ModuleKind::Library);
    tv::rc::ToolbarTemplate bar;
    bar.buttons = {ID_TARVO_NEW, ID_TARVO_OPEN, 0, ID_TARVO_FIND, ID_TARVO_REFRESH, ID_TARVO_DELETE, 0,
                   ID_TARVO_PRINT, ID_TARVO_F10};
    module->toolbars[tv::rc::Key(kGalleryToolbar)] = bar;
    module->bitmaps[tv::rc::Key(kGalleryToolbar)] = BmpOf(ToolbarStrip());
    QImage logo(24, 24, QImage::Format_RGB32);
    logo.fill(QColor(0, 70, 140));
    {
        QPainter p(&logo);
        p.setPen(QPen(Qt::white, 3));
        p.drawLine(5, 12, 19, 12);
        p.drawLine(12, 5, 12, 19);
    }
    module->bitmaps[tv::rc::Key(kGalleryLogo)] = BmpOf(logo);
    tv::rc::RegisterModule(module);
}

// A frame-like window that lays its bars out top to bottom.
class BarsHost : public CWnd {
public:
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
    {
        if (code != static_cast<int>(CN_UPDATE_COMMAND_UI))
            return CWnd::OnCmdMsg(id, code, extra, info);
        if (info)
            return TRUE;
        auto* ui = static_cast<CCmdUI*>(extra);
        ui->Enable(id != ID_TARVO_DELETE && id != ID_TARVO_PRINT);
        return TRUE;
    }
};

} // namespace

TV_GALLERY_PAGE("controls2-toolbar")
{
    RegisterGalleryResources();
    BarsHost host;
    if (!host.CreateEx(0, u"", u"Πελάτες", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 90, nullptr, nullptr)) {
        *error = QStringLiteral("the host window cannot be created");
        return false;
    }
    CXToolBar bar;
    if (!bar.Create(&host) || !bar.LoadToolBar(kGalleryToolbar, 1)) {
        *error = QStringLiteral("the toolbar cannot be loaded");
        return false;
    }
    bar.Initialize();
    bar.OnUpdateCmdUI(&host, TRUE);
    if (bar.m_pFindEdit)
        bar.m_pFindEdit->SetWindowText(u"Παπαδόπουλος");
    CRect client;
    host.GetClientRect(&client);
    bar.MoveWindow(0, 0, client.Width(), bar.CalcFixedLayout(TRUE, TRUE).cy);
    const bool ok = tv::gallery::Render(&host, pngPath);
    host.DestroyWindow();
    return ok;
}

TV_GALLERY_PAGE("controls2-statusbars")
{
    RegisterGalleryResources();
    CWnd host;
    if (!host.CreateEx(0, u"", u"Καρτέλα πελάτη", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 520, 220, nullptr, nullptr)) {
        *error = QStringLiteral("the host window cannot be created");
        return false;
    }
    CRect client;
    host.GetClientRect(&client);
    const int width = client.Width();

    CInfoBar info;
    info.Create(&host);
    info.SetText(CString("Καρτέλα πελατών και προμηθευτών της εταιρείας"));
    info.SetBitmap(kGalleryLogo);
    info.SetAvailableWidth(width);
    const int infoHeight = info.CalcFixedLayout(TRUE, TRUE).cy;
    info.MoveWindow(0, 0, width, infoHeight);

    CInfoBarEx caption;
    caption.Create(WS_CHILD | WS_VISIBLE | CBRS_TOP, &host, 3001, 36);
    caption.SetText(CString("Παραγγελίες προς προμηθευτή"), CMFCCaptionBar::ALIGN_LEFT);
    caption.MoveWindow(0, infoHeight + 6, width, 36);

    CXLogoPane logo;
    logo.Create(CString("TVSuite Φαρμακείο"), WS_VISIBLE, &host, 3002);
    logo.MoveWindow(8, infoHeight + 50, 260, 40);

    CXStatusBar status;
    status.Create(&host);
    const UINT panes[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
    status.SetIndicators(panes, 3);
    status.SetPaneInfo(1, ID_SEPARATOR, SBPS_NORMAL, 60);
    status.SetPaneInfo(2, ID_SEPARATOR, SBPS_NORMAL, 40);
    status.SetPaneText(0, CString("Εισαγωγή νέου πελάτη"));
    status.SetPaneText(1, CString("Εγγρ. 12"));
    status.SetPaneText(2, CString("ΚΕΦ"));
    const int statusHeight = std::max<int>(status.CalcFixedLayout(TRUE, TRUE).cy, 20);
    status.MoveWindow(0, client.Height() - statusHeight, width, statusHeight);

    const bool ok = tv::gallery::Render(&host, pngPath);
    host.DestroyWindow();
    return ok;
}
