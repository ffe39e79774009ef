// Sockets on 127.0.0.1 for tests of the socket layer and of what is built on it.
#pragma once

#include "platform/mfc/Socket.h"

namespace tv::test {

// Makes `listener` listen on a free port of 127.0.0.1, connects `client` to it and accepts the
// connection into `accepted`; the two blocking sockets wait at most 5 s. False, with a test
// failure naming the step, when a step fails.
bool ConnectOnLoopback(CSocket& listener, CSocket& client, CAsyncSocket& accepted);

// Binds `bound` to a free port of 127.0.0.1 without listening: a connect to the port is refused,
// and while `bound` lives no other test can take the port. The port; 0, with a test failure,
// when no port could be bound.
UINT BindWithoutListening(CAsyncSocket& bound);

} // namespace tv::test
