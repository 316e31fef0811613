// The writer core on its own: the file sink's blocks and faults, the limits of one
// command, file mode without a file, the line length and the state kept across calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "composer/arrays_elements.h"
#include "composer/axes_offsets.h"
#include "composer/job_writer.h"
#include "composer/layer_settings.h"
#include "link/link.h"
#include "wire/job_commands.h"
#include "wire/scramble.h"

namespace kx::composer {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What the file sink wrote, call by call; it can fail a chosen write or the close.
struct FileLog {
  std::vector<Bytes> writes;  // still scrambled
  int failWrite = -1;         // index of the write that fails
  bool failClose = false;
  bool closed = false;

  Bytes Clear() const {
    Bytes all;
    for (const auto& w : writes) all.insert(all.end(), w.begin(), w.end());
    wire::LinkUnscramble(all);
    return all;
  }
};

class LoggedFile final : public JobDrain {
 public:
  explicit LoggedFile(FileLog& log) : log_(log) {}
  bool Write(std::span<const std::uint8_t> bytes) override {
    if (static_cast<int>(log_.writes.size()) == log_.failWrite) {
      log_.failWrite = -2;  // fails once; the sink must not try again
      return false;
    }
    if (log_.failWrite == -2) ADD_FAILURE() << "a write after a failed one";
    log_.writes.emplace_back(bytes.begin(), bytes.end());
    return true;
  }
  bool Close() override {
    log_.closed = true;
    return !log_.failClose;
  }

 private:
  FileLog& log_;
};

class JobWriterTest : public ::testing::Test {
 protected:
  JobWriterTest()
      : writer_(link_, [this](const std::string&) -> std::unique_ptr<JobDrain> {
          if (refuseCreate_) return nullptr;
          return std::make_unique<LoggedFile>(log_);
        }) {}

  // 3333 relative lines of three bytes each: just under one block, then more.
  std::uint32_t ComposeLines(int count) {
    std::uint32_t first = 0;
    for (int i = 0; i < count; ++i) {
      const std::uint32_t s = writer_.LineTo((i + 1) * 0.001, 0);
      if (s != 0 && first == 0) first = s;
    }
    return first;
  }

  link::Link link_;  // never opened: the file sink does not need it
  FileLog log_;
  bool refuseCreate_ = false;
  JobWriter writer_;
};

TEST_F(JobWriterTest, FileBlocksHoldWholeCommandsUpTo10000Bytes) {
  ASSERT_EQ(writer_.StartFile("job"), 0u);
  ASSERT_EQ(ComposeLines(7000), 0u);  // 21000 bytes of AA commands
  ASSERT_EQ(writer_.FileEnd(), 0u);
  ASSERT_EQ(log_.writes.size(), 3u);
  EXPECT_EQ(log_.writes[0].size(), 9999u);  // the 3334th command would not fit
  EXPECT_EQ(log_.writes[1].size(), 9999u);
  EXPECT_EQ(log_.writes[2].size(), 21000u - 2 * 9999u + 15u);
  for (const auto& block : log_.writes)
    EXPECT_EQ(wire::UnscrambleByte(block.front()), 0xAA) << "every block starts with a command";
  const Bytes clear = log_.Clear();
  EXPECT_EQ(clear.size(), 21015u);
  EXPECT_EQ(clear.back(), 0xD7);
  EXPECT_TRUE(log_.closed);
}

// A write that fails at any block, or a close that fails, is reported; the job file is
// then incomplete, so every later call fails too and the end reports it.
TEST_F(JobWriterTest, FileWriteFaultSweep) {
  ASSERT_EQ(writer_.StartFile("clean"), 0u);
  ComposeLines(7000);
  writer_.MoveTo(5, 5);
  ASSERT_EQ(writer_.FileEnd(), 0u);
  const Bytes clean = log_.Clear();
  for (int failAt = 0; failAt <= 3; ++failAt) {
    SCOPED_TRACE(failAt);
    log_ = FileLog{};
    const bool closeFails = failAt == 3;
    if (closeFails)
      log_.failClose = true;
    else
      log_.failWrite = failAt;
    ASSERT_EQ(writer_.StartFile("job"), 0u);
    const std::uint32_t during = ComposeLines(7000);
    const std::uint32_t afterwards = writer_.MoveTo(5, 5);
    const std::uint32_t end = writer_.FileEnd();
    if (failAt < 2) {
      EXPECT_EQ(during, 1u);
      EXPECT_EQ(afterwards, 1u);
    } else {
      EXPECT_EQ(during, 0u);  // the last block goes out with the end
    }
    EXPECT_EQ(end, 1u);
    EXPECT_TRUE(log_.closed);
    EXPECT_FALSE(writer_.HasFile());
    EXPECT_EQ(writer_.MoveTo(1, 1), 1u) << "no file after the end";
    // What did reach the file is the job's start, in order.
    const Bytes clear = log_.Clear();
    const std::size_t reached = closeFails ? 21000u + 11u + 15u : static_cast<std::size_t>(failAt) * 9999u;
    EXPECT_EQ(clear.size(), reached);
    EXPECT_TRUE(std::equal(clear.begin(), clear.end(), clean.begin()));
  }
}

TEST_F(JobWriterTest, CommandLargerThanTheSinkIsRefusedWhole) {
  const Bytes data(8000, 0x11);
  ASSERT_EQ(writer_.StartFile("job"), 0u);
  ASSERT_EQ(writer_.StartProcess(), 0u);
  EXPECT_EQ(SetFlagInfo(writer_, data.data(), 7997), 1u);  // 10004 bytes
  EXPECT_EQ(writer_.Buffered(), 2u);
  EXPECT_EQ(SetFlagInfo(writer_, data.data(), 7996), 0u);  // 9999 bytes: the buffer goes first
  ASSERT_EQ(log_.writes.size(), 1u);
  EXPECT_EQ(log_.writes[0].size(), 2u);
  EXPECT_EQ(writer_.Buffered(), 9999u);

  ASSERT_EQ(writer_.StartFile(nullptr), 0u);  // direct mode: 1000 bytes a batch
  EXPECT_EQ(SetFlagInfo(writer_, data.data(), 797), 1u);
  EXPECT_EQ(writer_.Buffered(), 0u);
  EXPECT_EQ(SetFlagInfo(writer_, data.data(), 796), 0u);
  EXPECT_EQ(writer_.Buffered(), 999u);
}

// File mode without a file: nothing is written, but the memory still moves on.
TEST_F(JobWriterTest, UncreatableFileFailsEveryCallButKeepsMemory) {
  ASSERT_EQ(writer_.StartFile(nullptr), 0u);
  writer_.LineTo(3, 4);  // 7 mm pending, in direct mode's buffer
  refuseCreate_ = true;
  EXPECT_EQ(writer_.StartFile("job"), 1u);
  EXPECT_TRUE(writer_.SinkIsFile());
  EXPECT_FALSE(writer_.HasFile());
  EXPECT_TRUE(writer_.FirstMove());
  EXPECT_DOUBLE_EQ(writer_.LineLengthPending(), 7000.0) << "the other fields keep their values";

  EXPECT_EQ(writer_.LineTo(4, 4), 1u);
  EXPECT_DOUBLE_EQ(writer_.LineLengthPending(), 8000.0);
  EXPECT_EQ(writer_.MoveTo(10, 20), 1u);
  EXPECT_FALSE(writer_.FirstMove());
  EXPECT_EQ(writer_.LastXum(), 10000);
  EXPECT_EQ(AxisMoveEx(writer_, 3, 2.5, 0), 1u);
  EXPECT_TRUE(writer_.AxisKnown(3));
  EXPECT_DOUBLE_EQ(writer_.AxisTarget(3), 2.5);
  EXPECT_EQ(ArrayRepeat(writer_, 2, 2, 1, 1), 1u);
  EXPECT_EQ(ArrayEnd(writer_), 1u);
  EXPECT_DOUBLE_EQ(writer_.LineLengthTotal(), 32000.0) << "the array end applies its copies even so";
  EXPECT_EQ(writer_.StartProcess(), 1u);
  EXPECT_EQ(SetLaserInterval(writer_, 0), 0u) << "a call that writes nothing does not fail";
  EXPECT_EQ(writer_.FileEnd(), 1u);
  EXPECT_TRUE(log_.writes.empty());
}

TEST_F(JobWriterTest, NewJobDropsTheUnfinishedOne) {
  ASSERT_EQ(writer_.StartFile("first"), 0u);
  writer_.LineTo(1, 0);
  AxisMoveEx(writer_, 2, 1, 0);
  ArrayRepeat(writer_, 3, 3, 1, 1);
  ASSERT_EQ(writer_.StartFile("second"), 0u);
  EXPECT_TRUE(log_.closed);
  EXPECT_TRUE(log_.writes.empty()) << "the first job's buffered bytes are dropped";
  EXPECT_EQ(writer_.LineLengthPending(), 0.0);
  EXPECT_EQ(writer_.ArrayMultiplier(), 1.0);
  EXPECT_FALSE(writer_.AxisKnown(2));
  EXPECT_EQ(writer_.LastXum(), 0);
  ASSERT_EQ(writer_.MoveTo(0, 0), 0u);
  ASSERT_EQ(writer_.FileEnd(), 0u);
  const Bytes clear = log_.Clear();
  ASSERT_EQ(clear.size(), 11u + 15u);
  EXPECT_EQ(clear[0], 0x88);
}

TEST_F(JobWriterTest, EmptyPathMeansDirectMode) {
  ASSERT_EQ(writer_.StartFile("job"), 0u);
  ASSERT_EQ(writer_.StartFile(""), 0u);
  EXPECT_FALSE(writer_.SinkIsFile());
  EXPECT_FALSE(writer_.HasFile());
  EXPECT_EQ(writer_.StartProcess(), 0u);
  EXPECT_EQ(writer_.Buffered(), 2u);
}

struct LengthCase {
  const char* name;
  void (*compose)(JobWriter& w);
  double totalMm;
};

// Lines of 10 mm in all: (0,0) -> (6,0) -> (6,4).
void TenMillimetres(JobWriter& w) {
  w.MoveTo(0, 0);
  w.LineTo(6, 0);
  w.LineTo(6, 4);
}

TEST_F(JobWriterTest, LineLengthCountsArrayCopies) {
  const LengthCase cases[] = {
      {"plain", [](JobWriter& w) { TenMillimetres(w); }, 10},
      {"array of 3 x 2",
       [](JobWriter& w) {
         ArrayStrt(w, 1);
         ArrayRepeat(w, 3, 2, 10, 10);
         TenMillimetres(w);
         ArrayEnd(w);
       },
       60},
      {"zero counts taken as one",
       [](JobWriter& w) {
         ArrayRepeat(w, 0, 0, 10, 10);
         TenMillimetres(w);
         ArrayEnd(w);
       },
       10},
      {"zero element array counts nothing",
       [](JobWriter& w) {
         SetElementArray(w, 0, 5, 10, 10);
         TenMillimetres(w);
         ArrayEnd(w);
         TenMillimetres(w);
       },
       10},
      {"lines before the array start are multiplied too",
       [](JobWriter& w) {
         TenMillimetres(w);
         ArrayStrt(w, 1);
         ArrayRepeat(w, 2, 1, 10, 10);
         TenMillimetres(w);
         ArrayEnd(w);
       },
       40},
      {"refused repeat leaves the multiplier",
       [](JobWriter& w) {
         ArrayRepeat(w, 20000, 2, 10, 10);
         TenMillimetres(w);
         ArrayEnd(w);
       },
       10},
      {"only array end applies the multiplier",
       [](JobWriter& w) {
         ArrayRepeat(w, 4, 1, 10, 10);
         TenMillimetres(w);
       },
       10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log_ = FileLog{};
    ASSERT_EQ(writer_.StartFile("job"), 0u);
    c.compose(writer_);
    ASSERT_EQ(writer_.FileEnd(), 0u);
    EXPECT_DOUBLE_EQ(writer_.LineLengthTotal(), c.totalMm * 1000);
    const Bytes clear = log_.Clear();
    ASSERT_GE(clear.size(), 15u);
    const std::span<const std::uint8_t> tail(clear.data() + clear.size() - 15, 14);
    ASSERT_EQ(wire::FindJobCommand(tail)->id, wire::JobCommandId::kLengthRegister);
    const auto v = wire::DecodeJobArgs(*wire::FindJobCommand(tail), tail);
    EXPECT_EQ(v[0], 800);
    EXPECT_EQ(v[1], static_cast<std::int64_t>(c.totalMm));
    EXPECT_EQ(v[2], v[1]);
  }
}

// The first-move flag: set by the array and element starts and ends, before their write.
TEST_F(JobWriterTest, ArrayAndElementBoundariesMakeTheNextMoveAbsolute) {
  struct Boundary {
    const char* name;
    std::uint32_t (*call)(JobWriter& w);
  };
  const Boundary boundaries[] = {
      {"array start", [](JobWriter& w) { return ArrayStrt(w, 0); }},
      {"array end", [](JobWriter& w) { return ArrayEnd(w); }},
      {"counted start", [](JobWriter& w) { return SetElementCountStart(w, 1); }},
      {"counted start with count", [](JobWriter& w) { return SetElementCountStartEx(w, 1, 2); }},
      {"counted end", [](JobWriter& w) { return SetElementCountEnd(w); }},
  };
  for (const auto& b : boundaries) {
    SCOPED_TRACE(b.name);
    ASSERT_EQ(writer_.StartFile(nullptr), 0u);
    writer_.MoveTo(1, 1);
    ASSERT_FALSE(writer_.FirstMove());
    ASSERT_EQ(b.call(writer_), 0u);
    EXPECT_TRUE(writer_.FirstMove());
    const std::size_t before = writer_.Buffered();
    writer_.MoveTo(1, 1);
    EXPECT_EQ(writer_.Buffered() - before, 11u) << "absolute move 88";
  }
}

// In direct mode a second end without a new start writes the same total again.
TEST_F(JobWriterTest, LineLengthTotalSurvivesTheEnd) {
  ASSERT_EQ(writer_.StartFile(nullptr), 0u);
  writer_.LineTo(2, 0);
  writer_.FileEnd();  // no link: fails, but the total is kept
  EXPECT_DOUBLE_EQ(writer_.LineLengthTotal(), 2000.0);
  writer_.FileEnd();
  EXPECT_DOUBLE_EQ(writer_.LineLengthTotal(), 2000.0);
}

}  // namespace
}  // namespace kx::composer
