// Several simulated controllers, each reached through a session of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "kxlib.h"
#include "loopback_probe.h"
#include "simulator.h"

namespace kx::test {

// Opens the calling thread's current session to `sim` as SimSession does for the default.
inline std::uint32_t OpenTo(const sim::Simulator& sim) {
  KX_SetCardType(sim.Model().modelCode);
  KX_SetIPPort(1, 0);
  return KX_Open(1, 0, sim.Address().c_str());
}

// `count` simulators, each with a session opened to it; the default session is left alone.
class SessionsFixture : public ::testing::Test {
 protected:
  // False when the test must end here: a controller or session did not come up, or this
  // system cannot serve several simulators at once (Wine binds every loopback address as
  // 127.0.0.1, and the library's controller port is fixed).
  bool Started(int count) {
    Start(count);
    return !IsSkipped() && !HasFatalFailure();
  }
  sim::Simulator& Sim(int i) { return *sims_[static_cast<std::size_t>(i)]; }
  std::uint32_t Id(int i) const { return ids_[static_cast<std::size_t>(i)]; }
  void TearDown() override {
    for (const std::uint32_t id : ids_) KX_SessionDestroy(id);
    KX_SessionUse(0);
    for (auto& s : sims_) s->Stop();
  }

 private:
  void Start(int count) {
    if (count > 1 && !sim::LoopbackAliasesAreDistinct())
      GTEST_SKIP() << "several simulators need loopback addresses of their own";
    StartControllers(count);
  }
  void StartControllers(int count) {
    for (int i = 0; i < count; ++i) {
      sims_.push_back(std::make_unique<sim::Simulator>());
      ASSERT_TRUE(sims_.back()->Start());
      std::uint32_t id = 0;
      ASSERT_EQ(KX_SessionCreate(&id), 0u);
      ids_.push_back(id);
      ASSERT_EQ(KX_SessionUse(id), 0u);
      ASSERT_EQ(OpenTo(*sims_.back()), 0u);
    }
    ASSERT_EQ(KX_SessionUse(0), 0u);
  }

  std::vector<std::unique_ptr<sim::Simulator>> sims_;
  std::vector<std::uint32_t> ids_;
};

}  // namespace kx::test
