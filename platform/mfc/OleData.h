// The clipboard. COleDataSource: data offered to the clipboard. It carries the ANSI text
// format (CF_TEXT): Windows-1253 bytes ending with a NUL, which the clipboard receives as text.
// The clipboard functions take bitmaps (CF_BITMAP) between OpenClipboard and CloseClipboard.
#pragma once

#include "platform/win32/WinTypes.h"

#include <QtCore/QByteArray>

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;

// FALSE when the clipboard is already open (by any window of the process).
BOOL OpenClipboard(HWND owner);
// FALSE when the clipboard is not open.
BOOL EmptyClipboard();
// Puts a bitmap handle made by the layer on the clipboard as CF_BITMAP; the clipboard owns the
// handle from then on (it is deleted here). Null when the clipboard is not open, the format is
// not CF_BITMAP or the handle is no bitmap (then the caller keeps it).
HANDLE SetClipboardData(UINT format, HANDLE data);
BOOL CloseClipboard();

class COleDataSource {
public:
    virtual ~COleDataSource() = default;
    // Keeps `bytes` (NUL included) as the data of `format`; only CF_TEXT is offered.
    void CacheGlobalData(UINT format, const QByteArray& bytes);
    const QByteArray& Text() const { return m_text; }
    // Places the data on the clipboard and deletes this object (the clipboard owns it then).
    void SetClipboard();

private:
    QByteArray m_text;
};
