// A link to a simulator whose waits all run `scale` times faster than the library's own
// limits say: its clock counts `scale` milliseconds for each real one, and its socket's
// readiness waits shrink by the same factor. Tests of what costs a receive limit per lost
// datagram (retries, late acknowledgements) then run in a fraction of the time, with the
// library's rules unchanged.
#pragma once

#include <cstdint>
#include <memory>

#include "link/link.h"
#include "platform/clock.h"
#include "simulator.h"

namespace kx::test {

class FastClock final : public platform::Clock {
 public:
  explicit FastClock(std::int64_t scale) : scale_(scale) {}
  std::int64_t NowMs() const override { return platform::SystemClock().NowMs() * scale_; }
  std::int64_t Scale() const { return scale_; }

 private:
  std::int64_t scale_;
};

// The clock and the link that reads it, opened over UDP to `sim` (null when no socket
// could be made). The link's context keeps its defaults: model M3, as the simulator's.
struct FastLink {
  std::unique_ptr<FastClock> clock;
  std::unique_ptr<link::Link> link;
};
FastLink OpenFastLink(const sim::Simulator& sim, std::int64_t scale);

}  // namespace kx::test
