// The simulator's control line protocol: each command's answer, errors that leave the
// simulator serving, and the same protocol on the loopback control port.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "control_server.h"
#include "handlers/document_store.h"
#include "handlers/machine_family.h"
#include "kxlib.h"
#include "platform/socket.h"
#include "support/sim_session.h"
#include "wire/control_commands.h"

namespace kx::test {
namespace {

// Checks the text protocol that reads and steers the simulator beside the link. Most tests pass
// lines straight to ControlProtocol::Answer; the last sends them over a socket to a ControlServer.
// Both work on the simulator that the fixture's open link talks to, so a fault or register set by
// a line shows in the KX_ calls, and moves and jobs sent by those calls show in the answers.
class ControlProtocolTest : public SimSession {
 protected:
  void SetUp() override { ASSERT_EQ(StartSim(), 0u); }
};

TEST_F(ControlProtocolTest, EachCommandAnswers) {
  sim::ControlProtocol control(Sim());
  sim::StoredDocument doc;
  doc.name = "PLATE 1";
  doc.job = {0xD8, 0x00, 0xD7};
  Sim().Family<sim::DocumentStore>().Add(doc);
  // The rows run in order on one protocol object and build on each other. For instance, "register
  // 768" reads the -1 just written to 0x300, and "wide 12" the bytes written to 0x00C, as
  // addresses may be hex or decimal. Moving a row can change the answers after it.
  struct Case {
    const char* line;
    std::string answer;
  } cases[] = {
      {"register 0x2FE", "ok " + std::to_string(Sim().GetRegister(0x2FE)) + "\n"},
      {"set-register 0x300 -1", "ok\n"},
      {"register 768", "ok 4294967295\n"},
      {"set-wide 0x00C 0102030405060708090A", "ok\n"},
      {"wide 12", "ok 0102030405060708090A\n"},
      {"fault refuse 2", "ok\n"},
      {"fault lose-chance 0.25", "ok\n"},
      {"clear-faults", "ok\n"},
      {"frames 1", "ok 0\n"},
      {"job-stream", "ok\n"},
      {"documents", "ok 1\n1 3 0 PLATE 1\n"},
      {"document 1", "ok D800D7\n"},
      {"time-scale 0", "ok\n"},
      {"time-scale", "ok 0\n"},
      {"trace", "ok 0\n"},
      {"wait-idle 10", "ok\n"},
      {"state", "ok x=0.000 y=0.000 z=0.000 u=0.000 a=0.000 b=0.000 moving=0 job=0 paused=0 time=0.000000 runs=0\n"},
      {"clear-frames", "ok\n"},
      {"frames", "ok 0\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(control.Answer(c.line), c.answer) << c.line;
  EXPECT_EQ(Sim().GetRegister(0x300), 0xFFFFFFFFu);
  // The table set refuse to 2 and then sent clear-faults, so nothing may be left of it.
  EXPECT_EQ(Sim().GetFaults().refuse, 0);
}

TEST_F(ControlProtocolTest, FaultsFramesStreamAndTraceFollowTheLink) {
  sim::ControlProtocol control(Sim());
  EXPECT_EQ(control.Answer("fault refuse 1"), "ok\n");
  // The fault covers one frame: this call uses it up and the next one is accepted.
  EXPECT_EQ(KX_StopProcess(), 2u);  // refused
  EXPECT_EQ(KX_StopProcess(), 0u);
  // Drops the frames of the open and the stops, so that the list below holds the move alone.
  control.Answer("clear-frames");
  control.Answer("time-scale 0");
  ASSERT_EQ(KX_AxisMoveEx(1, 12.5, 0), 0u);
  // 12.5 mm travels as 12500 micrometres, which is 0x61 * 128 + 0x54.
  EXPECT_EQ(control.Answer("frames"), "ok 1\n0 udp D900000000006154\n");
  EXPECT_EQ(control.Answer("trace"), "ok 1\n0.000000 0.000,0.000 12.500,0.000 0.00 -1\n");
  ASSERT_EQ(KX_StrtWFile(nullptr), 0u);
  ASSERT_EQ(KX_wMoveTo(1, 0), 0u);
  ASSERT_EQ(KX_wTempEnd(), 0u);
  // The move to 1 mm is 1000 = 7 * 128 + 0x68, followed by five zero bytes for Y; EC is the
  // temporary end.
  EXPECT_EQ(control.Answer("job-stream"), "ok 8800000007680000000000EC\n");
}

// Covers missing and surplus arguments, an address above 14 bits, a value above 32 bits, bad hex,
// a chance above 1 and negative times.
TEST_F(ControlProtocolTest, UnknownAndMalformedCommandsGetAnErrorAndTheSimulatorGoesOn) {
  sim::ControlProtocol control(Sim());
  for (const char* line : {"", "   ", "bogus", "register", "register 0x4000", "register 12x", "register 1 2",
                           "set-register 1", "set-register 1 0x1FFFFFFFF", "set-wide 0 123", "set-wide 0 zz",
                           "fault nope 1", "fault refuse x", "fault lose-chance 2", "document 9", "document 0",
                           "wait-idle -1", "time-scale -1", "frames x"}) {
    const std::string answer = control.Answer(line);
    EXPECT_EQ(answer.rfind("error ", 0), 0u) << "'" << line << "' gave " << answer;
    // A client tells answers apart by their newlines, so an error has exactly one, at its end.
    EXPECT_EQ(answer.find('\n'), answer.size() - 1) << line;  // one line
  }
  EXPECT_FALSE(control.QuitRequested());
  std::uint32_t status = 0;
  EXPECT_EQ(KX_IsMove(&status), 0u);  // still serving
  EXPECT_EQ(control.Answer("quit"), "ok\n");
  EXPECT_TRUE(control.QuitRequested());
}

TEST_F(ControlProtocolTest, TheControlPortAnswersOnLoopbackOnly) {
  sim::ControlServer server(Sim());
  // An address outside loopback is refused, and the same server object can still listen on a valid
  // one afterwards.
  EXPECT_FALSE(server.Listen({(192u << 24) | (168u << 16) | 1u, 50201}));
  const platform::Endpoint at{Sim().Bound().address, 50201};
  ASSERT_TRUE(server.Listen(at));
  auto socket = platform::ConnectStreamSocket(at, 2000);
  ASSERT_NE(socket, nullptr);
  // Three commands go in one send, the second ending in CR LF. Its answer must name "bogus"
  // without the CR.
  const std::string request = "register 0x2FE\nbogus\r\nset-register 0x221 1500\n";
  ASSERT_EQ(socket->Send(std::span(reinterpret_cast<const std::uint8_t*>(request.data()), request.size()), {}),
            static_cast<long>(request.size()));
  std::string got;
  std::vector<std::uint8_t> buffer(1024);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // A stream may hand over the answers in pieces, so they are gathered until three newlines are in
  // or five seconds have passed.
  while (std::count(got.begin(), got.end(), '\n') < 3 && std::chrono::steady_clock::now() < end) {
    if (!socket->WaitReadable(100)) continue;
    const auto r = socket->Receive(buffer);
    if (r.result == platform::IoResult::kOk) got.append(reinterpret_cast<const char*>(buffer.data()), r.length);
  }
  EXPECT_EQ(got, "ok " + std::to_string(Sim().GetRegister(0x2FE)) + "\nerror unknown command bogus\nok\n");
  double mm = 0;
  ASSERT_EQ(KX_GetAxisPos(1, &mm), 0u);
  // The socket wrote 1500 micrometres to register 0x221, which the link reads as the first axis at
  // 1.5 mm.
  EXPECT_DOUBLE_EQ(mm, 1.5);
}

}  // namespace
}  // namespace kx::test
