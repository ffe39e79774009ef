// CStaticLink (see StaticLink.h).
#include "tvframelib/controls/StaticLink.h"

#include "platform/mfc/MsgBox.h"
#include "tvframelib/core/Generic.h"

#include <QtCore/QUrl>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>

namespace {
// The link is built at the first call, so a label constructed during the static initialisation of
// another file still finds it.
CString& DefaultLink()
{
    static CString link("https://www.tvsuite.gr/");
    return link;
}
} // namespace

IMPLEMENT_DYNAMIC(CStaticLink, CStatic)

BEGIN_MESSAGE_MAP(CStaticLink, CStatic)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CStaticLink::CStaticLink() : m_link(DefaultLink()) {}

void CStaticLink::SetDefaultLink(const CString& link)
{
    // Labels that already exist keep their link, since the constructor copied it into m_link.
    DefaultLink() = link;
}

CString CStaticLink::GetDefaultLink()
{
    return DefaultLink();
}

BOOL CStaticLink::IsOpenableLink(const CString& link)
{
    const QString text = link.qt();
    for (const QChar c : text) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return FALSE;
    }
    // StrictMode makes QUrl reject malformed text, which its default mode would try to repair.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return FALSE;
    const QString scheme = url.scheme().toLower();
    // A mail link has no host, so its path is tested instead: a bare "mailto:" is refused.
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

void CStaticLink::OnLButtonDown(UINT flags, CPoint point)
{
    const bool cursor = QGuiApplication::instance() != nullptr;
    if (cursor)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // The check comes first and short-circuits, so a refused link never reaches ExecProgram and
    // falls to the beep.
    const BOOL opened = IsOpenableLink(m_link) && CGeneric::ExecProgram(m_link, CString());
    if (opened)
        m_bVisited = TRUE;
    else
        MessageBeep(MB_OK);
    if (cursor)
        QGuiApplication::restoreOverrideCursor();
    CStatic::OnLButtonDown(flags, point);
}
