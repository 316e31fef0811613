// A host polling status on one thread while another streams a job: the calls are
// serialised, every status read is right, and the job arrives whole.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "kxlib.h"
#include "platform/files.h"
#include "support/sim_session.h"
#include "wire/scramble.h"

namespace kx::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kLines = 4000;

// `between` runs every 500 lines, outside any library call.
std::uint32_t ComposeJob(const std::function<void()>& between = [] {}) {
  for (int i = 0; i < kLines; ++i) {
    if (i % 500 == 0) between();
    const double v = (i % 2 ? 0.5 : 1.25) * (i % 7);
    if (const auto status = KX_wLineTo(v, -v); status != 0) return status;
  }
  return KX_wSetFileEnd();
}

class TwoHosts : public SimSession, public ::testing::WithParamInterface<bool> {};

TEST_P(TwoHosts, StatusPollsBesideAStreamedJob) {
  ASSERT_EQ(StartSim({}, GetParam()), 0u);
  // Bits 0, 1, 9, 10, 15: bits 0 and 1 are also what the machine reports while it runs the job.
  Sim().SetRegister(0x200, 0x8603);
  Sim().ClearFrames();

  std::atomic<bool> streaming{true};
  std::atomic<int> polls{0};
  std::atomic<int> wrong{0};
  std::thread poller([&] {
    while (streaming) {
      MachineStatus status{};
      if (KX_GetMachineStauts(&status) != 0 || status.moving != 1 || status.bit1 != 1 || status.bit2 != 0 ||
          status.bit9 != 1 || status.bit10 != 1 || status.bit15 != 1)
        ++wrong;
      ++polls;
    }
  });
  // Let a poll in every 500 lines, so that the two really interleave.
  const auto letAPollIn = [&] {
    const int seen = polls.load();
    for (int spin = 0; spin < 1000 && polls.load() == seen; ++spin)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  std::uint32_t jobStatus = KX_StrtWFile(nullptr);
  if (jobStatus == 0) jobStatus = ComposeJob(letAPollIn);
  streaming = false;
  poller.join();
  ASSERT_EQ(jobStatus, 0u);
  EXPECT_GE(polls.load(), kLines / 500);
  EXPECT_EQ(wrong.load(), 0);

  // What the controller received, status reads left out, is the job as a file holds it.
  Bytes streamed;
  const Bytes statusRead{0xDA, 0x00, 0x04, 0x00};
  for (const auto& frame : Sim().Frames())
    if (frame.clear != statusRead) streamed.insert(streamed.end(), frame.clear.begin(), frame.clear.end());

  TempDir dir;
  const std::string path = dir.File("job.bin");
  ASSERT_EQ(KX_StrtWFile(path.c_str()), 0u);
  ASSERT_EQ(ComposeJob(), 0u);
  auto file = platform::ReadWholeFile(path);
  ASSERT_TRUE(file.has_value());
  wire::LinkUnscramble(*file);
  EXPECT_EQ(streamed.size(), file->size());
  EXPECT_TRUE(streamed == *file);
}

INSTANTIATE_TEST_SUITE_P(Transports, TwoHosts, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Stream" : "Udp"; });

}  // namespace
}  // namespace kx::test
