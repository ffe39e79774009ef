// CPrintInfo: the state of one print job between the framework's printing steps.
#pragma once

#include "platform/mfc/Geometry.h"
#include "platform/win32/WinTypes.h"

struct CPrintInfo {
    BOOL m_bDirect = FALSE;       // printed without the print dialog
    BOOL m_bPreview = FALSE;
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 1;
    CRect m_rectDraw;             // the printable area of the page (device units)
    UINT m_nMinPage = 1;
    UINT m_nMaxPage = 0xFFFF;

    void SetMinPage(UINT page) { m_nMinPage = page; }
    void SetMaxPage(UINT page) { m_nMaxPage = page; }
    UINT GetMinPage() const { return m_nMinPage; }
    UINT GetMaxPage() const { return m_nMaxPage; }
    UINT GetFromPage() const { return m_nMinPage; }
    UINT GetToPage() const { return m_nMaxPage; }
};
