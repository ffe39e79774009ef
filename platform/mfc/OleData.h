// COleDataSource: data offered to the clipboard. It carries the ANSI text format (CF_TEXT):
// Windows-1253 bytes ending with a NUL, which the clipboard receives as text.
#pragma once

#include "platform/win32/WinTypes.h"

#include <QtCore/QByteArray>

constexpr UINT CF_TEXT = 1;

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
