// Several controllers from one process: ids and selection, destroyed sessions, and calls
// on different sessions that neither mix nor wait on each other.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kxlib.h"
#include "platform/files.h"
#include "sessions/session_fixture.h"
#include "support/sim_session.h"
#include "wire/scramble.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace kx::test {
namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

std::int64_t MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

std::uint32_t CurrentSession() {
  std::uint32_t id = 0xDEAD;
  EXPECT_EQ(KX_SessionCurrent(&id), 0u);
  return id;
}

TEST(SessionIds, RefusedArguments) {
  const struct {
    const char* what;
    std::function<std::uint32_t()> call;
  } cases[] = {
      {"create without an out-pointer", [] { return KX_SessionCreate(nullptr); }},
      {"current without an out-pointer", [] { return KX_SessionCurrent(nullptr); }},
      {"use of an id never given", [] { return KX_SessionUse(0xFFFFFFF0u); }},
      {"destroy of the default session", [] { return KX_SessionDestroy(0); }},
      {"destroy of an id never given", [] { return KX_SessionDestroy(0xFFFFFFF0u); }},
  };
  for (const auto& c : cases) EXPECT_EQ(c.call(), KX_SESSION_FAILED) << c.what;
  EXPECT_EQ(CurrentSession(), 0u);
}

TEST(SessionIds, NeverZeroNeverReusedAndTheSelectionFollowsOnlyLiveIds) {
  std::uint32_t a = 0, b = 0, c = 0;
  ASSERT_EQ(KX_SessionCreate(&a), 0u);
  ASSERT_EQ(KX_SessionCreate(&b), 0u);
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  ASSERT_EQ(KX_SessionDestroy(a), 0u);
  ASSERT_EQ(KX_SessionCreate(&c), 0u);
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);

  ASSERT_EQ(KX_SessionUse(b), 0u);
  EXPECT_EQ(CurrentSession(), b);
  EXPECT_EQ(KX_SessionUse(a), KX_SESSION_FAILED) << "a destroyed id";
  EXPECT_EQ(CurrentSession(), b) << "a refused selection changes nothing";
  EXPECT_EQ(KX_SessionDestroy(a), KX_SESSION_FAILED) << "destroyed twice";

  // The selection belongs to the thread.
  std::uint32_t seenOnOther = 0xDEAD;
  std::thread([&] { seenOnOther = CurrentSession(); }).join();
  EXPECT_EQ(seenOnOther, 0u);

  ASSERT_EQ(KX_SessionDestroy(b), 0u);
  EXPECT_EQ(CurrentSession(), b) << "still bound to the destroyed session";
  ASSERT_EQ(KX_SessionUse(0), 0u);
  EXPECT_EQ(CurrentSession(), 0u);
  EXPECT_EQ(KX_SessionDestroy(c), 0u);
}

TEST(SessionIds, TheLimitHoldsAndAFreedPlaceCanBeTakenAgain) {
  std::vector<std::uint32_t> ids;
  std::uint32_t id = 0;
  while (ids.size() <= KX_SESSION_LIMIT && KX_SessionCreate(&id) == 0) ids.push_back(id);
  EXPECT_EQ(ids.size(), KX_SESSION_LIMIT);
  std::uint32_t untouched = 7;
  EXPECT_EQ(KX_SessionCreate(&untouched), KX_SESSION_FAILED);
  EXPECT_EQ(untouched, 7u);
  ASSERT_EQ(KX_SessionDestroy(ids.back()), 0u);
  ids.pop_back();
  EXPECT_EQ(KX_SessionCreate(&id), 0u);
  ids.push_back(id);
  for (const std::uint32_t each : ids) EXPECT_EQ(KX_SessionDestroy(each), 0u);
}

class Sessions : public SessionsFixture {};

// Every later call of a thread bound to a destroyed session gives its failure status,
// writes no out-value and sends nothing; selecting another session makes calls work again.
TEST_F(Sessions, AThreadBoundToADestroyedSessionFailsCleanly) {
  if (!Started(1)) return;
  TempDir dir;
  const std::string path = dir.File("job.bin");
  ASSERT_EQ(KX_SessionUse(Id(0)), 0u);
  ASSERT_EQ(KX_SessionDestroy(Id(0)), 0u);
  Sim(0).ClearFrames();

  MachineStatus status{7, 7, 7, 7, 7, 7};
  double position = 7;
  uint32_t value = 7;
  const struct {
    const char* what;
    std::function<std::uint32_t()> call;
    std::uint32_t failure;
  } cases[] = {
      {"status", [&] { return KX_GetMachineStauts(&status); }, 1},
      {"axis position", [&] { return KX_GetAxisPos(1, &position); }, 1},
      {"register read", [&] { return KX_GetMachineParaExx(0x7D0, &value); }, 1},
      {"register write", [&] { return KX_SetMachineParaExx(0x7D0, 5); }, 1},
      {"stop", [] { return KX_StopProcess(); }, 1},
      {"open", [&] { return KX_Open(1, 0, Sim(0).Address().c_str()); }, 1},
      {"close (always 0)", [] { return KX_Close(); }, 0},
      {"start a job file", [&] { return KX_StrtWFile(path.c_str()); }, 1},
      {"compose a line", [] { return KX_wLineTo(1, 2); }, 1},
      {"check a job file", [&] { return KX_IsValidUFile(path.c_str()); }, 0xFFFF},
  };
  for (const auto& c : cases) EXPECT_EQ(c.call(), c.failure) << c.what;
  EXPECT_EQ(status.moving, 7u);
  EXPECT_EQ(position, 7);
  EXPECT_EQ(value, 7u);
  EXPECT_TRUE(Sim(0).Frames().empty()) << "a destroyed session sent something";
  EXPECT_FALSE(std::filesystem::exists(path)) << "a destroyed session made a file";

  ASSERT_EQ(KX_SessionUse(0), 0u);
  EXPECT_EQ(KX_StrtWFile(path.c_str()), 0u) << "the default session still works";
  EXPECT_EQ(KX_wSetFileEnd(), 0u);
}

// A composed direct-mode job on one session and register traffic on another, on two
// threads at once: each controller gets exactly its own frames.
TEST_F(Sessions, TwoControllersGetTheirOwnFramesUnmixed) {
  if (!Started(2)) return;
  Sim(0).SetRegister(0x7D0, 111);
  Sim(1).SetRegister(0x7D0, 222);
  Sim(0).ClearFrames();
  Sim(1).ClearFrames();

  constexpr int kLines = 2000;
  constexpr int kRounds = 150;
  const auto compose = [] {
    for (int i = 0; i < kLines; ++i)
      if (const auto s = KX_wLineTo((i % 7) * 0.5, -(i % 5) * 1.25); s != 0) return s;
    return KX_wSetFileEnd();
  };
  std::uint32_t jobStatus = 1;
  std::thread job([&] {
    KX_SessionUse(Id(0));
    jobStatus = KX_StrtWFile(nullptr);
    if (jobStatus == 0) jobStatus = compose();
  });
  int wrong = 0;
  std::thread registers([&] {
    KX_SessionUse(Id(1));
    for (int i = 0; i < kRounds; ++i) {
      uint32_t v = 0;
      if (KX_GetMachineParaExx(0x7D0, &v) != 0 || v != 222) ++wrong;
      if (KX_SetMachineParaExx(0x7D1, static_cast<uint32_t>(i)) != 0) ++wrong;
    }
  });
  job.join();
  registers.join();
  ASSERT_EQ(jobStatus, 0u);
  EXPECT_EQ(wrong, 0);

  // Controller A holds the job as a file holds it, and nothing else.
  TempDir dir;
  const std::string path = dir.File("job.bin");
  ASSERT_EQ(KX_StrtWFile(path.c_str()), 0u);  // composed on the default session
  ASSERT_EQ(compose(), 0u);
  auto file = platform::ReadWholeFile(path);
  ASSERT_TRUE(file.has_value());
  wire::LinkUnscramble(*file);
  Bytes streamed;
  for (const auto& frame : Sim(0).Frames()) streamed.insert(streamed.end(), frame.clear.begin(), frame.clear.end());
  EXPECT_TRUE(streamed == *file) << "controller A got " << streamed.size() << " bytes, the job has " << file->size();
  EXPECT_FALSE(Sim(0).RegisterWritten(0x7D1));

  // Controller B got register commands only, the last write intact.
  for (const auto& frame : Sim(1).Frames()) ASSERT_EQ(frame.clear.at(0), 0xDA) << "a job byte reached controller B";
  EXPECT_EQ(Sim(1).Frames().size(), 2u * kRounds);
  EXPECT_EQ(Sim(1).GetRegister(0x7D1), static_cast<std::uint32_t>(kRounds - 1));
}

// While session A waits a whole second for a silent controller, a read on session B is
// not held up.
TEST_F(Sessions, ASilentControllerDoesNotDelayAnother) {
  if (!Started(2)) return;
  sim::Faults silent;
  silent.silent = true;
  Sim(0).SetFaults(silent);
  Sim(0).ClearFrames();

  std::atomic<bool> aDone{false};
  std::uint32_t aStatus = 0;
  std::thread a([&] {
    KX_SessionUse(Id(0));
    MachineStatus s{};
    aStatus = KX_GetMachineStauts(&s);
    aDone = true;
  });
  ASSERT_TRUE(Sim(0).WaitForFrames(1, 2000)) << "A's read never went out";
  ASSERT_EQ(KX_SessionUse(Id(1)), 0u);
  const auto start = Clock::now();
  MachineStatus s{};
  EXPECT_EQ(KX_GetMachineStauts(&s), 0u);
  const std::int64_t bMs = MsSince(start);
  EXPECT_FALSE(aDone) << "A's wait ended before B's read did: the test shows nothing";
  a.join();
  EXPECT_EQ(aStatus, 1u);
  EXPECT_LT(bMs, 100) << "B's read waited for A's silent controller";
}

// Destroying a session while a call runs on it lets that call finish, then every later
// call of the thread still bound to it fails without sending.
TEST_F(Sessions, DestroyWaitsForTheRunningCall) {
  if (!Started(1)) return;
  sim::Faults silent;
  silent.silent = true;
  Sim(0).SetFaults(silent);
  Sim(0).ClearFrames();

  std::atomic<bool> destroyed{false};
  std::uint32_t first = 0, later = 0;
  std::thread caller([&] {
    KX_SessionUse(Id(0));
    MachineStatus s{};
    first = KX_GetMachineStauts(&s);
    while (!destroyed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    later = KX_GetMachineStauts(&s);
  });
  ASSERT_TRUE(Sim(0).WaitForFrames(1, 2000));
  const std::size_t framesSent = Sim(0).Frames().size();
  const auto start = Clock::now();
  EXPECT_EQ(KX_SessionDestroy(Id(0)), 0u);
  const std::int64_t destroyMs = MsSince(start);
  destroyed = true;
  caller.join();
  // The running call's one-second wait had just begun.
  EXPECT_GE(destroyMs, 500) << "the session was destroyed under a running call";
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(later, 1u);
  EXPECT_EQ(Sim(0).Frames().size(), framesSent);
}

// Runs the command line; its exit code, or -1 when it could not start or had not ended
// after `limitMs`. On Windows a host that hangs at exit is ended here, so that this test
// fails on its own and frees the simulator's address for the tests after it.
int RunHost(const std::string& command, [[maybe_unused]] unsigned limitMs) {
#ifdef _WIN32
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::string line = command;
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return -1;
  CloseHandle(process.hThread);
  int code = -1;
  if (WaitForSingleObject(process.hProcess, limitMs) == WAIT_OBJECT_0) {
    DWORD exitCode = 0;
    if (GetExitCodeProcess(process.hProcess, &exitCode)) code = static_cast<int>(exitCode);
  } else {
    TerminateProcess(process.hProcess, 1);
  }
  CloseHandle(process.hProcess);
  return code;
#else
  return std::system(command.c_str());
#endif
}

// A host whose main returns while three threads (two on the default session, one on a
// session of its own) are inside calls ends cleanly, run after run.
TEST(SessionsAtExit, MainReturnsWhileThreadsAreInsideCalls) {
  sim::Simulator controller;
  ASSERT_TRUE(controller.Start());
  std::string program = KX_EXIT_HOST;
#ifdef _WIN32
  for (char& c : program)
    if (c == '/') c = '\\';
#endif
  const std::string command =
      "\"" + program + "\" " + controller.Address() + " " + std::to_string(controller.Model().modelCode);
  for (int run = 0; run < 20; ++run) {
    ASSERT_EQ(RunHost(command, 30000), 0) << "run " << run << " failed or did not end within 30 s: " << command;
  }
  controller.Stop();
}

}  // namespace
}  // namespace kx::test
