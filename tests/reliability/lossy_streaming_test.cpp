// A job streamed in direct mode over a link that loses or refuses one frame in ten: the
// host repeats each call that failed, and the controller ends up holding exactly the job
// that the same calls compose into a file.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "handlers/job_stream.h"
#include "kxlib.h"
#include "platform/files.h"
#include "support/sim_session.h"
#include "wire/scramble.h"

namespace kx::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Call = std::function<std::uint32_t()>;

// About 60 batches: layer settings, then a spiral of lines and moves.
std::vector<Call> JobCalls() {
  std::vector<Call> calls = {[] { return KX_wPListVel(0, 120); }, [] { return KX_wPListMaxP(0, 1, 55); },
                             [] { return KX_wSetLayerNum(0); }};
  for (int i = 0; i < 12000; ++i) {
    const double r = 5 + i * 0.004;
    const double x = 60 + r * std::cos(i * 0.05), y = 60 + r * std::sin(i * 0.05);
    if (i % 250 == 0)
      calls.push_back([=] { return KX_wMoveTo(x, y); });
    else
      calls.push_back([=] { return KX_wLineTo(x, y); });
  }
  calls.push_back([] { return KX_wSetFileEnd(); });
  return calls;
}

class LossyStreaming : public SimSession, public ::testing::WithParamInterface<bool> {};

TEST_P(LossyStreaming, TheControllerHoldsTheComposedJob) {
  ASSERT_EQ(StartSim({}, GetParam()), 0u);
  sim::Faults faults;
  faults.loseChance = 0.05;
  faults.refuseChance = 0.05;
  faults.chanceSeed = 20261225;
  Sim().SetFaults(faults);

  const auto calls = JobCalls();
  ASSERT_EQ(KX_StrtWFile(nullptr), 0u);
  int failures = 0;
  for (const auto& call : calls) {
    int attempts = 0;
    while (call() != 0) {
      ++failures;
      ASSERT_LT(++attempts, 20) << "a call failed twenty times in a row";
    }
  }
  EXPECT_GT(failures, 0) << "no frame was lost or refused: the test proved nothing";
  RecordProperty("failed_calls", failures);
  Sim().SetFaults({});

  TempDir dir;
  const std::string path = dir.File("job.u");
  ASSERT_EQ(KX_StrtWFile(path.c_str()), 0u);
  for (const auto& call : calls) ASSERT_EQ(call(), 0u);
  auto file = platform::ReadWholeFile(path);
  ASSERT_TRUE(file.has_value());
  wire::LinkUnscramble(*file);

  const Bytes held = Sim().Family<sim::JobStream>().Stream();
  EXPECT_EQ(held.size(), file->size());
  EXPECT_TRUE(held == *file) << "the controller holds another job than the one composed";
}

INSTANTIATE_TEST_SUITE_P(Transports, LossyStreaming, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Stream" : "Udp"; });

}  // namespace
}  // namespace kx::test
