// Several simulated controllers, each reached through a session of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "kxlib.h"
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
  void TearDown() override {
    for (const std::uint32_t id : ids_) KX_SessionDestroy(id);
    KX_SessionUse(0);
    for (auto& s : sims_) s->Stop();
  }
  sim::Simulator& Sim(int i) { return *sims_[static_cast<std::size_t>(i)]; }
  std::uint32_t Id(int i) const { return ids_[static_cast<std::size_t>(i)]; }

 private:
  std::vector<std::unique_ptr<sim::Simulator>> sims_;
  std::vector<std::uint32_t> ids_;
};

}  // namespace kx::test
