// Threads over several sessions at once (run under ThreadSanitizer by the test script):
// every call acts on its own thread's session, and destroying a session under threads
// that still call on it is safe.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kxlib.h"
#include "sessions/session_fixture.h"
#include "support/sim_session.h"

namespace kx::test {
namespace {

constexpr std::uint16_t kTag = 0x7D0;  // each controller holds its own value here

class SessionThreads : public SessionsFixture {};

TEST_F(SessionThreads, EightThreadsOverFourSessionsAndTheDefault) {
  constexpr int kSessions = 4;
  constexpr int kThreads = 8;
  constexpr int kRounds = 40;
  StartControllers(kSessions);
  sim::Simulator defaultController;
  ASSERT_TRUE(defaultController.Start());
  ASSERT_EQ(OpenTo(defaultController), 0u);
  for (int i = 0; i < kSessions; ++i) Sim(i).SetRegister(kTag, 100u + static_cast<std::uint32_t>(i));
  defaultController.SetRegister(kTag, 999);

  TempDir dir;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const int slot = t % (kSessions + 1);  // the last slot is the default session
      const bool onDefault = slot == kSessions;
      const std::uint32_t id = onDefault ? 0 : Id(slot);
      const std::uint32_t tag = onDefault ? 999 : 100u + static_cast<std::uint32_t>(slot);
      if (KX_SessionUse(id) != 0) ++wrong;
      const std::string path = dir.File("job" + std::to_string(t) + ".bin");
      for (int r = 0; r < kRounds; ++r) {
        std::uint32_t current = 0xDEAD, value = 0;
        MachineStatus status{};
        double position = 0;
        if (KX_SessionCurrent(&current) != 0 || current != id) ++wrong;
        if (KX_GetMachineParaExx(kTag, &value) != 0 || value != tag) ++wrong;
        if (KX_GetMachineStauts(&status) != 0 || KX_GetAxisPos(1, &position) != 0) ++wrong;
        if (KX_SetMachineParaExx(static_cast<std::uint16_t>(0x7E0 + t), static_cast<std::uint32_t>(r)) != 0) ++wrong;
        // Composing into a file, by one thread of each session: a job in composition is
        // the session's, and two threads composing on one session would mix their jobs.
        if (t <= kSessions && r % 10 == 0) {
          if (KX_StrtWFile(path.c_str()) != 0 || KX_wLineTo(r, t) != 0 || KX_wSetFileEnd() != 0) ++wrong;
          if (KX_IsValidUFile(path.c_str()) == 0xFFFF) ++wrong;  // written and readable
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
  // Each thread's writes reached its own controller only.
  for (int t = 0; t < kThreads; ++t) {
    const int slot = t % (kSessions + 1);
    const auto address = static_cast<std::uint16_t>(0x7E0 + t);
    sim::Simulator& mine = slot == kSessions ? defaultController : Sim(slot);
    EXPECT_EQ(mine.GetRegister(address), static_cast<std::uint32_t>(kRounds - 1)) << "thread " << t;
    for (int other = 0; other < kSessions; ++other)
      if (other != slot) {
        EXPECT_FALSE(Sim(other).RegisterWritten(address)) << "thread " << t;
      }
  }
  KX_Close();
  defaultController.Stop();
}

TEST_F(SessionThreads, DestroyedUnderThreadsThatStillCallOnIt) {
  StartControllers(1);
  std::atomic<bool> stop{false};
  std::atomic<int> unexpected{0};
  std::atomic<int> calls{0};
  std::atomic<int> bound{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      if (KX_SessionUse(Id(0)) != 0) ++unexpected;
      ++bound;
      while (!stop) {
        MachineStatus status{};
        uint32_t value = 0;
        const std::uint32_t a = KX_GetMachineStauts(&status);
        const std::uint32_t b = KX_GetMachineParaExx(kTag, &value);
        if (a > 1 || b > 1) ++unexpected;
        ++calls;
      }
      // Every call after the destruction fails.
      MachineStatus status{};
      if (KX_GetMachineStauts(&status) != 1) ++unexpected;
    });
  }
  // Sessions made and selected meanwhile on another thread.
  std::thread churn([&] {
    while (!stop) {
      std::uint32_t id = 0;
      if (KX_SessionCreate(&id) != 0 || KX_SessionUse(id) != 0 || KX_SessionDestroy(id) != 0) ++unexpected;
    }
  });
  while (bound < 4 || calls < 20) std::this_thread::yield();
  EXPECT_EQ(KX_SessionDestroy(Id(0)), 0u);
  stop = true;
  for (auto& t : threads) t.join();
  churn.join();
  EXPECT_EQ(unexpected.load(), 0);
}

}  // namespace
}  // namespace kx::test
