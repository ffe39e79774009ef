// CPrintHtml: prints an HTML document (or a list of HTML pages, one per printed page) through
// the browser kit, without showing it. The caller fills the title and the pages (or the
// document itself), optionally the page header and footer and the prompt flag, and runs the
// dialog modally; the dialog ends by itself when the browser reports the print finished.
//
// Invariants:
//  1. With pages, the document is rebuilt from them (the list is emptied): a Windows-1253
//     head with the title written as given, the pages joined by page-break elements, the
//     first page without one. Without pages the document is printed as the caller left it.
//  2. The header and footer handed to the print are single blanks unless the caller sets
//     them, so the browser's own page header and footer settings are not used.
//  3. Notifications only add to the notification log; the print-finished one also closes
//     the dialog. Without a browser nothing prints and the dialog waits for "Cancel".
#pragma once

#include "platform/kits/SimpleBrowser.h"
#include "platform/mfc/Collections.h"
#include "tvframelib/frame/ADODialog.h"
#include "tvframelib/print/HtmlPrintResource.h"


class CPrintHtml : public CADODialog {
public:
    explicit CPrintHtml(CWnd* parent = nullptr);

    // Appends text and "\r\n" to the event log.
    void Event(const CString& text);
    void OnClearEventsNotifications();
    // The document that BuildDocument makes of the pages and the title (see invariant 1).
    static CString BuildDocument(const CString& title, const CStringList& pages);

    CString m_strHtml;
    CString m_strTitle;
    CString m_strEvents;
    CString m_strNotifications;
    CString m_strPrintHeader;
    CString m_strPrintFooter;
    CStringList m_lstPages;
    SimpleBrowser m_Browser;
    BOOL m_bNoPrompt = TRUE;

protected:
    BOOL OnInitDialog() override;
    void OnURL_Navigate();
    void OnWrite();
    void OnClear();
    void OnPrint();
    void PrintDocument();

    void OnBeforeNavigate2(NMHDR* header, LRESULT* result);
    void OnDocumentComplete(NMHDR* header, LRESULT* result);
    void OnDownloadBegin(NMHDR* header, LRESULT* result);
    void OnProgressChange(NMHDR* header, LRESULT* result);
    void OnDownloadComplete(NMHDR* header, LRESULT* result);
    void OnNavigateComplete2(NMHDR* header, LRESULT* result);
    void OnStatusTextChange(NMHDR* header, LRESULT* result);
    void OnTitleChange(NMHDR* header, LRESULT* result);
    void OnPrintStarted(NMHDR* header, LRESULT* result);
    void OnPrintFinished(NMHDR* header, LRESULT* result);

    DECLARE_MESSAGE_MAP()

private:
    void Log(const char* name, NMHDR* header, LRESULT* result, bool withText);
};
