// Main-board and extension-board inputs and outputs against the simulator, over UDP and
// over the stream link.
#include <gtest/gtest.h>

#include <functional>

#include "handlers/control_family.h"
#include "kxlib.h"
#include "support/byte_builders.h"
#include "support/sim_session.h"
#include "transport_param.h"
#include "wire/packing.h"

namespace kx::test {
namespace {


// Runs each board and extension call against a simulated controller and checks three things: the
// status returned, the exact unscrambled bytes sent, and the word handed back or kept. SetUp
// starts a fresh session for every test and drops the frames recorded so far, so the frame log
// holds just the test's own traffic. Tests plant values or faulty replies through Board() and then
// look at LastFrame(), which needs at least one frame to have been sent since the last clear.
class BoardIoTest : public SimSession, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ASSERT_EQ(StartSim({}, GetParam()), 0u);
    Sim().ClearFrames();
  }
  sim::ControlFamily& Board() { return Sim().Family<sim::ControlFamily>(); }
  Bytes LastFrame() { return Sim().Frames().back().clear; }
};

// One read function with the frame it must send and the setter that plants the word it should
// return. A new read added to the table gets the value, command and null-pointer checks without
// further code.
struct ReadCase {
  const char* name;
  std::function<std::uint32_t(uint32_t*)> read;
  Bytes command;
  std::function<void(sim::ControlFamily&, std::uint32_t)> set;
};

const ReadCase kReads[] = {
    {"board input", KX_Board_GetInput, {0xDA, 0x03, 0x00, 0x00},
     [](sim::ControlFamily& f, std::uint32_t v) { f.SetBoardInput(v); }},
    {"board output", KX_Board_GetOutput, {0xDA, 0x03, 0x00, 0x01},
     [](sim::ControlFamily& f, std::uint32_t v) { f.SetBoardOutput(v); }},
    {"extension input", KX_Ex_GetInput, {0xDA, 0x20, 0x00, 0x00},
     [](sim::ControlFamily& f, std::uint32_t v) { f.SetExInput(v); }},
    {"extension output", KX_Ex_GetOutput, {0xDA, 0x20, 0x00, 0x01},
     [](sim::ControlFamily& f, std::uint32_t v) { f.SetExOutput(v); }},
    {"extension output, job form", KX_Ex_wGetOutput, {0xCA, 0x51, 0x00},
     [](sim::ControlFamily& f, std::uint32_t v) { f.SetExOutput(v); }},
};

TEST_P(BoardIoTest, ReadsSendTheirCommandAndHandOutTheWord) {
  for (const auto& c : kReads) {
    // Zero, both end bits, all ones and a mixed pattern show that the full 32 bits survive the
    // packing.
    for (std::uint32_t value : {0x00000000u, 0x80000001u, 0xFFFFFFFFu, 0x12345678u}) {
      c.set(Board(), value);
      // The filler differs from every planted value, so a read that reports success without
      // storing anything is caught, even for zero.
      uint32_t word = 0xAAAAAAAA;
      ASSERT_EQ(c.read(&word), 0u) << c.name;
      EXPECT_EQ(LastFrame(), c.command) << c.name;
      EXPECT_EQ(word, value) << c.name;
    }
  }
  // The reads above left frames in the log; clearing them lets the last check prove that a null
  // pointer is refused before anything is sent.
  Sim().ClearFrames();
  for (const auto& c : kReads) EXPECT_EQ(c.read(nullptr), 1u) << c.name;
  EXPECT_TRUE(Sim().Frames().empty());
}

TEST_P(BoardIoTest, RepliesThatAnswerAnotherCommandAreRefused) {
  struct Case {
    const char* name;
    std::function<std::uint32_t(uint32_t*)> read;
    Bytes reply;
    std::uint32_t status;
  };
  // A reply with the wrong header gives 1. Extension replies carry the word twice, and copies that
  // differ give 2; one pair differs in bit 28 alone, so comparing just the low bits would miss it.
  const Case cases[] = {
      {"input reply to the output read", KX_Board_GetOutput, Cat({{0xDA, 0x03, 0x00, 0x00}, P35U(5)}), 1},
      {"output reply to the input read", KX_Board_GetInput, Cat({{0xDA, 0x03, 0x00, 0x01}, P35U(5)}), 1},
      {"register reply to a board read", KX_Board_GetInput, Cat({{0xDA, 0x01, 0x00, 0x00}, P35U(5)}), 1},
      {"extension copies differ", KX_Ex_GetInput, Cat({{0xDA, 0x20, 0x00, 0x00}, P35U(5), P35U(4)}), 2},
      {"extension output reply to the input read", KX_Ex_GetInput,
       Cat({{0xDA, 0x20, 0x00, 0x01}, P35U(5), P35U(5)}), 1},
      {"extension output copies differ", KX_Ex_GetOutput,
       Cat({{0xDA, 0x20, 0x00, 0x01}, P35U(0x10), P35U(0x10 | (1u << 28))}), 2},
      {"job form with another header", KX_Ex_wGetOutput, Cat({{0xCA, 0x52}, P35U(5)}), 1},
  };
  for (const auto& c : cases) {
    Board().ReplaceNextReply(c.reply);
    uint32_t word = 0xAAAAAAAA;
    EXPECT_EQ(c.read(&word), c.status) << c.name;
    // A refused reply must leave the caller's word untouched.
    EXPECT_EQ(word, 0xAAAAAAAAu) << c.name;
  }
  // The next read gets the controller's own answer again.
  Board().SetBoardInput(9);
  uint32_t word = 0;
  ASSERT_EQ(KX_Board_GetInput(&word), 0u);
  EXPECT_EQ(word, 9u);
}

TEST_P(BoardIoTest, OutputsSendTheirBytes) {
  // Any non-zero state goes out as 1, here 5 and later -1.
  EXPECT_EQ(KX_Board_Output(31, 5), 0u);
  EXPECT_EQ(LastFrame(), (Bytes{0xDA, 0x04, 0x1F, 0x01}));
  EXPECT_EQ(KX_Board_Output(0, 1), 0u);
  EXPECT_EQ(LastFrame(), (Bytes{0xDA, 0x04, 0x00, 0x01}));
  EXPECT_EQ(KX_Board_Output(31, 0), 0u);
  EXPECT_EQ(LastFrame(), (Bytes{0xDA, 0x04, 0x1F, 0x00}));
  EXPECT_EQ(KX_Board_Output(7, -1), 0u);
  EXPECT_EQ(LastFrame(), (Bytes{0xDA, 0x04, 0x07, 0x01}));
  // The controller keeps the lines it was given, and reads them back.
  uint32_t word = 0;
  ASSERT_EQ(KX_Board_GetOutput(&word), 0u);
  EXPECT_EQ(word, 0x81u);

  EXPECT_EQ(KX_Ex_Output(1, 2), 0u);
  // The second argument travels first: the call (1, 2) sends 2 and then 1, and the simulator keeps
  // the words in that same order.
  EXPECT_EQ(LastFrame(), (Bytes{0xDA, 0x60, 0x00, 0x00, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}));
  EXPECT_EQ(KX_Ex_Output(0xFFFFFFFF, 0x80000000), 0u);
  EXPECT_EQ(LastFrame(), Cat({{0xDA, 0x60, 0x00, 0x00}, P35U(0x80000000), P35U(0xFFFFFFFF)}));
  const auto kept = Board().ExOutputWords();
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ((*kept)[0], 0x80000000u);
  EXPECT_EQ((*kept)[1], 0xFFFFFFFFu);

  Sim().ClearFrames();
  EXPECT_EQ(KX_Board_Output(32, 1), 1u);
  EXPECT_EQ(KX_Board_Output(0xFFFF, 0), 1u);
  EXPECT_TRUE(Sim().Frames().empty());
}

TEST_P(BoardIoTest, RefusedFramesGiveTheFamilysStatus) {
  sim::Faults refuse;
  // The refusal has to last through all seven calls below.
  refuse.refuse = -1;
  Sim().SetFaults(refuse);
  uint32_t word = 0xAAAAAAAA;
  // Main-board reads turn a failed send into all ones, while the extension reads and both outputs
  // return 2.
  EXPECT_EQ(KX_Board_GetInput(&word), 0xFFFFFFFFu);
  EXPECT_EQ(KX_Board_GetOutput(&word), 0xFFFFFFFFu);
  EXPECT_EQ(KX_Ex_GetInput(&word), 2u);  // the send status itself
  EXPECT_EQ(KX_Ex_GetOutput(&word), 2u);
  EXPECT_EQ(KX_Ex_wGetOutput(&word), 2u);
  EXPECT_EQ(word, 0xAAAAAAAAu);
  EXPECT_EQ(KX_Board_Output(1, 1), 2u);
  EXPECT_EQ(KX_Ex_Output(1, 1), 2u);
}

// Every test runs twice, with false for UDP and true for the stream link.
INSTANTIATE_TEST_SUITE_P(Transports, BoardIoTest, ::testing::Values(false, true), TransportName);

}  // namespace
}  // namespace kx::test
