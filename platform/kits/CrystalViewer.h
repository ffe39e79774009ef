// CCrystalReportViewer9: the report viewer control of our Crystal Reports runtime, a child
// window that shows the pages of the report given as its source, one under the other, in a
// fixed-pitch font.
//
//  1. The operations follow the viewer control's own: a source, switches for its buttons and
//     panes, ViewReport to show the pages. Every operation before Create does nothing.
//  2. ViewReport reads the pages from the report object through its PageCount and PageText
//     members; a report that cannot give them raises the framework's automation exception,
//     as the control's wrapper does.
#pragma once

#include "platform/com/Dispatch.h"
#include "platform/mfc/Wnd.h"

class QPlainTextEdit;

class CCrystalReportViewer9 : public CWnd {
public:
    CCrystalReportViewer9();
    ~CCrystalReportViewer9() override;

    // The control's class id, as the viewer's type library gives it.
    static CString GetClsid() { return CString("{2DEF4530-8CE6-41C9-84B6-A54536C90213}"); }

    BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                void* context = nullptr) override;

    void SetReportSource(LPDISPATCH report);
    void SetEnableRefreshButton(BOOL on) { m_switches.refresh = on; }
    void SetDisplayGroupTree(BOOL on) { m_switches.groupTree = on; }
    void SetEnableGroupTree(BOOL on) { m_switches.enableGroupTree = on; }
    void SetEnableDrillDown(BOOL on) { m_switches.drillDown = on; }
    void SetEnableExportButton(BOOL on) { m_switches.exportButton = on; }
    void SetEnableAnimationCtrl(BOOL on) { m_switches.animation = on; }
    void SetEnableZoomControl(BOOL on) { m_switches.zoom = on; }
    void SetEnableProgressControl(BOOL on) { m_switches.progress = on; }
    void SetEnableSearchControl(BOOL on) { m_switches.search = on; }
    // Shows the source's pages (invariant 2).
    void ViewReport();

    // What the control shows: the text of its pages, separated by form feeds.
    CString GetShownText() const;
    int GetShownPages() const { return m_pages; }

    struct Switches {
        BOOL refresh = TRUE, groupTree = TRUE, enableGroupTree = TRUE, drillDown = TRUE, exportButton = TRUE;
        BOOL animation = TRUE, zoom = TRUE, progress = TRUE, search = TRUE;
    };
    const Switches& GetSwitches() const { return m_switches; }

protected:
    void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    COleDispatchDriver m_source;
    Switches m_switches;
    QPlainTextEdit* m_text = nullptr;
    int m_pages = 0;
};
