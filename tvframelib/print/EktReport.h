// CEktReport: the print preview. It shows a paged text print file one page at a time in a
// one-column list, while the report that writes it may still be running on a worker thread of
// the preview, and lets the user page, zoom, search, print the report again in another output
// mode and send a line's companion text to the window that asked for the print-out.
//
// States with a running report (a report whose IsPreview is set):
//   Waiting   list shows the first waiting text; page commands disabled     (OnInitDialog)
//   Running   page 1 shown, status counts the pages written; the commands   (OnTarvoPrnViewOpen)
//             are enabled but do nothing while the waiting flag is set
//   Complete  status shows page label, page and count; every command acts   (OnTarvoPrnViewEndPrint)
//   Cancel in Waiting is ignored; in Running the report is told to stop and the preview closes
//   when its end message arrives (OnCancel, close-when-complete flag); in Complete the print
//   and companion files are deleted and the preview closes.
// A preview without such a report (the file browser's) goes straight to Complete and leaves
// its file in place.
//
// Invariants:
//  1. At most one page is held in memory; pages are read on demand through the page index of
//     CPrintFileReader, which never keeps the file open between two messages.
//  2. The flags shared with the worker (waiting, first page, close-when-complete) and the
//     report's stop request are written under CEktReport::m_cs, or before the worker starts.
//  3. The worker's thread object lives until the preview is destroyed, so its exit code can
//     be read after it ended; the preview is not destroyed while the worker runs.
#pragma once

#include "platform/mfc/Gdi.h"
#include "platform/mfc/Sync.h"
#include "platform/mfc/WinThread.h"
#include "tvframelib/controls/XEdit.h"
#include "tvframelib/frame/MDIDialog.h"
#include "tvframelib/lists/GLListCtrl.h"
#include "tvframelib/print/PreviewLinks.h"
#include "tvframelib/print/PrintFileReader.h"

#include <memory>

namespace tv::rc {
struct DialogTemplate;
}

// The library's own template of a printing dialog (an application's resources may reuse the
// number); null when it is missing.
const tv::rc::DialogTemplate* PrintTemplate(UINT id);
// A fixed-pitch font for a text view: `control`'s current font description with `face`,
// `height` (logical units, negative: character height), device precision and proof quality.
std::unique_ptr<CFont> CreateDeviceFont(CWnd* control, const char* face, int height);

class CEktReport : public CMDIDialog {
public:
    explicit CEktReport(CWnd* parent = nullptr);
    ~CEktReport() override;

    CString m_strPrinterCode;
    CString m_strFileName;
    CString m_strXnfFileName;
    BOOL m_bOEM = TRUE;
    BOOL m_bWaiting = TRUE;
    int m_nFirstPage = 1;
    CString m_strTitle;
    CWnd* m_pOwner = nullptr;
    IPreviewReport* m_pReport = nullptr;  // never deleted by the preview
    CWinThread* m_pThread = nullptr;
    CGLListCtrl m_List;
    CPrintFileReader m_File;
    int m_nCurPage = 1;
    int m_nFontHeight = -13;
    CString m_strPageLabel = CString("Σελίδα");
    CString m_strWaitText1 = CString("Παρακαλώ περιμένετε . . . δημιουργία αρχείου.");
    CString m_strWaitText2 = CString("Παρακαλώ περιμένετε . . . επεξεργασία στοιχείων.");
    BOOL m_bFirstPage = TRUE;
    CString m_strXtraInfo;
    CString m_strSearch;
    std::unique_ptr<CFont> m_pFont;
    BOOL m_bCloseWhenComplete = FALSE;

    static CCriticalSection m_cs;

    int GetPageCount() const { return m_File.GetPageCount(); }
    // Shows page n (1-based); the list keeps its page when the file cannot be read.
    void ShowPage(int n);
    // Searches from the line after the selection mark, then page by page (see the .cpp).
    // TRUE when a line holding the text is focused.
    BOOL Search(CString text);
    void SetGridFontHeight(int height);
    // The output mode the user picks from the mode menu; 0 when none.
    UINT GetPrintOutMode();

    void OnNextPage();
    void OnPrevPage();
    void OnBegin();
    void OnEnd();
    void OnZoomin();
    void OnZoomout();
    void OnFind();
    void OnFindNext();
    void OnPrint();
    void OnRepEnter();
    void OnRepCtrlEnter();
    void OnOpenNewWindow();
    LRESULT OnTarvoPrnViewOpen(WPARAM wParam, LPARAM lParam);
    LRESULT OnTarvoPrnViewEndPrint(WPARAM wParam, LPARAM lParam);
    LRESULT OnChangeSQL(WPARAM wParam, LPARAM lParam);

    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    BOOL HasRunningReport() const { return m_pReport && m_pReport->IsPreview(); }
    void InitDialogBars();
    void InitGrid();
    void InitMessages();
    void SyncReader();
    void EnablePageCommands(BOOL enable);
    // Sends `message` with the focused line's companion text to the owner.
    void SendLineInfo(UINT message);
    void StartWorker();
    static UINT RunReport(LPVOID param);
    void ShowStatus(const CString& text);

    BOOL m_bInitialised = FALSE;
};

// The find dialog's edit: its whole text is selected when it takes the focus.
class CEktFindEdit : public CXEdit {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const LRESULT result = CXEdit::WindowProc(message, wParam, lParam);
        if (message == WM_SETFOCUS)
            SelectAll(TRUE);
        return result;
    }
};

// The find dialog of the preview: one edit; OK searches with its text and closes.
class CEktReportFind : public CMDIDialog {
public:
    explicit CEktReportFind(CEktReport* preview);
    ~CEktReportFind() override;

    CEktReport* m_pPreview;
    CString m_strSearch;
    CEktFindEdit m_edText;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;
};
