// Test fixtures: a simulator on a loopback address of its own and the library's link
// opened to it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kxlib.h"
#include "simulator.h"

namespace kx::test {

// Starts an in-process simulator on a free 127.x.y.z address, configures the library for
// its model (KX_SetCardType), binds an ephemeral local port (KX_SetIPPort(1, 0)), sets
// the stream link when asked, and opens the link with KX_Open(1, 0, address).
class SimSession : public ::testing::Test {
 protected:
  void TearDown() override;

  // Returns KX_Open's status; the simulator stays up either way.
  std::uint32_t StartSim(const sim::SimOptions& options = {}, bool streamLink = false);
  // Starts the simulator without opening the link.
  void StartSimOnly(const sim::SimOptions& options = {});
  sim::Simulator& Sim() { return *sim_; }
  std::string Address() const { return sim_->Address(); }

 private:
  std::unique_ptr<sim::Simulator> sim_;
};

// A folder of its own below the system's temporary folder, removed at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace kx::test
