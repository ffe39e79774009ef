// CEktReport and CEktReportMdi: the print preview, modal and as an MDI form view. It shows a paged text print file one page at a time in a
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
//     report's stop request are written under the twin's m_cs, or before the worker starts.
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

#include <functional>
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

// What both previews share: the members, the page hand-off with the running report and every
// command, on the window class of the twin (CMDIDialog for the modal CEktReport, CTVFormView for
// the MDI CEktReportMdi). The twins differ only where the window classes do (set-up of bars and
// title, maximising, the command lists) and in the few settings below, which their
// constructors give. Defined in EktReport.cpp for the two window classes alone.
template <class Base>
class CEktPreview : public Base {
public:
    using Base::Base;
    ~CEktPreview() override;

    CString m_strPrinterCode;
    CString m_strFileName;
    CString m_strXnfFileName;
    BOOL m_bOEM = TRUE;
    BOOL m_bWaiting = TRUE;
    int m_nFirstPage = 1;
    CString m_strTitle;
    CWnd* m_pOwner = nullptr;
    IPreviewReport* m_pReport = nullptr;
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

    // One lock per twin, shared by all its instances (the page and end handlers, the stop
    // request).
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
    // TRUE while `id` is disabled in the preview's command lists.
    BOOL IsPreviewCommandDisabled(UINT id);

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

protected:
    // Disables the record commands and the page commands until a page is shown.
    void DisableInitialCommands();
    // Stops a running report and waits for the worker, serving the messages it sends meanwhile;
    // the worker's thread object is deleted. Nothing without a worker.
    void EndWorker();

    // What the twins set apart.
    int m_nCancelWaitMs = 5;         // wait before the worker's exit code is read on cancel
    BOOL m_bSendEndMessage = FALSE;  // the worker sends (not posts) its end message
    BOOL m_bLineInfo = TRUE;         // the line-information command 5223 exists

private:
    BOOL HasRunningReport() const { return m_pReport && m_pReport->IsPreview(); }
    void InitDialogBars();
    void InitGrid();
    void InitMessages();
    // The window title: catalogue 160, and the report's name for the MDI twin.
    void ShowTitle(const CString& title);
    void Maximize();
    // The owner handed to the dispatcher when the report is printed again.
    CWnd* PrintAgainOwner();
    void SyncReader();
    void EnablePageCommands(BOOL enable);
    void SetCommand(UINT id, BOOL enable);
    // Sends `message` with the focused line's companion text to the owner.
    void SendLineInfo(UINT message);
    void StartWorker();
    static UINT RunReport(LPVOID param);
    void ShowStatus(const CString& text);

    BOOL m_bInitialised = FALSE;
};

// What the twin on CMDIDialog does its own way (EktReport.cpp).
template <> void CEktPreview<CMDIDialog>::InitDialogBars();
template <> void CEktPreview<CMDIDialog>::ShowTitle(const CString& title);
template <> void CEktPreview<CMDIDialog>::Maximize();
template <> CWnd* CEktPreview<CMDIDialog>::PrintAgainOwner();
template <> BOOL CEktPreview<CMDIDialog>::IsPreviewCommandDisabled(UINT id);
template <> void CEktPreview<CMDIDialog>::OnFind();
extern template class CEktPreview<CMDIDialog>;

// The modal preview (dialog 161): the dispatcher's preview of a report its caller keeps, and
// the file browser's view of an existing print file. It never deletes its report.
class CEktReport : public CEktPreview<CMDIDialog> {
public:
    explicit CEktReport(CWnd* parent = nullptr);
    ~CEktReport() override;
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

// The find dialog of a preview: one edit; OK searches the preview with its text and closes.
class CEktFindDialog : public CMDIDialog {
public:
    // `search` is the preview's Search; the dialog is a child of `preview`.
    CEktFindDialog(CWnd* preview, std::function<BOOL(const CString&)> search);
    ~CEktFindDialog() override;

    CString m_strSearch;
    CEktFindEdit m_edText;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    std::function<BOOL(const CString&)> m_search;
};

// The find dialog of the modal preview.
class CEktReportFind : public CEktFindDialog {
public:
    explicit CEktReportFind(CEktReport* preview);
    CEktReport* m_pPreview;
};
