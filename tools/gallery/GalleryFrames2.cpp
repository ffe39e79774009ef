// The main frame with its menu, toolbar, date bar, info bar, shortcut bar, status bar and two
// forms in their MDI child frames, and the window manager.
#include "tools/gallery/Gallery.h"

#include "platform/mfc/Controls.h"
#include "platform/rc/Resources.h"
#include "tests/frameapp/FrameAppIds.h"
#include "tvframelib/frame/InitFrame.h"
#include "tvframelib/frame/InitMDI.h"
#include "tvframelib/frame/TVMainFrame.h"
#include "tvframelib/frame/TVMainFrameEx.h"
#include "tvframelib/frame/WindowManagerDlg.h"

#include <memory>
#include <vector>

namespace {

// A form of sample fields as an application's form view shows them.
class SampleForm : public CWnd, public CInitMDI, public IFrameView {
public:
    SampleForm(const char* id, std::vector<std::pair<const char*, const char*>> fields) : m_id(id), m_fields(std::move(fields))
    {
        SetOwnerWnd(this);
        SetMenuID(IDR_FRAMEAPP_CUSTOMER);
    }
    CWnd* ViewWnd() override { return this; }
    CInitMDI* ViewMixin() override { return this; }
    CString GetFVUID() const override { return m_id; }
    void OnCancel() override {}
    BOOL CreateViewWindow(CWnd* frame, UINT id) override
    {
        if (!CreateEx(0, u"", u"", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), frame, id))
            return FALSE;
        int y = 12;
        for (const auto& [label, value] : m_fields) {
            auto text = std::make_unique<CStatic>();
            text->Create(CString(label).GetString(), WS_CHILD | WS_VISIBLE, CRect(12, y + 3, 132, y + 21), this);
            auto edit = std::make_unique<CEdit>();
            edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(136, y, 330, y + 22), this, static_cast<UINT>(1000 + m_controls.size()));
            edit->SetWindowText(CString(value));
            m_controls.push_back(std::move(text));
            m_controls.push_back(std::move(edit));
            y += 28;
        }
        return TRUE;
    }

private:
    CString m_id;
    std::vector<std::pair<const char*, const char*>> m_fields;
    std::vector<std::unique_ptr<CWnd>> m_controls;
};

struct FrameContents {
    std::vector<std::unique_ptr<SampleForm>> forms;
    std::vector<std::unique_ptr<CTVMDIChildWnd>> frames;
    ~FrameContents()
    {
        for (auto& frame : frames)
            if (frame->GetSafeHwnd())
                frame->DestroyWindow();
    }
};

// Two forms of sample fields in MDI child frames of `frame` (three with `third`).
bool AddForms(CTVMainFrame& frame, FrameContents& contents, QString* error, bool third = false)
{
    const std::pair<const char*, std::vector<std::pair<const char*, const char*>>> forms[] = {
        {"Καρτέλα πελάτη", {{"Κωδικός", "ΠΕΛ-0042"}, {"Επωνυμία", "Ιωάννου Μαρία"}, {"Πόλη", "Θεσσαλονίκη"}, {"Τηλέφωνο", "2310 555 123"}}},
        {"Παραγγελία προς προμηθευτή", {{"Προμηθευτής", "Φαρμακαποθήκη Αττικής"}, {"Ημερομηνία", "15/12/2026"}, {"Γραμμές", "12"}}},
        {"Είδη αποθήκης", {{"Κωδικός", "ΕΙΔ-1187"}, {"Περιγραφή", "Παρακεταμόλη 500mg"}, {"Απόθεμα", "36"}}},
    };
    for (const auto& [title, fields] : forms) {
        if (!third && contents.frames.size() == 2)
            break;
        auto form = std::make_unique<SampleForm>(title, fields);
        auto child = std::make_unique<CTVMDIChildWnd>();
        child->m_bAutoDelete = FALSE;
        child->m_pView = form.get();
        child->m_pMainWnd = &frame;
        if (!child->ShowMdiFrame()) {
            *error = QStringLiteral("a form frame cannot be created");
            return false;
        }
        child->SetWindowText(CString(title));
        // in tabbed groups the client places its windows
        if (!frame.m_wndMDIClient.AreTabbedGroups())
            child->MoveWindow(20 + 40 * static_cast<int>(contents.frames.size()), 20 + 40 * static_cast<int>(contents.frames.size()), 440, 260);
        contents.forms.push_back(std::move(form));
        contents.frames.push_back(std::move(child));
    }
    return true;
}

// The frame window with the test application's menu, toolbar and date bar.
template <class Frame>
bool StartFrame(Frame& frame, QString* error)
{
    if (!frame.LoadFrame(CString("Brevanto - Φαρμακείο Παπαδόπουλου"), CRect(0, 0, 1000, 680))) {
        *error = QStringLiteral("the main frame cannot be created");
        return false;
    }
    frame.LoadMenuID(IDR_FRAMEAPP_MAIN);
    if (!frame.CreateToolBar(IDR_FRAMEAPP_MAIN) || !frame.CreateDateTimeBar()) {
        *error = QStringLiteral("the toolbar or the date bar cannot be created");
        return false;
    }
    return true;
}

// A main frame with its bars, sample folders and shortcuts and two forms.
bool BuildFrame(CTVMainFrame& frame, FrameContents& contents, QString* error)
{
    if (!StartFrame(frame, error))
        return false;
    frame.m_wndInfoBar.Create(&frame);
    frame.SetInfoBarText(CString("Παραγγελίες προς προμηθευτές"));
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
    if (!AddForms(frame, contents, error))
        return false;
    frame.ShowWindow(SW_SHOW);
    frame.RecalcLayout();
    return true;
}

// The feature-pack frame with its menu bar, toolbar, date bar, caption bar (with a bitmap) and
// status bar, and two forms in tabs (three with `third`).
bool BuildFrameEx(CTVMainFrameEx& frame, FrameContents& contents, QString* error, bool third = false)
{
    if (!StartFrame(frame, error))
        return false;
    frame.m_wndInfoBar.Create(WS_CHILD | WS_VISIBLE | CBRS_TOP, &frame, 59400);
    frame.SetInfoBarText(CString("Παραγγελίες προς προμηθευτές"), IDR_TVDATEBAR);
    frame.CreateStatusBar();
    frame.m_wndStatusBar.SetPaneText(0, CString("Έτοιμο"));
    if (!AddForms(frame, contents, error, third))
        return false;
    frame.ShowWindow(SW_SHOW);
    frame.RecalcLayout();
    return true;
}

} // namespace

TV_GALLERY_PAGE("frame-mainframe-ex")
{
    CTVMainFrameEx frame;
    FrameContents children;
    if (!BuildFrameEx(frame, children, error))
        return false;
    return tv::gallery::Render(&frame, pngPath);
}

TV_GALLERY_PAGE("frame-mainframe")
{
    CTVMainFrame frame;
    FrameContents children;
    if (!BuildFrame(frame, children, error))
        return false;
    return tv::gallery::Render(&frame, pngPath);
}

// Renders `dialog` (a window manager) made from the library's template over `frame`.
static bool RenderWindowsDialog(CWindowManagerDlg& dialog, CWnd& frame, const QString& pngPath, QString* error)
{
    const tv::rc::DialogTemplate* library = CWindowManagerDlg::LibraryTemplate();
    if (!library || !dialog.CreateIndirect(library, &frame)) {
        *error = QStringLiteral("the windows dialog cannot be created");
        return false;
    }
    dialog.ShowWindow(SW_SHOW);
    const bool ok = tv::gallery::Render(&dialog, pngPath);
    dialog.DestroyWindow();
    return ok;
}

TV_GALLERY_PAGE("frame-windowmanager")
{
    CTVMainFrame frame;
    FrameContents children;
    if (!BuildFrame(frame, children, error))
        return false;
    CWindowManagerDlg dialog(&frame.m_wndMDIClient, &frame);
    return RenderWindowsDialog(dialog, frame, pngPath, error);
}

TV_GALLERY_PAGE("frame-mainframe-ex-tabgroups")
{
    CTVMainFrameEx frame;
    FrameContents children;
    if (!BuildFrameEx(frame, children, error, true))
        return false;
    // the last form in a group of its own beside the other two
    if (!frame.m_wndMDIClient.NewTabGroup(TRUE)) {
        *error = QStringLiteral("no second tab group");
        return false;
    }
    return tv::gallery::Render(&frame, pngPath);
}

TV_GALLERY_PAGE("frame-windows-dialog-ex")
{
    CTVMainFrameEx frame;
    FrameContents children;
    if (!BuildFrameEx(frame, children, error, true))
        return false;
    CWindowsDialogEx dialog(&frame.m_wndMDIClient, &frame);
    return RenderWindowsDialog(dialog, frame, pngPath, error);
}
