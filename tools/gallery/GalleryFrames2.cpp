// The main frame with its shortcut bar, status bar and two forms, and the window manager.
#include "tools/gallery/Gallery.h"

#include "platform/rc/Resources.h"
#include "tvframelib/frame/TVMainFrame.h"
#include "tvframelib/frame/WindowManagerDlg.h"

#include <memory>
#include <vector>

namespace {

// A main frame with sample folders, shortcuts and two MDI children.
bool BuildFrame(CTVMainFrame& frame, std::vector<std::unique_ptr<CWnd>>& children, QString* error)
{
    if (!frame.LoadFrame(CString("Brevanto - Φαρμακείο Παπαδόπουλου"), CRect(0, 0, 900, 600))) {
        *error = QStringLiteral("the main frame cannot be created");
        return false;
    }
    frame.CreateStatusBar();
    frame.m_wndStatusBar.SetPaneText(0, CString("Έτοιμο"));
    if (frame.CreateOutBar() != 1) {
        *error = QStringLiteral("the shortcut bar cannot be created");
        return false;
    }
    COutBarCtrl& bar = frame.m_wndOutBar;
    const int tasks = bar.AddFolder(CString("Εργασίες"));
    for (const char* item : {"Πελάτες", "Προμηθευτές", "Είδη αποθήκης", "Παραγγελίες"})
        bar.InsertItem(tasks, -1, CString(item), -1);
    bar.AddFolder(CString("Αναφορές"));
    bar.AddFolder(CString("Ρυθμίσεις"));
    for (const char* title : {"Καρτέλα πελάτη", "Παραγγελία προς προμηθευτή"}) {
        auto child = std::make_unique<CWnd>();
        child->CreateEx(0, u"", CString(title).GetString(), WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, 20, 20, 360, 240,
                        frame.m_wndMDIClient.GetSafeHwnd(), nullptr);
        children.push_back(std::move(child));
    }
    frame.m_wndMDIClient.SendMessage(WM_MDICASCADE);
    frame.ShowWindow(SW_SHOW);
    return true;
}

} // namespace

TV_GALLERY_PAGE("frame-mainframe")
{
    CTVMainFrame frame;
    std::vector<std::unique_ptr<CWnd>> children;
    if (!BuildFrame(frame, children, error))
        return false;
    return tv::gallery::Render(&frame, pngPath);
}

TV_GALLERY_PAGE("frame-windowmanager")
{
    CTVMainFrame frame;
    std::vector<std::unique_ptr<CWnd>> children;
    if (!BuildFrame(frame, children, error))
        return false;
    CWindowManagerDlg dialog(&frame.m_wndMDIClient, &frame);
    const tv::rc::DialogTemplate* library = CWindowManagerDlg::LibraryTemplate();
    if (!library || !dialog.CreateIndirect(library, &frame)) {
        *error = QStringLiteral("the window manager cannot be created");
        return false;
    }
    dialog.ShowWindow(SW_SHOW);
    const bool ok = tv::gallery::Render(&dialog, pngPath);
    dialog.DestroyWindow();
    return ok;
}
