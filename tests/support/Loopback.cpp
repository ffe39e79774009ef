// Loopback sockets for tests.
#include "tests/support/Loopback.h"

#include <gtest/gtest.h>

namespace tv::test {

namespace {
constexpr DWORD kBlockingTimeoutMs = 5000;

bool Step(bool done, const char* what)
{
    if (!done)
        ADD_FAILURE() << "loopback: cannot " << what << " (error " << WSAGetLastError() << ")";
    return done;
}
} // namespace

bool ConnectOnLoopback(CSocket& listener, CSocket& client, CAsyncSocket& accepted)
{
    if (!Step(listener.Create(0, TV_SOCK_STREAM, u"127.0.0.1"), "create the listener") ||
        !Step(listener.Listen(), "listen"))
        return false;
    CString address;
    UINT port = 0;
    if (!Step(listener.GetSockName(address, port), "read the listener's port"))
        return false;
    client.SetBlockingTimeout(kBlockingTimeoutMs);
    listener.SetBlockingTimeout(kBlockingTimeoutMs);
    return Step(client.Create(), "create the client") && Step(client.Connect(u"127.0.0.1", port), "connect") &&
           Step(listener.Accept(accepted), "accept");
}

UINT BindWithoutListening(CAsyncSocket& bound)
{
    if (!Step(bound.Create(0, TV_SOCK_STREAM, FD_ALL_EVENTS, u"127.0.0.1"), "bind"))
        return 0;
    CString address;
    UINT port = 0;
    return Step(bound.GetSockName(address, port), "read the bound port") ? port : 0;
}

} // namespace tv::test
