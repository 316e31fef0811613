// Non-blocking mode for the link's sockets.
#pragma once

namespace kx::platform::posix {

// True when the descriptor is now non-blocking.
bool SetNonBlocking(int fd);

// For the stream link's socket: a failure is the library's one diagnostic line on
// standard output, and the connect goes on.
void SetStreamNonBlocking(int fd);

}  // namespace kx::platform::posix
