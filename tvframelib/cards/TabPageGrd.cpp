/*
 * Adapts a lookup dialog to serve as a list page: the constructor marks it as one, OnInitDlg runs
 * the shared page set-up, and WindowProc passes show messages to the shared first-show logic.
 */
#include "tvframelib/cards/TabPageGrd.h"

#include "tvframelib/frame/FrameResource.h"

IMPLEMENT_DYNAMIC(CTabPageGrd, CGetPrmDlg)

CTabPageGrd::CTabPageGrd(CWnd* parent, UINT templateId) : CGetPrmDlg(parent, templateId), CTabPageCommon(this)
{
    m_nPageTemplateID = templateId != 0 ? templateId : GetTemplateID();
    m_bListPage = TRUE;
    CGetPrmDlg::m_bStatusBar = FALSE; // the card's status bar serves
    SetAccelID(0);
    SetToolBarID(IDR_TVDEFTOOLBAR);
    m_bCheckRights = FALSE; // the card's rights cover its pages
}

BOOL CTabPageGrd::EnableWindow(BOOL enable)
{
    // The window itself stays enabled, and the result is TRUE whatever the earlier state was.
    EnableCommands(enable);
    return TRUE;
}

LRESULT CTabPageGrd::OnInitDlg(WPARAM, LPARAM)
{
    if (!InitDlg())
        return 0;
    CreateAccelerators(m_nAccelID != 0 ? m_nAccelID : IDR_TV_ACCEL_TABS);
    m_bCloseOnOK = FALSE;
    return 1;
}

LRESULT CTabPageGrd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The message is only observed here; the base class still handles it afterwards.
    if (message == WM_SHOWWINDOW)
        OnMsgShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
    return CGetPrmDlg::WindowProc(message, wParam, lParam);
}
