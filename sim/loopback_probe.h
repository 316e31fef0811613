// Whether this system keeps the addresses of 127.0.0.0/8 apart for datagrams.
#pragma once

namespace kx::sim {

// True when a datagram socket bound to a loopback address other than 127.0.0.1 sends
// from that address. Wine binds such sockets to the any address instead, so replies of
// a simulator there would come from 127.0.0.1 and the library would rightly ignore them.
// Probed once per process.
bool LoopbackAliasesAreDistinct();

}  // namespace kx::sim
