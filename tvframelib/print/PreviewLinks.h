// What the print preview needs of the report engine and of the output dispatcher, as two
// small interfaces: the report that writes a print file while the preview shows it, and the
// dispatcher that prints a report again in another output mode. The engine's report class and
// the session's dispatcher implement them; the preview knows nothing else of either.
#pragma once

#include "platform/mfc/String.h"
#include "platform/win32/WinTypes.h"
#include "platform/win32/WinUser.h"

class CWnd;

// Messages between a running report and its preview.
constexpr UINT WM_TARVO_PRNVIEWOPEN = WM_APP + 0x31;     // wParam pages written, lParam event (may be null)
constexpr UINT WM_TARVO_PRNVIEWENDPRINT = WM_APP + 0x32; // the report is complete
// Line messages from the preview to its owner window: wParam the preview's window, lParam the
// line's companion text (LPCTSTR), sent only for a non-empty text.
constexpr UINT WM_TARVO_REPENTER = WM_APP + 0x36;
constexpr UINT WM_TARVO_REPCTRLENTER = WM_APP + 0x46;
constexpr UINT WM_TARVO_REPLINEINFO = WM_APP + 0x48;

// A report as its preview sees it.
class IPreviewReport {
public:
    virtual ~IPreviewReport() = default;
    // Whether the report writes for this preview (m_bPreview): only then it is run on the
    // preview's worker thread.
    virtual BOOL IsPreview() const = 0;
    // The window the engine hands its pages to (m_pViewWnd); null: none.
    virtual void SetViewWnd(CWnd* view) = 0;
    virtual CWnd* GetViewWnd() const = 0;
    // Not 0: the report has line information (the preview's command 5223).
    virtual int GetViewState() const = 0;
    // Runs the report into its print file (on the preview's worker thread).
    virtual BOOL DoPreparePrint() = 0;
    // Tells a running report to stop (m_bContinue cleared, m_bStop set); called under the
    // preview's lock.
    virtual void RequestStop() = 0;
};

// The output dispatcher's entry point.
class IPrintOutDispatcher {
public:
    virtual ~IPrintOutDispatcher() = default;
    virtual BOOL PrintOut(IPreviewReport* report, UINT reportId, BOOL interactive, CWnd* callingWnd, BOOL askMode, UINT outputMode,
                          BOOL askCopies, BOOL reportFile, const CString& printerCode, const CString& outputPath) = 0;
};

namespace tv::print {
// The process's dispatcher; null until the application (or the dispatcher) sets it.
IPrintOutDispatcher* PrintOutDispatcher();
void SetPrintOutDispatcher(IPrintOutDispatcher* dispatcher);
} // namespace tv::print
