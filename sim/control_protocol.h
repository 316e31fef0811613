// The simulator's control line protocol, for tests and tools in any language: one command
// a line, one answer each. An answer is "ok", "ok VALUE..." or "error REASON"; a listing
// answers "ok N" followed by N lines. Commands are listed in sim/README.md.
#pragma once

#include <atomic>
#include <string>

#include "simulator.h"

namespace kx::sim {

class ControlProtocol {
 public:
  explicit ControlProtocol(Simulator& sim) : sim_(sim) {}
  // The answer to one line, its lines each ending in '\n'. Never throws.
  std::string Answer(const std::string& line);
  // Set once a "quit" was answered.
  bool QuitRequested() const { return quit_; }

 private:
  std::string Dispatch(const std::string& line);
  Simulator& sim_;
  std::atomic<bool> quit_{false};
};

}  // namespace kx::sim
