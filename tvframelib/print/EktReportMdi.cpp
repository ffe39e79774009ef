// The MDI twin of the print preview: its construction, ownership of the report and layout.
#include "tvframelib/print/EktReportMdi.h"

#include "tvframelib/frame/AnchorLayout.h"
#include "tvframelib/print/PrintResource.h"

IMPLEMENT_DYNCREATE(CEktReportMdi, CTVFormView)

CEktReportMdi::CEktReportMdi() : CEktPreview<CTVFormView>(IDD_EKTREPORT_MDI)
{
    m_File.m_nOpenRetryMs = 100;
    m_nCancelWaitMs = 10;
    m_bSendEndMessage = TRUE;
    m_bLineInfo = FALSE;
    DisableInitialCommands();
}

CEktReportMdi::~CEktReportMdi()
{
    // Invariant 1: the worker runs the report until it has ended.
    EndWorker();
    delete m_pReport;
    m_pReport = nullptr;
}

void CEktReportMdi::InitAnchors()
{
    AddWndAnchor(IDC_EKT_LIST, TV_ANCHOR_TOP_LEFT, TV_ANCHOR_BOTTOM_RIGHT);
}

void CEktReportMdi::InitialUpdate()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
}
