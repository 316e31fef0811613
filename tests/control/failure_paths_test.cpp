// Failure paths of every reading family on a scripted transport with a manual clock:
// no link, a silent controller, an acknowledgement without a reply, a reply with the
// wrong header and a reply of the wrong length, on UDP and on the stream link. Each
// family reports them with its own status and leaves the host's out-value alone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "control/board_io.h"
#include "control/controller_clock.h"
#include "control/identity.h"
#include "control/manual_control.h"
#include "control/status_reader.h"
#include "link/link.h"
#include "support/byte_builders.h"
#include "support/scripted_transport.h"
#include "wire/control_commands.h"
#include "wire/packing.h"
#include "wire/scramble.h"

namespace kx::control {
namespace {

using test::Bytes;
using test::Cat;
using test::P35U;
using link::TransportKind;
using test::ScriptedTransport;

// Turns a clear reply into the form it has on the link. The argument is a copy, so the caller's
// clear bytes can be used again for the next case.
Bytes Scr(Bytes clear) {
  wire::LinkScramble(clear);
  return clear;
}

// A link on a manual clock, with a scripted transport unless attach is false. The link owns the
// transport; the raw pointer is taken before the move so that a test can still queue arrivals and
// read counters. Without a transport it stays null and must be checked before use.
struct Rig {
  explicit Rig(TransportKind kind, bool attach = true) : link(clock) {
    if (!attach) return;
    auto t = std::make_unique<ScriptedTransport>(kind, clock);
    transport = t.get();
    link.AttachTransport(std::move(t));
  }
  // Declared before the link, which is constructed from it and must be destroyed first.
  platform::ManualClock clock;
  link::Link link;
  ScriptedTransport* transport = nullptr;
};

// One reading operation: runs it, and tells whether its out-value was written.
struct ReadFamily {
  const char* name;
  Bytes goodReply;  // clear
  // Runs the operation on the given link, returns its status and sets wrote if the out-value
  // changed.
  std::function<std::uint32_t(link::Link&, bool& wrote)> run;
  // Status for: no link or a silent controller (the send fails); a missing or wrong reply.
  std::uint32_t sendFailed;
  std::uint32_t badReply;
};

// Wraps an operation so that a write can be detected: the value starts as the sentinel and counts
// as written if it differs afterwards. The sentinel must therefore differ from what the good reply
// decodes to, or a successful read would look like one that wrote nothing. T needs a copy and an
// equality operator.
template <typename T, typename Op>
std::function<std::uint32_t(link::Link&, bool&)> Reading(T sentinel, Op op) {
  return [sentinel, op](link::Link& l, bool& wrote) {
    T value = sentinel;
    const std::uint32_t status = op(l, value);
    wrote = !(value == sentinel);
    return status;
  };
}

// Each entry pairs a reply that the operation accepts with the statuses it gives on failure. The
// replies are kept clear so that the scenarios can damage single bytes before scrambling.
std::vector<ReadFamily> Families() {
  // Shared by the machine status and the moving flag, which read the same register.
  const Bytes statusReply = Cat({{0xDA, 0x01, 0x04, 0x00}, P35U(0x8001)});
  // 1500 thousandths decode to 1.5, which differs from the 9.0 sentinel.
  const Bytes axisReply = Cat({{0xDA, 0x01, 0x04, 0x21}, P35U(1500)});
  // This header is two bytes long, so its second byte is also its last. Three positions follow,
  // then the word holding the flags.
  const Bytes runInfo = Cat({{0xDA, 0x05}, P35U(1), P35U(2), P35U(3), P35U(1)});
  const Bytes warning = Cat({{0xDA, 0x10, 0x00, 0x0C}, P35U(7), P35U(0)});
  const Bytes clock = Cat({{0xDA, 0x10, 0x00, 0x00}, P35U(0x24022908), P35U(5)});
  // Decoded flags are 0 or 1, so a fill of 9 cannot be mistaken for a decoded result.
  MachineStatus noStatus;
  noStatus.flags.fill(9);
  RunInfo noInfo;
  noInfo.flags.fill(9);
  wire::ClockFields noClock{9, 9, 9, 9, 9};
  // The two numbers that close each entry are the status of a failed send and of a bad reply. They
  // differ for the board input and output, which give 0xFFFFFFFF when the send fails but 1 when
  // the reply is missing or wrong; the other families give 1 for both.
  return {
      {"machine status", statusReply,
       Reading(noStatus, [](link::Link& l, MachineStatus& v) { return StatusReader(l).GetMachineStatus(v); }), 1, 1},
      {"moving flag", statusReply,
       Reading(9u, [](link::Link& l, std::uint32_t& v) { return StatusReader(l).IsMove(v); }), 1, 1},
      {"axis position", axisReply,
       Reading(9.0, [](link::Link& l, double& v) { return StatusReader(l).GetAxisPosition(1, v); }), 1, 1},
      {"run information", runInfo,
       Reading(noInfo, [](link::Link& l, RunInfo& v) { return StatusReader(l).ReadRunInfo(v); }), 1, 1},
      {"warning word", warning,
       Reading(9u, [](link::Link& l, std::uint32_t& v) { return StatusReader(l).GetWarning(v); }), 1, 1},
      {"clock", clock,
       Reading(noClock, [](link::Link& l, wire::ClockFields& v) { return ControllerClock(l).Get(v); }), 1, 1},
      {"board input", Cat({{0xDA, 0x03, 0x00, 0x00}, P35U(3)}),
       Reading(9u, [](link::Link& l, std::uint32_t& v) { return BoardIo(l).GetInput(v); }), 0xFFFFFFFF, 1},
      {"board output", Cat({{0xDA, 0x03, 0x00, 0x01}, P35U(3)}),
       Reading(9u, [](link::Link& l, std::uint32_t& v) { return BoardIo(l).GetOutput(v); }), 0xFFFFFFFF, 1},
      {"extension input", Cat({{0xDA, 0x20, 0x00, 0x00}, P35U(3), P35U(3)}),
       Reading(9u, [](link::Link& l, std::uint32_t& v) { return BoardIo(l).ExGetInput(v); }), 1, 1},
      {"extension output", Cat({{0xDA, 0x20, 0x00, 0x01}, P35U(3), P35U(3)}),
       Reading(9u, [](link::Link& l, std::uint32_t& v) { return BoardIo(l).ExGetOutput(v); }), 1, 1},
      {"extension output, job form", Cat({{0xCA, 0x51}, P35U(3)}),
       Reading(9u, [](link::Link& l, std::uint32_t& v) { return BoardIo(l).ExJobGetOutput(v); }), 1, 1},
  };
}

// What arrives after a command, and which of a family's statuses that must produce. With the
// default flags the command is sent and acknowledged but its reply is missing or wrong, so
// badReply is expected.
struct Scenario {
  const char* name;
  // Arrivals after the command, given the family's good reply (clear).
  std::function<std::vector<Bytes>(const Bytes& good, TransportKind kind)> arrivals;
  // False builds the rig without a transport, which stands for a link that is not open.
  bool attach = true;
  // Selects the family's sendFailed status. It covers a silent controller too, because without an
  // acknowledgement the send itself fails.
  bool sendFails = false;
  bool succeeds = false;
};

// Puts the acknowledgement byte 0xCC ahead of the replies, except on a serial line, which has
// none. Acknowledgement and replies are separate arrivals, each scrambled by itself.
std::vector<Bytes> WithAck(TransportKind kind, std::vector<Bytes> rest) {
  std::vector<Bytes> out;
  if (kind != TransportKind::kSerial) out.push_back(Scr({0xCC}));
  for (auto& r : rest) out.push_back(Scr(r));
  return out;
}

// Each damaged reply differs from the good one in a single respect, so a failure points at the
// check that let it through.
const Scenario kScenarios[] = {
    {"good reply", [](const Bytes& g, TransportKind k) { return WithAck(k, {g}); }, true, false, true},
    {"no link", [](const Bytes&, TransportKind) { return std::vector<Bytes>{}; }, false, true},
    {"silent controller", [](const Bytes&, TransportKind) { return std::vector<Bytes>{}; }, true, true},
    {"acknowledged, no reply", [](const Bytes&, TransportKind k) { return WithAck(k, {}); }},
    {"wrong first byte",
     [](const Bytes& g, TransportKind k) {
       // Flipping a bit guarantees a different byte whatever the family's header is: 0xDA becomes
       // 0xDB and 0xCA becomes 0xCB.
       Bytes b = g;
       b[0] ^= 0x01;
       return WithAck(k, {b});
     }},
    {"wrong second byte",
     [](const Bytes& g, TransportKind k) {
       // The first byte and the payload stay valid here, so a reader that checked just the first
       // byte would accept the reply.
       Bytes b = g;
       b[1] ^= 0x01;
       return WithAck(k, {b});
     }},
    {"one byte short",
     [](const Bytes& g, TransportKind k) { return WithAck(k, {Bytes(g.begin(), g.end() - 1)}); }},
};

class FailurePaths : public ::testing::TestWithParam<TransportKind> {};

// Crosses 11 families with 7 scenarios, 77 runs on each kind of link.
TEST_P(FailurePaths, EveryReadingFamily) {
  for (const auto& family : Families()) {
    for (const auto& scenario : kScenarios) {
      // A new rig for each pair keeps unread arrivals and link state from leaking into the next
      // one.
      Rig rig(GetParam(), scenario.attach);
      if (rig.transport)
        for (auto& a : scenario.arrivals(family.goodReply, GetParam())) rig.transport->arrivals.push_back(a);
      bool wrote = false;
      const std::uint32_t status = family.run(rig.link, wrote);
      // Success is tested first, then a failed send; what remains is a bad reply.
      const std::uint32_t expected = scenario.succeeds ? 0 : scenario.sendFails ? family.sendFailed : family.badReply;
      EXPECT_EQ(status, expected) << family.name << ": " << scenario.name;
      // Checks both directions: a good reply must change the out-value and a failure must leave it
      // at the sentinel.
      EXPECT_EQ(wrote, scenario.succeeds) << family.name << ": " << scenario.name;
    }
  }
}

// A datagram one byte too long is no reply; on a byte stream the extra byte is simply
// left for the next command to discard.
TEST(FailurePathsUdp, OneByteTooLong) {
  for (const auto& family : Families()) {
    Rig rig(TransportKind::kUdp);
    Bytes longer = family.goodReply;
    // The reply is still complete and valid up to the extra byte, so its length is the one thing
    // that can reject it.
    longer.push_back(0x00);
    for (auto& a : WithAck(TransportKind::kUdp, {longer})) rig.transport->arrivals.push_back(a);
    bool wrote = false;
    EXPECT_EQ(family.run(rig.link, wrote), family.badReply) << family.name;
    EXPECT_FALSE(wrote) << family.name;
  }
}

// Replies that name another register are dropped, never waited past.
TEST(FailurePathsUdp, RegisterReplyForAnotherAddressIsNotWaitedPast) {
  // The reply for 0x31 comes first and the right one for 0x21 is queued behind it. A reader that
  // skipped the first would return 0 and set the position to 1.5.
  Rig rig(TransportKind::kUdp);
  for (auto& a : WithAck(TransportKind::kUdp, {Cat({{0xDA, 0x01, 0x04, 0x31}, P35U(1500)}),
                                               Cat({{0xDA, 0x01, 0x04, 0x21}, P35U(1500)})}))
    rig.transport->arrivals.push_back(a);
  double mm = 9.0;
  EXPECT_EQ(StatusReader(rig.link).GetAxisPosition(1, mm), 1u);
  EXPECT_EQ(mm, 9.0);
  EXPECT_EQ(rig.transport->receives, 2);  // the acknowledgement and one reply
}

// Kept apart from the families because the result is text written into the caller's buffer, not a
// value that can be compared with a sentinel.
TEST(FailurePathsUdp, MainboardVersion) {
  struct Case {
    const char* name;
    std::vector<Bytes> arrivals;
    std::uint32_t status;
  };
  const Bytes header{0xDA, 0x01, 0x05, 0x7F};
  const Case cases[] = {
      {"good", WithAck(TransportKind::kUdp, {Cat({header, {'V', '1', 0}})}), 0},
      {"silent", {}, 1},
      {"no reply", WithAck(TransportKind::kUdp, {}), 1},
      {"another register", WithAck(TransportKind::kUdp, {Cat({{0xDA, 0x01, 0x05, 0x7E}, {'V', '1', 0}})}), 1},
  };
  for (const auto& c : cases) {
    Rig rig(TransportKind::kUdp);
    for (const auto& a : c.arrivals) rig.transport->arrivals.push_back(a);
    char text[kMainboardVersionSize];
    // Marks the first byte alone; the rest of the buffer is uninitialized, so on failure nothing
    // beyond this byte may be looked at.
    text[0] = '#';
    EXPECT_EQ(Identity(rig.link).GetMainboardVersion(text), c.status) << c.name;
    if (c.status == 0)
      EXPECT_STREQ(text, "V1") << c.name;
    else
      EXPECT_EQ(text[0], '#') << c.name;
  }
}

// Writes and immediate commands hand back the send path's status as it is.
TEST_P(FailurePaths, CommandsPassTheSendStatusOn) {
  struct Command {
    const char* name;
    std::function<std::uint32_t(link::Link&)> run;
    bool flattensToOne;  // the power pair reports a failed first send as 1
  };
  // The arguments are all within range, so each command gets as far as the send. The power entry
  // asks for two lasers and so sends two commands.
  const Command commands[] = {
      {"clock", [](link::Link& l) { return ControllerClock(l).Set(24, 1, 1, 0, 0); }, false},
      {"board output", [](link::Link& l) { return BoardIo(l).Output(3, 1); }, false},
      {"extension output", [](link::Link& l) { return BoardIo(l).ExOutput(3, 1); }, false},
      {"stop", [](link::Link& l) { return ManualControl(l).Process(wire::ProcessCode::kStop); }, false},
      {"key", [](link::Link& l) { return ManualControl(l).KeyDown(16); }, false},
      {"jog", [](link::Link& l) { return ManualControl(l).AxisMoveXY(1, 2, 0); }, false},
      {"text", [](link::Link& l) { return ManualControl(l).SendTextToHmi(reinterpret_cast<const std::uint8_t*>("A"), 1); },
       false},
      {"power", [](link::Link& l) { return ManualControl(l).SetMaxPower(1, 2, 1); }, true},
  };
  struct Outcome {
    const char* name;
    std::vector<Bytes> arrivals;
    std::uint32_t status;
  };
  // Two acknowledgements are queued for the power pair; the other commands need one. 0xCD is a
  // refusal and gives 2, while any other unexpected byte counts like silence and gives 1.
  const Outcome outcomes[] = {
      {"accepted", {Scr({0xCC}), Scr({0xCC})}, 0},
      {"refused", {Scr({0xCD})}, 2},
      {"silent", {}, 1},
      {"another acknowledgement byte", {Scr({0xCE})}, 1},
  };
  for (const auto& c : commands) {
    for (const auto& o : outcomes) {
      Rig rig(GetParam());
      for (const auto& a : o.arrivals) rig.transport->arrivals.push_back(a);
      // For the power pair a refusal of the first command shows as 1 instead of 2.
      const std::uint32_t expected = (c.flattensToOne && o.status != 0) ? 1 : o.status;
      EXPECT_EQ(c.run(rig.link), expected) << c.name << ": " << o.name;
    }
    Rig closed(GetParam(), false);
    EXPECT_EQ(c.run(closed.link), 1u) << c.name << ": no link";
  }
}

// A send cut short has its own status, 4. The extension input passes it on, but the board input
// turns it into 0xFFFFFFFF like its other send failures.
TEST(FailurePathsUdp, AShortSendIsReported) {
  Rig rig(TransportKind::kUdp);
  rig.transport->sendLimit = 3;
  EXPECT_EQ(ManualControl(rig.link).Process(wire::ProcessCode::kPause), 4u);
  std::uint32_t word = 9;
  rig.transport->sendLimit = 3;
  EXPECT_EQ(BoardIo(rig.link).ExGetInput(word), 4u);
  EXPECT_EQ(BoardIo(rig.link).GetInput(word), 0xFFFFFFFFu);
  EXPECT_EQ(word, 9u);
}

INSTANTIATE_TEST_SUITE_P(Links, FailurePaths, ::testing::Values(TransportKind::kUdp, TransportKind::kStream),
                         [](const ::testing::TestParamInfo<TransportKind>& p) {
                           // GoogleTest adds this to the test name, so it must be made of letters
                           // and digits.
                           return std::string(p.param == TransportKind::kUdp ? "Udp" : "Stream");
                         });

}  // namespace
}  // namespace kx::control
