// CStaticLink: a label that opens its link when it is clicked.
//
//  1. Only web and mail links open (http, https, mailto); they go to the desktop's opener as one
//     argument, never through a shell. Anything else, or a link that cannot be started, beeps
//     and leaves the label not visited.
//  2. A new label carries the default link (a process-wide setting, see SetDefaultLink).
#pragma once

#include "platform/mfc/Controls.h"

class CStaticLink : public CStatic {
    DECLARE_DYNAMIC(CStaticLink)

public:
    CStaticLink();

    void SetLink(const CString& link) { m_link = link; }
    CString GetLink() const { return m_link; }
    BOOL IsVisited() const { return m_bVisited; }

    // The link new labels start with.
    static void SetDefaultLink(const CString& link);
    static CString GetDefaultLink();
    // TRUE for a link the label may open (http://, https:// or mailto:, no blanks or controls).
    static BOOL IsOpenableLink(const CString& link);

protected:
    void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    CString m_link;
    BOOL m_bVisited = FALSE;
};
