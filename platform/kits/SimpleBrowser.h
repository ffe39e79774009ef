// SimpleBrowser: the browser kit of the HTML printing dialog, standing where a dialog's
// placeholder control stands. It holds one HTML document (written, or loaded from a local
// file), prints it with a page header and footer, and tells its parent what happens through
// WM_NOTIFY with the codes below, as the kit's browser control does.
//
//  1. Every operation does nothing (FALSE) until CreateFromControl has found its control.
//  2. Navigate reads local files only (a path or a file: URL); any other address fails after
//     the before-navigate notification, without loading anything.
//  3. Printing goes to the print responder when one is set (tests, the gallery), else to the
//     application's printer; without one (or when the user is to be asked) the program's print
//     dialog chooses, which offers a PDF file on a machine without printers. A cancelled
//     dialog or an output that cannot be written rejects the print command.
#pragma once

#include "platform/mfc/Messages.h"
#include "platform/mfc/Wnd.h"

#include <QtCore/QString>
#include <functional>
#include <memory>

class QTextDocument;

class SimpleBrowser {
public:
    // WM_NOTIFY codes, in the order of the kit's notifications.
    enum NotificationCode : UINT {
        BeforeNavigate2 = 0,
        DocumentComplete,
        DownloadBegin,
        ProgressChange,
        DownloadComplete,
        NavigateComplete2,
        StatusTextChange,
        TitleChange,
        PrintStarted,
        PrintFinished,
    };
    // The record WM_NOTIFY carries: the address or text of the text-carrying notifications,
    // the progress numbers of ProgressChange.
    struct Notification {
        NMHDR hdr;
        CString text;
        long progress = 0;
        long progressMax = 0;
    };

    SimpleBrowser();
    ~SimpleBrowser();
    SimpleBrowser(const SimpleBrowser&) = delete;
    SimpleBrowser& operator=(const SimpleBrowser&) = delete;

    // Takes the place of control `id` of `parent` (which is hidden). FALSE without the control.
    BOOL CreateFromControl(CWnd* parent, UINT id);
    BOOL IsCreated() const { return m_parent != nullptr; }
    void Show(BOOL show);
    // Empties the document.
    void Clear();
    // Appends html to the current document.
    void Write(const CString& html);
    // Loads a local file as the document (see invariant 2); FALSE when it cannot be read.
    BOOL Navigate(const CString& address);
    // Prints the document; header and footer texts go on every page. FALSE when the print is
    // rejected (no control, no printer, the print dialog cancelled).
    BOOL Print(const CString& header, const CString& footer, BOOL noPrompt);
    // The document's HTML as written (empty after Clear).
    const QString& Html() const { return m_html; }

private:
    void Notify(UINT code, const CString& text = CString(), long progress = 0, long progressMax = 0);

    CWnd* m_parent = nullptr;
    UINT m_id = 0;
    QString m_html;
};

namespace tv {

// One print of a SimpleBrowser.
struct BrowserPrintRequest {
    QString html;
    QString header;
    QString footer;
    bool noPrompt = true;
};
// Takes the browsers' prints instead of the printer; answers whether the print was accepted.
// An empty function restores printing.
using BrowserPrintResponder = std::function<bool(const BrowserPrintRequest&)>;
void SetBrowserPrintResponder(BrowserPrintResponder responder);

} // namespace tv
