// The job output on its own, on a drain that records its batches and fails when told:
// batches of whole commands up to the capacity of each kind, the mark that takes a failed
// call back, a file's sticky error and the link's batch sent again whole.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "composer/job_output.h"
#include "wire/scramble.h"

namespace kx::composer {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What reached the drain, and which of its writes (counted from 0, failed ones too) fail.
struct DrainLog {
  std::vector<Bytes> batches;  // taken, in clear bytes
  std::set<int> failing;
  int attempts = 0;
  bool closed = false;
  bool failClose = false;

  Bytes Taken() const {
    Bytes all;
    for (const auto& b : batches) all.insert(all.end(), b.begin(), b.end());
    return all;
  }
};

class FakeDrain final : public JobDrain {
 public:
  explicit FakeDrain(DrainLog& log) : log_(log) {}
  bool Write(std::span<const std::uint8_t> batch) override {
    if (log_.failing.count(log_.attempts++) != 0) return false;
    Bytes clear(batch.begin(), batch.end());
    wire::LinkUnscramble(clear);
    log_.batches.push_back(clear);
    return true;
  }
  bool Close() override {
    log_.closed = true;
    return !log_.failClose;
  }

 private:
  DrainLog& log_;
};

// A three-byte command whose bytes tell which one it is.
Bytes Command(int i) { return {0xCA, 0x02, static_cast<std::uint8_t>(i % 128)}; }

Bytes Commands(int from, int count) {
  Bytes all;
  for (int i = from; i < from + count; ++i) {
    const Bytes c = Command(i);
    all.insert(all.end(), c.begin(), c.end());
  }
  return all;
}

struct KindCase {
  const char* name;
  DrainKind kind;
  std::size_t capacity;
};

const KindCase kKinds[] = {
    {"File", DrainKind::kFile, 10000},
    {"Link", DrainKind::kLink, 1000},
};

class JobOutputKinds : public ::testing::TestWithParam<KindCase> {
 protected:
  void SetUp() override { output_.Start(GetParam().kind, std::make_unique<FakeDrain>(log_)); }
  std::uint32_t PutCommands(int from, int count) {
    for (int i = from; i < from + count; ++i)
      if (const std::uint32_t s = output_.Put(Command(i), false); s != 0) return s;
    return 0;
  }
  std::size_t Capacity() const { return GetParam().capacity; }
  DrainLog log_;
  JobOutput output_;
};

// A batch holds whole commands: it goes when the next command would not fit, so every
// batch but the last is the capacity rounded down to whole commands.
TEST_P(JobOutputKinds, BatchesHoldWholeCommandsUpToTheCapacity) {
  EXPECT_EQ(output_.Capacity(), Capacity());
  const int perBatch = static_cast<int>(Capacity() / 3);
  ASSERT_EQ(PutCommands(0, perBatch), 0u);
  EXPECT_TRUE(log_.batches.empty()) << "a batch that still fits waits";
  EXPECT_EQ(output_.Buffered(), perBatch * 3u);
  ASSERT_EQ(PutCommands(perBatch, perBatch + 5), 0u);
  ASSERT_EQ(log_.batches.size(), 2u);
  ASSERT_EQ(output_.Put(Command(0), true), 0u);
  ASSERT_EQ(log_.batches.size(), 3u);
  EXPECT_EQ(log_.batches[0], Commands(0, perBatch));
  EXPECT_EQ(log_.batches[1], Commands(perBatch, perBatch));
  Bytes last = Commands(2 * perBatch, 5);
  last.insert(last.end(), {0xCA, 0x02, 0x00});
  EXPECT_EQ(log_.batches[2], last);
  EXPECT_EQ(output_.Buffered(), 0u);
  EXPECT_EQ(output_.Mark(), (2 * perBatch + 6) * 3u);
  ASSERT_EQ(output_.Put({}, true), 0u);
  EXPECT_EQ(log_.attempts, 3) << "an empty buffer is not sent";
}

TEST_P(JobOutputKinds, ACommandFillingTheBufferExactlyIsTakenOneMoreByteIsRefused) {
  ASSERT_EQ(PutCommands(0, 2), 0u);
  const Bytes whole(Capacity(), 0x11);
  const Bytes tooLarge(Capacity() + 1, 0x11);
  EXPECT_EQ(output_.Put(tooLarge, false), 1u);
  EXPECT_EQ(output_.Buffered(), 6u) << "a refused command leaves the buffer as it was";
  EXPECT_TRUE(log_.batches.empty());
  EXPECT_EQ(output_.Put(tooLarge, true), 1u);
  EXPECT_TRUE(log_.batches.empty()) << "not even a flush of what was there";
  ASSERT_EQ(output_.Put(whole, false), 0u);
  ASSERT_EQ(log_.batches.size(), 1u) << "the buffer went first";
  EXPECT_EQ(log_.batches[0], Commands(0, 2));
  EXPECT_EQ(output_.Buffered(), Capacity());
  EXPECT_EQ(PutCommands(2, 1), 0u) << "the output is still good after the refusal";
}

// A call of several commands whose later one failed: the commands still buffered are
// taken back; those already in a batch that went cannot be.
TEST_P(JobOutputKinds, TakeBackDropsWhatIsStillBuffered) {
  ASSERT_EQ(PutCommands(0, 4), 0u);
  const std::uint64_t mark = output_.Mark();
  ASSERT_EQ(PutCommands(4, 3), 0u);
  EXPECT_TRUE(output_.TakeBack(mark));
  EXPECT_EQ(output_.Buffered(), 12u);
  EXPECT_EQ(output_.Mark(), mark);
  EXPECT_TRUE(output_.TakeBack(mark)) << "taking back nothing";
  EXPECT_EQ(output_.Buffered(), 12u);

  const int perBatch = static_cast<int>(Capacity() / 3);
  const std::uint64_t before = output_.Mark();
  ASSERT_EQ(PutCommands(4, perBatch), 0u);  // the batch goes part way through the call
  ASSERT_EQ(log_.batches.size(), 1u);
  EXPECT_FALSE(output_.TakeBack(before)) << "part of the call went out";
  EXPECT_EQ(output_.Buffered(), 0u) << "the rest of the call is dropped";
  ASSERT_EQ(output_.Put(Command(99), true), 0u);
  EXPECT_EQ(log_.batches.back(), Command(99));
}

TEST_P(JobOutputKinds, WithoutADrainEveryPutFails) {
  output_.Start(GetParam().kind, nullptr);
  EXPECT_FALSE(output_.HasDrain());
  EXPECT_EQ(output_.Put(Command(1), false), 1u);
  EXPECT_EQ(output_.Put(Command(1), true), 1u);
  EXPECT_EQ(output_.Buffered(), 0u);
  EXPECT_EQ(output_.Close(), 1u);
  EXPECT_EQ(log_.attempts, 0);
}

TEST_P(JobOutputKinds, CloseLetsTheDrainGoWithoutSendingTheBuffer) {
  ASSERT_EQ(PutCommands(0, 3), 0u);
  EXPECT_EQ(output_.Close(), 0u);
  EXPECT_TRUE(log_.closed);
  EXPECT_EQ(log_.attempts, 0);
  EXPECT_FALSE(output_.HasDrain());
  EXPECT_EQ(output_.Put(Command(1), false), 1u) << "closed";

  DrainLog again;
  again.failClose = true;
  output_.Start(GetParam().kind, std::make_unique<FakeDrain>(again));
  EXPECT_EQ(output_.Buffered(), 0u) << "a start begins with an empty buffer";
  EXPECT_EQ(output_.Close(), 1u) << "a failed close is reported";
}

INSTANTIATE_TEST_SUITE_P(Kinds, JobOutputKinds, ::testing::ValuesIn(kKinds),
                         [](const auto& p) { return std::string(p.param.name); });

// The two rules for a failed batch, side by side: where the batch failed (when the next
// command would not fit, or on a flush), what each call returns, what goes to the drain.
struct FailureCase {
  const char* name;
  bool onFlush;  // the failing batch is sent by a flush, not by a full buffer
};

class JobOutputFailures : public ::testing::TestWithParam<FailureCase> {
 protected:
  // Whole commands in the buffer before the one whose batch fails: a link batch full to
  // the last command, or a few that a flush sends.
  static int Filled() { return GetParam().onFlush ? 10 : 1000 / 3; }
};

TEST_P(JobOutputFailures, AFileWriteThatFailsFailsEveryLaterCallUntilTheNextStart) {
  DrainLog log;
  log.failing = {0};
  JobOutput out;
  out.Start(DrainKind::kFile, std::make_unique<FakeDrain>(log));
  const Bytes data(GetParam().onFlush ? 100 : 9999, 0x11);  // 9999: the next command goes over
  ASSERT_EQ(out.Put(data, false), 0u);
  EXPECT_EQ(out.Put(Command(500), GetParam().onFlush), 1u);
  EXPECT_EQ(log.attempts, 1);
  EXPECT_EQ(out.Buffered(), 0u) << "an incomplete file keeps nothing";
  EXPECT_EQ(out.Put(Command(501), false), 1u);
  EXPECT_EQ(out.Put(Command(502), true), 1u);
  EXPECT_EQ(log.attempts, 1) << "no write after the failed one";
  EXPECT_EQ(out.Close(), 1u) << "the close reports the failed write";
  EXPECT_TRUE(log.closed);

  DrainLog fresh;
  out.Start(DrainKind::kFile, std::make_unique<FakeDrain>(fresh));
  ASSERT_EQ(out.Put(Command(7), true), 0u) << "a new start clears the error";
  EXPECT_EQ(fresh.Taken(), Command(7));
  EXPECT_EQ(out.Close(), 0u);
}

TEST_P(JobOutputFailures, ALinkBatchThatFailsIsSentAgainWholeAndTheFailedCommandIsNotKept) {
  DrainLog log;
  log.failing = {0};
  JobOutput out;
  out.Start(DrainKind::kLink, std::make_unique<FakeDrain>(log));
  const int n = Filled();
  for (int i = 0; i < n; ++i) ASSERT_EQ(out.Put(Command(i), false), 0u);
  EXPECT_EQ(out.Put(Command(500), GetParam().onFlush), 1u);
  EXPECT_EQ(log.attempts, 1);
  EXPECT_TRUE(log.batches.empty());
  EXPECT_EQ(out.Buffered(), n * 3u) << "the batch stays, without the command that failed";
  EXPECT_EQ(out.Mark(), n * 3u);

  // The host calls again with the same command: the batch goes whole, with or before it.
  ASSERT_EQ(out.Put(Command(500), GetParam().onFlush), 0u);
  ASSERT_EQ(log.batches.size(), 1u);
  Bytes first = Commands(0, n);
  const Bytes again = Command(500);
  if (GetParam().onFlush) first.insert(first.end(), again.begin(), again.end());
  EXPECT_EQ(log.batches[0], first) << "the batch went again whole";
  ASSERT_EQ(out.Put(Command(501), true), 0u);
  Bytes expected = Commands(0, n);
  expected.insert(expected.end(), again.begin(), again.end());
  const Bytes tail = Command(501);
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(log.Taken(), expected) << "each command arrived once";
}

INSTANTIATE_TEST_SUITE_P(Where, JobOutputFailures,
                         ::testing::Values(FailureCase{"FullBuffer", false}, FailureCase{"Flush", true}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kx::composer
