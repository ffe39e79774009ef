// CEktReportMdi: the print preview as an MDI form view (template 11486), the dispatcher's
// preview of a report handed over on the heap. It behaves as the modal CEktReport (see
// EktReport.h) with these differences: it owns its report and deletes it when it goes; its
// worker sends (not posts) the end message and it waits longer between attempts to open the
// file (100 ms) and before reading the worker's exit code on cancel (10 ms); it has toolbar 187
// alone (no line-information command), shows the report's name in its title, and prints again
// without an owner window.
//
// Invariants:
//  1. The report is deleted exactly once, by the view's destructor, after its worker has ended
//     (also when the view is closed while the report still runs, or DoModeless refuses it).
//  2. The page and end handlers and the stop request run under CEktReportMdi::m_cs, a lock of
//     its own, never the modal twin's.
#pragma once

#include "tvframelib/frame/TVFormView.h"
#include "tvframelib/print/EktReport.h"

// What the twin on CTVFormView does its own way (EktReport.cpp).
template <> void CEktPreview<CTVFormView>::InitDialogBars();
template <> void CEktPreview<CTVFormView>::ShowTitle(const CString& title);
template <> void CEktPreview<CTVFormView>::Maximize();
template <> CWnd* CEktPreview<CTVFormView>::PrintAgainOwner();
template <> BOOL CEktPreview<CTVFormView>::IsPreviewCommandDisabled(UINT id);
template <> void CEktPreview<CTVFormView>::OnFind();
extern template class CEktPreview<CTVFormView>;

class CEktReportMdi : public CEktPreview<CTVFormView> {
    DECLARE_DYNCREATE(CEktReportMdi)
public:
    CEktReportMdi();
    ~CEktReportMdi() override;

    // The report's m_strReportId, shown after the title.
    CString m_strReportId;

    void InitAnchors() override;
    // Maximises the frame once it has been fitted to the template.
    void InitialUpdate() override;
};

// The find dialog of the MDI preview.
class CEktReportFindMdi : public CEktFindDialog {
public:
    explicit CEktReportFindMdi(CEktReportMdi* preview);
    CEktReportMdi* m_pPreview;
};
