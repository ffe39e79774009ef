// Clipboard data (see OleData.h).
#include "platform/mfc/OleData.h"

#include "platform/mfc/String.h"
#include "platform/win32/CodePage.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

void COleDataSource::CacheGlobalData(UINT format, const QByteArray& bytes)
{
    if (format == CF_TEXT)
        m_text = bytes;
}

void COleDataSource::SetClipboard()
{
    QByteArray bytes = m_text;
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(FromAnsi(bytes).qt());
    delete this;
}
