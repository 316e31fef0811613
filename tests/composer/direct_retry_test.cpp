// A call that fails in direct mode, called again by the host once the link takes the
// batch: the controller must end up with the job that the same calls compose into a file,
// each command once. The failing call keeps nothing of its own: not its command in the
// buffer, not the position, line length, first-move flag or axis memory it would have
// remembered.
#include <gtest/gtest.h>

#include <functional>

#include "composing_calls.h"
#include "handlers/job_stream.h"
#include "job_file_helpers.h"
#include "wire/model_table.h"

namespace kx::test {
namespace {

enum class Fault {
  kRefuseFirst,   // the first frame after the fault is armed is refused
  kRefuseSecond,  // the first goes through, the next is refused
  kDropAckFirst,  // the first is taken but its acknowledgement is lost
};

struct RetryCase {
  const char* name;
  std::function<void()> prelude;         // before the buffer is filled
  int layerCommands;                     // fill: three bytes each
  int elementFlags;                      // fill: one byte each
  std::function<std::uint32_t()> call;   // fails once, then is called again
  std::function<void()> after;           // the rest of the job, its end included
  Fault fault = Fault::kRefuseFirst;
  bool m6 = false;
};

void Nothing() {}
void End() { EXPECT_EQ(KX_wSetFileEnd(), 0u); }

void Fill(const RetryCase& c) {
  // An empty buffer first, so that the fill decides where the batch boundary falls.
  ASSERT_EQ(KX_wTempEnd(), 0u);
  for (int i = 0; i < c.layerCommands; ++i) ASSERT_EQ(KX_wSetLayerNum(static_cast<std::uint8_t>(i % 128)), 0u);
  for (int i = 0; i < c.elementFlags; ++i) ASSERT_EQ(KX_wSetElementFlag(), 0u);
}

const RetryCase kCases[] = {
    // 999 bytes buffered: the call's command needs the batch sent first.
    {"LineToKeepsItsPositionAndLength", [] { KX_wMoveTo(0, 0); }, 333, 0, [] { return KX_wLineTo(1, 0); },
     [] {
       KX_wLineTo(2, 0);
       End();
     }},
    {"LineToAbsolute", [] { KX_wMoveTo(0, 0); }, 333, 0, [] { return KX_wLineTo(50, 50); },
     [] {
       KX_wLineTo(50, 51);
       End();
     }},
    {"FirstMoveStaysAbsolute", Nothing, 333, 0, [] { return KX_wMoveTo(5, 5); },
     [] {
       KX_wMoveTo(6, 5);
       End();
     }},
    {"RelativeMove", [] { KX_wMoveTo(0, 0); }, 333, 0, [] { return KX_wMoveTo(0, -3); },
     [] {
       KX_wLineTo(1, -3);
       End();
     }},
    {"AxisMoveExAbsolute", Nothing, 333, 0, [] { return KX_wAxisMoveEx(3, 12.5, 0); },
     [] {
       KX_wAxisMoveEx(3, 12.5, 0);  // where the axis already is: nothing
       End();
     }},
    {"AxisMoveRelative", Nothing, 333, 0, [] { return KX_wAxisMove(1, 2.0, 0, 2); },
     [] {
       KX_wAxisMove(1, 2.0, 0, 0);  // the axis is at 2 mm: nothing
       KX_wAxisMove(1, 3.0, 0, 1);
       End();
     }},
    {"AxisMovePair", Nothing, 333, 0, [] { return KX_wAxisMove(5, 1, 2, 1); },
     [] {
       KX_wAxisMoveXY(1, 2, 0);  // the same target: nothing
       End();
     }},
    {"AxisMoveXYRelative", Nothing, 333, 0, [] { return KX_wAxisMoveXY(1, 1, 3); },
     [] {
       KX_wAxisMoveXY(1, 1, 0);  // X and Y are at 1 mm: nothing
       End();
     }},
    {"AxisRelMove", Nothing, 333, 0, [] { return KX_AxisRelMove(2, -1.5, 1); }, End},
    // 996 bytes: the first power fits, the second needs the batch sent first.
    {"PairedPowerSecondCommand", Nothing, 332, 0, [] { return KX_ExwSetMinPower(10, 20, 1); }, End},
    {"PairedPowerFirstCommand", Nothing, 333, 0, [] { return KX_ExwSetEndPower(10, 20, 1); }, End},
    // 998 bytes: D8 fits, CA 30 needs the batch sent first.
    {"RefPointModeOnM6", Nothing, 332, 2, [] { return KX_wSetRefPointMode(1); }, End, Fault::kRefuseFirst, true},
    // The flushes: 999 + EC is sent as one batch and refused.
    {"TempEndFlush", Nothing, 333, 0, [] { return KX_wTempEnd(); },
     [] {
       KX_wStrtProcess();
       End();
     }},
    // 990 + 14: the length write needs the batch first.
    {"FileEndLengthWrite", [] { KX_wLineTo(3, 4); }, 330, 0, [] { return KX_wSetFileEnd(); }, Nothing},
    // 986 + 14 = 1000: the end needs the batch, with the length write in it, sent first.
    {"FileEndBatchBeforeTheEnd", [] { KX_wLineTo(3, 4); }, 328, 2, [] { return KX_wSetFileEnd(); }, Nothing},
    // The same batch goes through; the end alone is refused. The length write is already
    // with the controller, so the call again sends the end only.
    {"FileEndAloneRefused", [] { KX_wLineTo(3, 4); }, 328, 2, [] { return KX_wSetFileEnd(); }, Nothing,
     Fault::kRefuseSecond},
    // 500 + 14 + 1: the flush of the whole tail is refused.
    {"FileEndFlush", [] { KX_wLineTo(3, 4); }, 166, 2, [] { return KX_wSetFileEnd(); }, Nothing},
};

class DirectRetry : public SimSession, public ::testing::WithParamInterface<std::tuple<bool, bool>> {
 protected:
  void SetUp() override { ASSERT_EQ(StartSim({}, std::get<0>(GetParam())), 0u); }
  bool DropAck() const { return std::get<1>(GetParam()); }

  void Arm(Fault fault) {
    sim::Faults f;
    if (fault == Fault::kRefuseFirst) f.refuse = 1;
    if (fault == Fault::kRefuseSecond) f.refuseAfterFrames = 1;
    if (fault == Fault::kDropAckFirst) f.dropAck = 1;
    Sim().SetFaults(f);
  }

  static void SetModel(bool m6) {
    const auto* model = wire::FindModelByName(m6 ? "M6" : "M3");
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(KX_SetCardType(model->modelCode), 0u);
  }
};

Bytes ComposedFile(const RetryCase& c) {
  TempDir dir;
  const std::string path = dir.File("job.u");
  EXPECT_EQ(KX_StrtWFile(path.c_str()), 0u);
  c.prelude();
  Fill(c);
  EXPECT_EQ(c.call(), 0u);
  c.after();
  return ReadClear(path);
}

TEST_P(DirectRetry, CalledAgainTheControllerHoldsTheJobOfTheFile) {
  for (const auto& c : kCases) {
    const Fault fault = DropAck() ? Fault::kDropAckFirst : c.fault;
    if (DropAck() && c.fault != Fault::kRefuseFirst) continue;  // no such fault on a later frame
    SCOPED_TRACE(c.name);
    SetModel(c.m6);
    const Bytes file = ComposedFile(c);

    ASSERT_EQ(KX_StrtWFile(nullptr), 0u);
    Sim().ClearFrames();
    Sim().Family<sim::JobStream>().Clear();
    c.prelude();
    Fill(c);
    const std::size_t before = Sim().Frames().size();
    Arm(fault);
    EXPECT_EQ(c.call(), 1u);
    Sim().SetFaults({});
    EXPECT_EQ(c.call(), 0u);
    c.after();

    const auto frames = Sim().Frames();
    Bytes accepted;  // the frames the library saw acknowledged
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const bool failed = fault == Fault::kRefuseSecond ? i == before + 1 : i == before;
      if (!failed) accepted.insert(accepted.end(), frames[i].clear.begin(), frames[i].clear.end());
    }
    EXPECT_EQ(accepted, file);
    const Bytes held = Sim().Family<sim::JobStream>().Stream();
    if (fault == Fault::kDropAckFirst) {
      // The controller took the batch whose acknowledgement was lost, and takes it again
      // when it is sent again whole: that one batch is the only difference.
      ASSERT_GT(frames.size(), before + 1);
      EXPECT_EQ(frames[before + 1].clear, frames[before].clear);
      std::size_t at = 0;
      for (std::size_t i = 0; i < before; ++i) at += frames[i].clear.size();
      Bytes twice = file;
      if (at <= twice.size())
        twice.insert(twice.begin() + static_cast<std::ptrdiff_t>(at), frames[before].clear.begin(),
                     frames[before].clear.end());
      EXPECT_EQ(held, twice);
    } else {
      EXPECT_EQ(held, file);
    }
  }
  SetModel(false);
}

// Every composing call, its batch refused once (1000 bytes buffered, so that any command
// needs the batch sent first) and the call made again.
class DirectRetryEveryCall : public SimSession, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override { ASSERT_EQ(StartSim({}, GetParam()), 0u); }
};

void FillFull() {
  ASSERT_EQ(KX_wTempEnd(), 0u);
  for (int i = 0; i < 333; ++i) ASSERT_EQ(KX_wSetLayerNum(static_cast<std::uint8_t>(i % 128)), 0u);
  ASSERT_EQ(KX_wSetElementFlag(), 0u);
}

TEST_P(DirectRetryEveryCall, ControllerHoldsTheJobOfTheFile) {
  for (const auto& [name, call] : kEveryComposingCall) {
    SCOPED_TRACE(name);
    TempDir dir;
    const std::string path = dir.File("job.u");
    ASSERT_EQ(KX_StrtWFile(path.c_str()), 0u);
    FillFull();
    ASSERT_EQ(call(), 0u);
    End();
    const Bytes file = ReadClear(path);

    ASSERT_EQ(KX_StrtWFile(nullptr), 0u);
    Sim().Family<sim::JobStream>().Clear();
    FillFull();
    sim::Faults refuse;
    refuse.refuse = 1;
    Sim().SetFaults(refuse);
    EXPECT_EQ(call(), 1u);
    Sim().SetFaults({});
    EXPECT_EQ(call(), 0u);
    End();
    EXPECT_EQ(Sim().Family<sim::JobStream>().Stream(), file);
  }
}

INSTANTIATE_TEST_SUITE_P(Link, DirectRetryEveryCall, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Stream" : "Udp"; });

std::string Name(const ::testing::TestParamInfo<std::tuple<bool, bool>>& p) {
  return std::string(std::get<0>(p.param) ? "Stream" : "Udp") + (std::get<1>(p.param) ? "DropAck" : "Refuse");
}

INSTANTIATE_TEST_SUITE_P(Link, DirectRetry, ::testing::Combine(::testing::Bool(), ::testing::Bool()), Name);

}  // namespace
}  // namespace kx::test
