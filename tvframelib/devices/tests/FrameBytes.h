// Frames written byte by byte in the device tests: Bytes({0x02, 0x41, 0x03}).
#pragma once

#include <QtCore/QByteArray>

#include <initializer_list>

inline QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}
