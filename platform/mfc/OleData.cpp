// Clipboard data (see OleData.h).
#include "platform/mfc/OleData.h"

#include "platform/mfc/Gdi.h"
#include "platform/mfc/String.h"
#include "platform/win32/CodePage.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <atomic>

// Passes text and bitmaps to the Qt clipboard. Text is cached here and sent by SetClipboard;
// bitmaps need OpenClipboard first, which sets a process-wide flag that the other clipboard
// functions check.
void COleDataSource::CacheGlobalData(UINT format, const QByteArray& bytes)
{
    if (format == CF_TEXT)
        m_text = bytes;
}

void COleDataSource::SetClipboard()
{
    QByteArray bytes = m_text;
    const qsizetype nul = bytes.indexOf('\0');
    // Cuts at the first NUL: the bytes "AB\0CD" give "AB".
    if (nul >= 0)
        bytes.truncate(nul);
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(FromAnsi(bytes).qt());
    // The object must come from new and must not be touched after this call.
    delete this;
}

namespace {
std::atomic<bool> g_clipboardOpen{false};
} // namespace

BOOL OpenClipboard(HWND)
{
    bool expected = false;
    // The atomic exchange lets only one of several simultaneous callers succeed.
    return g_clipboardOpen.compare_exchange_strong(expected, true) ? TRUE : FALSE;
}

BOOL EmptyClipboard()
{
    if (!g_clipboardOpen)
        return FALSE;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->clear();
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    if (!g_clipboardOpen || format != CF_BITMAP || !data)
        return nullptr;
    const QPixmap pixmap = tv::PixmapFromHandle(static_cast<HBITMAP>(data));
    if (pixmap.isNull())
        return nullptr;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setPixmap(pixmap);
    // The returned handle now only signals success; it must not be used again.
    DeleteObject(data);
    return data;
}

BOOL CloseClipboard()
{
    bool expected = true;
    return g_clipboardOpen.compare_exchange_strong(expected, false) ? TRUE : FALSE;
}
