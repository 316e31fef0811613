// The direct sink against the simulator, over UDP and over the stream link: batches of
// whole commands up to 1000 bytes, sent on the end commands or when the next command
// would not fit, and a failed batch sent again whole by the next call that sends.
#include <gtest/gtest.h>

#include "handlers/job_stream.h"
#include "job_file_helpers.h"

namespace kx::test {
namespace {

class DirectSink : public SimSession, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ASSERT_EQ(StartSim({}, GetParam()), 0u);
    Sim().ClearFrames();
    Sim().Family<sim::JobStream>().Clear();
    ASSERT_EQ(KX_StrtWFile(nullptr), 0u);
  }

  std::vector<Bytes> Frames() {
    std::vector<Bytes> out;
    for (const auto& f : Sim().Frames()) out.push_back(f.clear);
    return out;
  }
  Bytes JobStream() { return Sim().Family<sim::JobStream>().Stream(); }
  void Arm(int refuse, int dropAck) {
    sim::Faults f;
    f.refuse = refuse;
    f.dropAck = dropAck;
    Sim().SetFaults(f);
  }
};

// Layer numbers 0..n-1, three bytes each, so every batch's bytes tell where they came from.
void LayerNumbers(int from, int count) {
  for (int i = from; i < from + count; ++i) ASSERT_EQ(KX_wSetLayerNum(static_cast<std::uint8_t>(i % 128)), 0u);
}

Bytes LayerNumberBytes(int from, int count) {
  Bytes b;
  for (int i = from; i < from + count; ++i) b.insert(b.end(), {0xCA, 0x02, static_cast<std::uint8_t>(i % 128)});
  return b;
}

// A small but real job: a layer, powers, a rectangle, an array of it.
void SampleJob() {
  KX_wStrtProcess();
  KX_wPListVel(0, 100);
  KX_wPListMaxP(0, 1, 80);
  KX_wPListMinP(0, 1, 20);
  KX_wMoveTo(10, 10);
  KX_wArrayStrt(0);
  KX_wArrayRepeat(2, 2, 30, 30);
  KX_wMoveTo(10, 10);
  KX_wLineTo(30, 10);
  KX_wLineTo(30, 20);
  KX_wLineTo(10, 20);
  KX_wLineTo(10, 10);
  KX_wArrayEnd();
  KX_wAxisMoveEx(3, 2.5, 0);
  KX_Ex_wOutput(1, 0);
}

TEST_P(DirectSink, ShortJobGoesAsOneBatchOnTempEnd) {
  SampleJob();
  EXPECT_TRUE(Frames().empty()) << "nothing is sent before the end";
  ASSERT_EQ(KX_wTempEnd(), 0u);
  const auto frames = Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].back(), 0xEC);
  EXPECT_EQ(JobStream(), frames[0]);
}

// The controller receives exactly the bytes that the same calls put into a job file.
TEST_P(DirectSink, StreamEqualsTheJobFileOfTheSameCalls) {
  SampleJob();
  LayerNumbers(0, 700);  // several batches
  ASSERT_EQ(KX_wSetFileEnd(), 0u);
  const Bytes received = JobStream();
  EXPECT_GE(Frames().size(), 3u);
  for (const auto& f : Frames()) EXPECT_LE(f.size(), 1000u);

  TempDir dir;
  const std::string path = dir.File("same.u");
  ASSERT_EQ(KX_StrtWFile(path.c_str()), 0u);
  SampleJob();
  LayerNumbers(0, 700);
  ASSERT_EQ(KX_wSetFileEnd(), 0u);
  const Bytes file = ReadClear(path);
  EXPECT_EQ(received, file);
  // (The sample's lines count four times: 60 mm, twice per copy of 2 x 2.)
  EXPECT_TRUE(std::equal(file.end() - 15, file.end(), JobTail(240).begin()));
}

struct Boundary {
  int layerCommands;        // three bytes each
  int elementFlags;         // one byte each
  std::size_t nextSize;     // the command that follows: 1 (F0) or 2 (E7 00)
  std::size_t firstBatch;   // bytes sent when it is added, 0 for none
};

TEST_P(DirectSink, BatchBoundaryAt1000Bytes) {
  const Boundary cases[] = {
      {333, 0, 1, 0},      // 999 + 1 = 1000: nothing sent yet
      {332, 3, 1, 0},      // 999 + 1 = 1000
      {333, 1, 1, 1000},   // the 1001st byte: the full batch goes first
      {333, 1, 2, 1000},   // 1002
      {333, 0, 2, 999},    // 1001: the 999 go first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.firstBatch);
    ASSERT_EQ(KX_StrtWFile(nullptr), 0u);
    Sim().ClearFrames();
    LayerNumbers(0, c.layerCommands);
    for (int i = 0; i < c.elementFlags; ++i) ASSERT_EQ(KX_wSetElementFlag(), 0u);
    ASSERT_TRUE(Frames().empty());
    ASSERT_EQ(c.nextSize == 1 ? KX_wSetElementFlag() : KX_wSetBlockEnd(), 0u);
    auto frames = Frames();
    if (c.firstBatch == 0) {
      EXPECT_TRUE(frames.empty());
      continue;
    }
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].size(), c.firstBatch);
    ASSERT_EQ(KX_wTempEnd(), 0u);
    frames = Frames();
    ASSERT_EQ(frames.size(), 2u);
    const Bytes next = c.nextSize == 1 ? Bytes{0xF0, 0xEC} : Bytes{0xE7, 0x00, 0xEC};
    EXPECT_EQ(frames[1], next) << "the new command starts the next batch";
  }
}

// A refused batch stays buffered; the failing call's command is not added; the next call
// sends the batch again, whole, and nothing else is lost.
TEST_P(DirectSink, RefusedBatchIsSentAgainWhole) {
  LayerNumbers(0, 333);  // 999 bytes
  Arm(1, 0);
  EXPECT_EQ(KX_wSetBlockEnd(), 1u);
  EXPECT_EQ(KX_wStrtProcess(), 0u);
  ASSERT_EQ(KX_wTempEnd(), 0u);
  const auto frames = Frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0], LayerNumberBytes(0, 333));
  EXPECT_EQ(frames[1], frames[0]);
  EXPECT_EQ(frames[2], (Bytes{0xD8, 0x00, 0xEC}));
  EXPECT_EQ(JobStream(), Cat({LayerNumberBytes(0, 333), {0xD8, 0x00, 0xEC}}));
}

TEST_P(DirectSink, UnacknowledgedBatchIsSentAgainWhole) {
  LayerNumbers(0, 333);
  Arm(0, 1);
  EXPECT_EQ(KX_wSetBlockEnd(), 1u);  // waits out the acknowledgement
  EXPECT_EQ(KX_wStrtProcess(), 0u);
  const auto frames = Frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], LayerNumberBytes(0, 333));
  EXPECT_EQ(frames[1], frames[0]);
}

// A refused flush keeps the commands before it for the next send, but not its own end
// command: the host calls again for that, and the end must not go twice.
TEST_P(DirectSink, RefusedFlushKeepsTheBatchButNotItsEnd) {
  KX_wMoveTo(1, 1);
  KX_wLineTo(2, 1);
  Arm(1, 0);
  EXPECT_EQ(KX_wTempEnd(), 1u);
  ASSERT_EQ(KX_wSetFileEnd(), 0u);
  const auto frames = Frames();
  ASSERT_EQ(frames.size(), 2u);
  const Bytes moves = Cat({{0x88}, P35(1000), P35(1000), {0xAA, 0x07, 0x68}});
  EXPECT_EQ(frames[0], Cat({moves, {0xEC}}));
  EXPECT_EQ(frames[1], Cat({moves, JobTail(1)}));
  EXPECT_EQ(JobStream(), frames[1]);
}

// Without a link the batch waits in the buffer until a link is there again; the end
// command that could not be flushed is sent when the host calls for it again.
TEST_P(DirectSink, NoLinkKeepsTheBatch) {
  KX_Close();
  KX_wStrtProcess();
  EXPECT_EQ(KX_wTempEnd(), 1u);
  ASSERT_EQ(KX_Open(1, 0, Address().c_str()), 0u);
  Sim().ClearFrames();
  ASSERT_EQ(KX_wTempEnd(), 0u);
  ASSERT_EQ(KX_wSetFileEnd(), 0u);
  const auto frames = Frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], (Bytes{0xD8, 0x00, 0xEC}));
  EXPECT_EQ(frames[1], JobTail(0));
}

// A length write that does not get through does not let the job end as if it had.
TEST_P(DirectSink, FailedLengthWriteHoldsBackTheEnd) {
  LayerNumbers(0, 330);  // 990 bytes: the length write needs a batch first
  Arm(1, 0);
  EXPECT_EQ(KX_wSetFileEnd(), 1u);
  ASSERT_EQ(Frames().size(), 1u);
  ASSERT_EQ(KX_wSetFileEnd(), 0u);
  EXPECT_EQ(JobStream(), Cat({LayerNumberBytes(0, 330), JobTail(0)}));
}

// The immediate extended powers go out at once, as their own frame.
TEST_P(DirectSink, ImmediateExtendedPowersAreSentAtOnce) {
  KX_wStrtProcess();
  ASSERT_EQ(KX_SetMinPowerEx(3, 50), 0u);
  ASSERT_EQ(KX_SetMaxPowerEx(20, 100), 0u);
  auto frames = Frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], (Bytes{0xC0, 0x02, 0x3F, 0x7F}));
  EXPECT_EQ(frames[1], (Bytes{0xC0, 0x1F, 0x7F, 0x7F}));
  Arm(1, 0);
  EXPECT_EQ(KX_SetMinPowerEx(1, 1), 2u) << "the link's status, unchanged";
}

std::string LinkName(const ::testing::TestParamInfo<bool>& p) { return p.param ? "Stream" : "Udp"; }

INSTANTIATE_TEST_SUITE_P(Link, DirectSink, ::testing::Values(false, true), LinkName);

}  // namespace
}  // namespace kx::test
