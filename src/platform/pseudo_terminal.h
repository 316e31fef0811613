// A pseudo-terminal pair: the library opens the slave as its COM port, the simulator
// (or a test) plays the controller on the master.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kx::platform {

class PseudoTerminal {
 public:
  virtual ~PseudoTerminal() = default;
  // The slave's device path.
  virtual const std::string& SlavePath() const = 0;
  // Master side: writes all of `bytes`; returns the count written or -1.
  virtual long Write(std::span<const std::uint8_t> bytes) = 0;
  // Master side: waits up to `timeoutMs` for bytes, then reads what is there.
  // Returns the count (0 when none came), or -1 on failure.
  virtual long Read(std::span<std::uint8_t> buffer, std::int64_t timeoutMs) = 0;
};

// Opens a new pair. The slave stays open on our side too, so the pair outlives the
// library's opens and closes of it; it starts in the terminal's default (cooked) mode.
std::unique_ptr<PseudoTerminal> OpenPseudoTerminal();

// Whether this system has pseudo-terminals at all (Windows has none), so that a test
// can tell a missing facility from a failure.
bool PseudoTerminalsExist();

}  // namespace kx::platform
