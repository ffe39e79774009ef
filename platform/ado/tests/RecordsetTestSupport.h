// Small helpers of the recordset tests.
#pragma once

#include "platform/ado/Ado.h"

#include <functional>

namespace tv::test {

inline _variant_t Text(const char* utf8)
{
    return _variant_t(QString::fromUtf8(utf8));
}

// The HRESULT that `f` raises; S_OK when it raises nothing.
inline HRESULT ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const _com_error& e) {
        return e.Error();
    }
    return S_OK;
}

} // namespace tv::test
