/*
 * Prints an HTML document from a hidden browser inside a modal dialog, without any action by the
 * user. OnInitDialog creates the browser, merges waiting pages into m_strHtml and calls
 * PrintDocument, which writes that text and starts the print. From then on the browser drives the
 * dialog through notifications: the handlers add lines to m_strNotifications, and OnPrintFinished
 * also posts the close message that ends the modal loop. The caller therefore has to fill the
 * pages or document, header, footer and prompt flag before running the dialog.
 */
#include "tvframelib/print/HtmlPrint.h"

#include "platform/mfc/Gdi.h"

namespace {

// The constructor puts this text in m_strHtml, so it is what gets printed when the caller sets
// neither a document nor pages.
const char* const kSampleDocument =
    "<html><body><p>Εκτύπωση HTML</p></body></html>";

} // namespace

// Each entry ties a browser notification to the control id the browser is created with in
// OnInitDialog. Without the PrintFinished entry the dialog would not end by itself.
BEGIN_MESSAGE_MAP(CPrintHtml, CADODialog)
    ON_NOTIFY(SimpleBrowser::BeforeNavigate2, IDC_PRINT_HTML_BROWSER, OnBeforeNavigate2)
    ON_NOTIFY(SimpleBrowser::DocumentComplete, IDC_PRINT_HTML_BROWSER, OnDocumentComplete)
    ON_NOTIFY(SimpleBrowser::DownloadBegin, IDC_PRINT_HTML_BROWSER, OnDownloadBegin)
    ON_NOTIFY(SimpleBrowser::ProgressChange, IDC_PRINT_HTML_BROWSER, OnProgressChange)
    ON_NOTIFY(SimpleBrowser::DownloadComplete, IDC_PRINT_HTML_BROWSER, OnDownloadComplete)
    ON_NOTIFY(SimpleBrowser::NavigateComplete2, IDC_PRINT_HTML_BROWSER, OnNavigateComplete2)
    ON_NOTIFY(SimpleBrowser::StatusTextChange, IDC_PRINT_HTML_BROWSER, OnStatusTextChange)
    ON_NOTIFY(SimpleBrowser::TitleChange, IDC_PRINT_HTML_BROWSER, OnTitleChange)
    ON_NOTIFY(SimpleBrowser::PrintStarted, IDC_PRINT_HTML_BROWSER, OnPrintStarted)
    ON_NOTIFY(SimpleBrowser::PrintFinished, IDC_PRINT_HTML_BROWSER, OnPrintFinished)
END_MESSAGE_MAP()

CPrintHtml::CPrintHtml(CWnd* parent)
    : CADODialog(IDD_PRINT_HTML, parent), m_strHtml(kSampleDocument), m_strPrintHeader(" "), m_strPrintFooter(" ")
{
}

void CPrintHtml::Event(const CString& text)
{
    m_strEvents += text + CString("\r\n");
}

void CPrintHtml::OnClearEventsNotifications()
{
    m_strEvents.Empty();
    m_strNotifications.Empty();
}

// With pages A and B the body becomes A, the break element, then B. An empty list gives a document
// with an empty body.
CString CPrintHtml::BuildDocument(const CString& title, const CStringList& pages)
{
    CString html("<html>\r\n");
    html += CString("<HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1253\"><TITLE>") + title +
            CString("</TITLE>\r\n");
    html += CString("</HEAD><body topmargin=\"0\" leftmargin=\"0\">\r\n");
    bool first = true;
    for (POSITION pos = pages.GetHeadPosition(); pos;) {
        const CString page = pages.GetNext(pos);
        // The break goes before each page but the first, so no blank sheet comes out at either
        // end.
        if (!first)
            html += CString("<br clear=all style='page-break-before:always'>\r\n");
        html += page + CString("\r\n");
        first = false;
    }
    return html + CString("</body>\r\n</html>");
}

BOOL CPrintHtml::OnInitDialog()
{
    CDialog::OnInitDialog();
    BeginWaitCursor();
    if (HICON icon = AfxLoadIcon(IDI_PRINT_HTML)) {
        SetIcon(icon, TRUE);
        SetIcon(icon, FALSE);
        DestroyIcon(icon);
    }
    // The browser has to exist before it can be cleared, hidden or written to, so this comes
    // first.
    m_Browser.CreateFromControl(this, IDC_PRINT_HTML_BROWSER);
    m_Browser.Clear();
    m_Browser.Show(FALSE);
    // Pages take precedence over a document the caller set. The merged text stays in m_strHtml,
    // where OnWrite finds it again after the list is emptied.
    if (!m_lstPages.IsEmpty()) {
        m_strHtml = BuildDocument(m_strTitle, m_lstPages);
        m_lstPages.RemoveAll();
    }
    PrintDocument();
    EndWaitCursor();
    return TRUE;
}

void CPrintHtml::PrintDocument()
{
    // The text must be in the browser before the print starts, because Print is handed only the
    // header, footer and prompt flag.
    m_Browser.Write(m_strHtml);
    m_Browser.Print(m_strPrintHeader, m_strPrintFooter, m_bNoPrompt);
}

void CPrintHtml::OnURL_Navigate()
{
    m_Browser.Navigate(m_strHtml);
}

void CPrintHtml::OnWrite()
{
    m_Browser.Write(m_strHtml);
}

void CPrintHtml::OnClear()
{
    m_Browser.Clear();
}

void CPrintHtml::OnPrint()
{
    // Prints what the browser holds at the moment, without writing m_strHtml again, and passes
    // FALSE whatever m_bNoPrompt says.
    m_Browser.Print(m_strPrintHeader, m_strPrintFooter, FALSE);
}

// Adds one line to the log, such as TitleChange: "Report" with text or DownloadBegin without.
// withText may be set only for notifications whose header is a SimpleBrowser::Notification, since
// the header is cast to it; a null header leaves the name alone.
void CPrintHtml::Log(const char* name, NMHDR* header, LRESULT* result, bool withText)
{
    CString line(name);
    if (withText && header)
        line += CString(": \"") + reinterpret_cast<SimpleBrowser::Notification*>(header)->text + CString("\"");
    m_strNotifications += line + CString("\r\n");
    if (result)
        *result = 0;
}

void CPrintHtml::OnBeforeNavigate2(NMHDR* header, LRESULT* result) { Log("BeforeNavigate2", header, result, true); }
void CPrintHtml::OnDocumentComplete(NMHDR* header, LRESULT* result) { Log("DocumentComplete", header, result, true); }
void CPrintHtml::OnDownloadBegin(NMHDR* header, LRESULT* result) { Log("DownloadBegin", header, result, false); }

void CPrintHtml::OnProgressChange(NMHDR* header, LRESULT* result)
{
    const auto* n = reinterpret_cast<SimpleBrowser::Notification*>(header);
    CString line;
    // Progress 50 of 100 is logged as "ProgressChange: 50 / 100"; a null header gives "0 / 0".
    line.Format("ProgressChange: %ld / %ld", n ? n->progress : 0L, n ? n->progressMax : 0L);
    m_strNotifications += line + CString("\r\n");
    if (result)
        *result = 0;
}

void CPrintHtml::OnDownloadComplete(NMHDR* header, LRESULT* result) { Log("DownloadComplete", header, result, false); }
void CPrintHtml::OnNavigateComplete2(NMHDR* header, LRESULT* result) { Log("NavigateComplete2", header, result, true); }
void CPrintHtml::OnStatusTextChange(NMHDR* header, LRESULT* result) { Log("StatusTextChange", header, result, true); }
void CPrintHtml::OnTitleChange(NMHDR* header, LRESULT* result) { Log("TitleChange", header, result, true); }
void CPrintHtml::OnPrintStarted(NMHDR* header, LRESULT* result) { Log("PrintStarted", header, result, false); }

void CPrintHtml::OnPrintFinished(NMHDR* header, LRESULT* result)
{
    Log("PrintFinished", header, result, false);
    // Posted, not sent, so that this handler returns to the browser before the dialog that holds
    // it closes.
    PostMessage(WM_CLOSE);
}
