// Checks of the framework's exceptions, which are thrown by pointer and freed by the catcher
// (e->Delete()): gtest's EXPECT_THROW catches such a pointer and leaves the object behind.
//
//   EXPECT_TRUE(tv::test::ThrowsFramework<CInvalidArgException>([&] { sheet.EnableTab(3, TRUE); }));
#pragma once

#include "platform/mfc/Exception.h"

namespace tv::test {

// Whether `call` throws an exception of class E (or one derived from it); the exception is
// freed. Any other exception passes on to the caller.
template <class E, class F>
bool ThrowsFramework(F&& call)
{
    try {
        call();
    } catch (E* e) {
        e->Delete();
        return true;
    }
    return false;
}

} // namespace tv::test
