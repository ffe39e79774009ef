// A text argument of the file and folder functions: what Windows takes as LPCTSTR. Callers pass
// whatever text they hold (a UTF-16 pointer, a UTF-8 literal, a QString, or a string class of a
// higher layer that exposes its QString as qt()), and the function reads it as a QString.
//
// Invariants:
//  1. A null pointer reads as the empty text.
//  2. The argument only lives for the call: it is taken by value, never stored.
#pragma once

#include "platform/win32/WinTypes.h"

#include <QtCore/QString>

#include <string>
#include <type_traits>
#include <utility>

namespace tv {

class TextArg {
public:
    TextArg(const QString& text) : m_text(text) {}
    TextArg(const char16_t* text) : m_text(text ? QString::fromUtf16(text) : QString()) {}
    TextArg(const char* utf8) : m_text(utf8 ? QString::fromUtf8(utf8) : QString()) {}
    TextArg(const std::string& utf8) : m_text(QString::fromStdString(utf8)) {}
    // Any string class that holds a QString and hands it out as qt().
    template <class S, class = std::enable_if_t<std::is_convertible_v<decltype(std::declval<const S&>().qt()), const QString&>>>
    TextArg(const S& text) : m_text(text.qt())
    {
    }

    const QString& qt() const { return m_text; }
    operator const QString&() const { return m_text; }
    bool IsEmpty() const { return m_text.isEmpty(); }

private:
    QString m_text;
};

} // namespace tv
