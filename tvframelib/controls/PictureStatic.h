// CPictureStatic: a label that shows a picture from a resource or an image file (the login
// dialog's logo). Without a picture it paints as a plain label.
#pragma once

#include "platform/mfc/Controls.h"
#include "tvframelib/controls/Picture.h"

class CPictureStatic : public CStatic {
    DECLARE_DYNAMIC(CPictureStatic)

public:
    BOOL LoadPicture(UINT resourceId, LPCTSTR resourceType);
    BOOL LoadPicture(const CString& path);
    // Invalidates the whole label with erasing.
    void Display();
    const CPicture& GetPicture() const { return m_picture; }

    // Set before the first paint: draw the picture at its own size (cut to the label) instead
    // of stretching it over the label.
    BOOL m_bKeepSize = FALSE;

protected:
    void ShowExternalFile();
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CPicture m_picture;
    BOOL m_bFromFile = FALSE;
    BOOL m_bFromResource = FALSE;
};
