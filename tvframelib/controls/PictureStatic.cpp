// CPictureStatic (see PictureStatic.h).
#include "tvframelib/controls/PictureStatic.h"

#include <algorithm>

// Paints a label from a loaded picture or, when no load has succeeded, as the ordinary static
// control. The load calls keep the picture and a success flag that OnPaint reads, but they do not
// repaint, so Display has to follow on a visible label.
IMPLEMENT_DYNAMIC(CPictureStatic, CStatic)

BEGIN_MESSAGE_MAP(CPictureStatic, CStatic)
    ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CPictureStatic::LoadPicture(UINT resourceId, LPCTSTR resourceType)
{
    m_bFromResource = m_picture.Load(resourceId, resourceType);
    return m_bFromResource;
}

BOOL CPictureStatic::LoadPicture(const CString& path)
{
    m_bFromFile = m_picture.Load(path);
    return m_bFromFile;
}

void CPictureStatic::Display()
{
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

void CPictureStatic::OnPaint()
{
    if (m_bFromResource || (m_bFromFile && !m_picture.m_Name.IsEmpty())) {
        ShowExternalFile();
        return;
    }
    // No CPaintDC has been made on this path, so the update region is still intact for the
    // control's own painting.
    Default();
}

void CPictureStatic::ShowExternalFile()
{
    CRect client;
    GetClientRect(&client);
    CPaintDC dc(this);
    m_picture.UpdateSizeOnDC(&dc);
    int width = client.Width();
    int height = client.Height();
    if (m_bKeepSize) {
        CBrush face(GetSysColor(COLOR_BTNFACE));
        dc.FillRect(&client, &face);
        width = std::min(m_picture.m_Width, client.Width());
        height = std::min(m_picture.m_Height, client.Height());
    }
    m_picture.Show(&dc, CRect(0, 0, width, height));
}
