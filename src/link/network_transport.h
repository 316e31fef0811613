// The network transports: UDP datagrams with a sum prefix, and the stream link.
#pragma once

#include <memory>

#include "link/transport.h"
#include "platform/socket.h"

namespace kx::link {

// Takes only datagrams from the controller's address and port; everything else is
// dropped and the wait goes on.
std::unique_ptr<Transport> MakeUdpTransport(std::unique_ptr<platform::Socket> socket,
                                            const platform::Endpoint& controller);
std::unique_ptr<Transport> MakeStreamTransport(std::unique_ptr<platform::Socket> socket);

}  // namespace kx::link
