// The link and the raw register functions against the simulator over real loopback
// sockets, on UDP and on the stream link.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "kxlib.h"
#include "support/sim_session.h"
#include "link/link.h"
#include "wire/model_table.h"
#include "wire/packing.h"
#include "wire/scramble.h"
#include "session/session.h"

namespace kx::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Drives the exported functions through real sockets and compares their statuses with the frames
// and registers the simulator holds. LinkEndToEnd runs each test once over UDP and once over the
// stream link, with the link already open. Faults set on the simulator shape its next replies, and
// most checks are followed by a plain read or write showing that the link still works. Tests of
// opening itself use the LinkOpen fixture further down.
class LinkEndToEnd : public SimSession, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override { ASSERT_EQ(StartSim({}, Stream()), 0u); }
  bool Stream() const { return GetParam(); }

  // Leaves value untouched when the read fails, so callers look at the status first. The five raw
  // bytes carry seven bits each, highest first.
  std::uint32_t ReadValue(std::uint16_t address, std::uint32_t& value) {
    std::uint8_t raw[5] = {};
    const auto status = KX_ReadParam(address, raw);
    if (status == 0) value = wire::UnpackValue(raw);
    return status;
  }
};

TEST_P(LinkEndToEnd, OpenReadsTheBoardIdOverTheChosenSocket) {
  const auto frames = Sim().Frames();
  ASSERT_EQ(frames.size(), 1u);
  // The address travels as two seven-bit groups: 0x2FE is 5 * 128 + 126, hence 05 7E.
  EXPECT_EQ(frames[0].clear, (Bytes{0xDA, 0x00, 0x05, 0x7E}));
  EXPECT_EQ(frames[0].overStream, Stream());
}

TEST_P(LinkEndToEnd, RawRegisterReadsAndWrites) {
  Sim().SetRegister(0x221, static_cast<std::uint32_t>(-1500));
  std::uint8_t raw[5] = {};
  ASSERT_EQ(KX_ReadParam(0x221, raw), 0u);
  // From the low end, -1500 gives the groups 0x24 and 0x74 and then 0x7F up to the top. The sign
  // fills all 35 bits; a plain 32-bit value would have 0x0F in front.
  EXPECT_EQ((Bytes(raw, raw + 5)), (Bytes{0x7F, 0x7F, 0x7F, 0x74, 0x24}));
  ASSERT_EQ(KX_ReadParam2(0x221, raw), 0u);
  // KX_ReadParam2 differs on the wire in its second byte, 02 where KX_ReadParam sends 00.
  EXPECT_EQ(Sim().Frames().back().clear, (Bytes{0xDA, 0x02, 0x04, 0x21}));

  const std::uint8_t value[5] = {0x00, 0x00, 0x00, 0x0B, 0x5C};
  ASSERT_EQ(KX_WriteParam(0x11F, value), 0u);
  // A write carries its value twice, here 0x0B * 128 + 0x5C = 1500. The address 0x11F splits into
  // 02 1F.
  EXPECT_EQ(Sim().Frames().back().clear,
            (Bytes{0xDA, 0x01, 0x02, 0x1F, 0x00, 0x00, 0x00, 0x0B, 0x5C, 0x00, 0x00, 0x00, 0x0B, 0x5C}));
  EXPECT_EQ(Sim().GetRegister(0x11F), 1500u);

  // The wide functions move ten bytes as they are, with no packing into a number, so the same
  // bytes must come back.
  const std::uint8_t wide[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_EQ(KX_WriteParam_New(0x00C, wide), 0u);
  std::uint8_t back[10] = {};
  ASSERT_EQ(KX_ReadParam_New(0x00C, back), 0u);
  EXPECT_EQ(Bytes(back, back + 10), Bytes(wide, wide + 10));
}

TEST_P(LinkEndToEnd, MissingBuffersSendNothing) {
  const auto before = Sim().Frames().size();
  EXPECT_EQ(KX_ReadParam(0x10, nullptr), 1u);
  EXPECT_EQ(KX_ReadParam2(0x10, nullptr), 1u);
  EXPECT_EQ(KX_ReadParam_New(0x10, nullptr), 1u);
  EXPECT_EQ(KX_WriteParam(0x10, nullptr), 1u);
  EXPECT_EQ(KX_WriteParam_New(0x10, nullptr), 1u);
  EXPECT_EQ(KX_SendCommand(nullptr, 4), 1u);
  std::uint8_t one = 0x80;
  EXPECT_EQ(KX_SendCommand(&one, 0), 1u);
  // The status alone would not show that the call stopped before the socket; the unchanged frame
  // count does.
  EXPECT_EQ(Sim().Frames().size(), before);
}

// The buffer holds the same frame KX_WriteParam would build for register 0x20 and value 7. As it
// is scrambled where it lies, a caller must fill it again before sending the same command once
// more.
TEST_P(LinkEndToEnd, SendCommandScramblesTheCallersBufferInPlace) {
  std::uint8_t command[] = {0xDA, 0x01, 0x00, 0x20, 0, 0, 0, 0, 7, 0, 0, 0, 0, 7};
  ASSERT_EQ(KX_SendCommand(command, sizeof command), 0u);
  EXPECT_EQ(command[0], wire::ScrambleByte(0xDA));
  EXPECT_EQ(Sim().GetRegister(0x20), 7u);
}

TEST_P(LinkEndToEnd, FaultsGiveTheSendPathStatuses) {
  const std::uint8_t value[5] = {0, 0, 0, 0, 1};
  struct Case {
    const char* name;
    sim::Faults faults;
    std::uint32_t status;
  };
  sim::Faults refuse;
  refuse.refuse = 1;
  sim::Faults otherAck;
  // 0x11 is neither the accepting nor the refusing byte, so it gives 1, the general failure, and
  // not 2.
  otherAck.ackValue = 0x11;
  const Case cases[] = {{"refused", refuse, 2}, {"other acknowledgement", otherAck, 1}};
  for (const auto& c : cases) {
    Sim().SetFaults(c.faults);
    EXPECT_EQ(KX_WriteParam(0x30, value), c.status) << c.name;
  }
  Sim().SetFaults({});
  EXPECT_EQ(KX_WriteParam(0x30, value), 0u);
}

TEST_P(LinkEndToEnd, WrongRepliesAreRefused) {
  struct Case {
    const char* name;
    sim::Faults faults;
  };
  sim::Faults other;
  other.otherAddressReply = 1;
  sim::Faults longer;
  longer.padReply = 1;
  sim::Faults corrupt;
  corrupt.corruptReplyByte = 1;
  std::vector<Case> cases = {{"another register", other}, {"corrupt sub-command", corrupt}};
  if (!Stream()) cases.push_back({"ten bytes", longer});  // a byte stream reads its nine
  for (const auto& c : cases) {
    Sim().SetFaults(c.faults);
    std::uint32_t value = 0;
    EXPECT_EQ(ReadValue(0x2FE, value), 1u) << c.name;
    Sim().SetFaults({});
    // The same read right after the bad reply must succeed, which shows that nothing of that reply
    // was left to be taken for this one.
    EXPECT_EQ(ReadValue(0x2FE, value), 0u) << c.name;
    EXPECT_EQ(value, 0x2F312F31u) << c.name;
  }
}

// Two seven-bit groups hold 14 bits, so 0x3FFF is the highest address a frame can carry. 0x4000
// needs a fifteenth bit, and no reply can repeat it back.
TEST_P(LinkEndToEnd, AddressesAbove14BitsNeverMatch) {
  std::uint32_t value = 0;
  EXPECT_EQ(ReadValue(0x4000, value), 1u);
  EXPECT_EQ(ReadValue(0x3FFF, value), 0u);
}

TEST_P(LinkEndToEnd, ALateReplyNeverAnswersTheNextRead) {
  Sim().SetRegister(0x40, 111);
  sim::Faults late;
  // Longer than the second a read waits, so the first read gives up with 1 while its reply is
  // still to come.
  late.replyDelayMs = 1200;
  Sim().SetFaults(late);
  std::uint32_t value = 0;
  EXPECT_EQ(ReadValue(0x40, value), 1u);
  Sim().SetFaults({});
  // The new value tells a fresh reply from the one meant for the first read.
  Sim().SetRegister(0x40, 222);
  // Let the stale reply arrive before the next command goes out.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(ReadValue(0x40, value), 0u);
  EXPECT_EQ(value, 222u);
}

TEST_P(LinkEndToEnd, DuplicateAndSplitRepliesAreReadOnce) {
  Sim().SetRegister(0x41, 5);
  sim::Faults faults;
  faults.duplicateReply = 1;
  faults.splitReply = 1;
  Sim().SetFaults(faults);
  std::uint32_t value = 0;
  ASSERT_EQ(ReadValue(0x41, value), 0u);
  EXPECT_EQ(value, 5u);
  // The copy is dropped before the next command, once it has arrived.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // A left-over copy would still say 5, so the register is changed before the second read.
  Sim().SetRegister(0x41, 6);
  ASSERT_EQ(ReadValue(0x41, value), 0u);
  EXPECT_EQ(value, 6u);
}

// Closing is harmless when repeated and returns 0 both times. Reads and raw commands on the closed
// link return 1.
TEST_P(LinkEndToEnd, CloseTwiceAndSendOnAClosedLink) {
  EXPECT_EQ(KX_Close(), 0u);
  EXPECT_EQ(KX_Close(), 0u);
  std::uint8_t raw[5] = {};
  EXPECT_EQ(KX_ReadParam(0x10, raw), 1u);
  std::uint8_t command[] = {0xDA, 0x00, 0x00, 0x10};
  EXPECT_EQ(KX_SendCommand(command, 4), 1u);
}

// The address is checked before the present link is touched, so the read after each refusal still
// works. Just four plain decimal numbers pass: leading zeros, signs, blanks, trailing characters
// and host names are refused.
TEST_P(LinkEndToEnd, MissingOrMalformedAddressLeavesTheLinkOpen) {
  const char* bad[] = {nullptr, "", "300.1.1.1", "1.2.3", "1.2.3.4.5", "1.2.3.4x", "01.2.3.4", "-1.2.3.4",
                       "255.255.255.255x", " 1.2.3.4", "localhost"};
  for (const char* ip : bad) {
    EXPECT_EQ(KX_Open(1, 0, ip), 1u) << (ip ? ip : "(null)");
    std::uint32_t value = 0;
    EXPECT_EQ(ReadValue(0x2FE, value), 0u) << (ip ? ip : "(null)");
  }
}

INSTANTIATE_TEST_SUITE_P(Transports, LinkEndToEnd, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Stream" : "Udp"; });

// Has no transport parameter and opens nothing by itself. Tests that check the open start the
// simulator alone and call KX_Open themselves; the others use StartSim, which opens the link too.
class LinkOpen : public SimSession {};

TEST_F(LinkOpen, ABoardOfAnotherModelIsRefusedAndTheLinkClosed) {
  sim::SimOptions options;
  options.model = "M4";
  StartSimOnly(options);
  KX_SetIPPort(1, 0);
  EXPECT_EQ(KX_Open(1, 0, Address().c_str()), 2u);  // configured for M3 since load
  std::uint8_t raw[5] = {};
  EXPECT_EQ(KX_ReadParam(0x2FE, raw), 1u);
  // After this the library expects the M4 board, so the same simulator is accepted on the next
  // open.
  ASSERT_EQ(KX_SetCardType(0x3B250004), 0u);
  EXPECT_EQ(KX_Open(1, 0, Address().c_str()), 0u);
}

TEST_F(LinkOpen, BoardIdHalvesThatDifferFailTheOpen) {
  StartSimOnly();
  // The upper half is 0x2F31 and the lower 0x4A21. The valid id read elsewhere, 0x2F312F31,
  // repeats one half.
  Sim().SetRegister(0x2FE, 0x2F314A21);
  KX_SetIPPort(1, 0);
  EXPECT_EQ(KX_Open(1, 0, Address().c_str()), 1u);
}

TEST_F(LinkOpen, ASilentControllerCostsOneSecondAndFailsTheOpen) {
  StartSimOnly();
  sim::Faults silent;
  silent.silent = true;
  Sim().SetFaults(silent);
  KX_SetIPPort(1, 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(KX_Open(1, 0, Address().c_str()), 1u);
  const auto waited = std::chrono::steady_clock::now() - start;
  // Just the lower bound is checked, with 10 ms of slack under the second; a slow machine may take
  // longer.
  EXPECT_GE(waited, std::chrono::milliseconds(990));
}

TEST_F(LinkOpen, RepliesFromAnotherSourcePortAreIgnored) {
  ASSERT_EQ(StartSim(), 0u);
  Sim().SetRegister(0x50, 0x1234);
  sim::Faults foreign;
  foreign.foreignSourceReply = 1;
  Sim().SetFaults(foreign);
  std::uint8_t raw[5] = {};
  ASSERT_EQ(KX_ReadParam(0x50, raw), 0u);
  EXPECT_EQ(wire::UnpackValue(raw), 0x1234u);
}

// The card type decides which transport the next KX_Open uses, so a change of model shows in the
// frames once the link is opened again. An unknown code must leave both the setting and the open
// link alone.
TEST_F(LinkOpen, StreamModelsSwitchTheLinkAndOthersSwitchItBack) {
  sim::SimOptions options;
  options.model = "M8";
  StartSimOnly(options);
  ASSERT_EQ(KX_SetCardType(0x5D600001), 0u);
  KX_SetIPPort(1, 0);
  ASSERT_EQ(KX_Open(1, 0, Address().c_str()), 0u);
  EXPECT_TRUE(Sim().Frames().back().overStream);
  EXPECT_EQ(KX_SetCardType(0x12345678), 1u);  // unknown: the stream link stays
  std::uint8_t raw[5] = {};
  EXPECT_EQ(KX_ReadParam(0x2FE, raw), 0u);
  EXPECT_TRUE(Sim().Frames().back().overStream);
  ASSERT_EQ(KX_SetCardType(0x3B250002), 0u);  // M2: datagrams again, and its board id
  // The simulator has to change model as well, or its board id would not match the M2 that the
  // library now expects.
  Sim().SetModel(*wire::FindModelByName("M2"));
  ASSERT_EQ(KX_Open(1, 0, Address().c_str()), 0u);
  EXPECT_FALSE(Sim().Frames().back().overStream);
}

// Works on the context shared by the whole process and needs no simulator. It leaves the last
// model of the table selected when it ends.
TEST(CardType, EachCodeOfTheTableSetsModelBoardIdAndStreamLinkAndOthersChangeNothing) {
  auto& ctx = kx::session::DefaultState().Link().Context();
  for (const auto& m : wire::kModels) {
    SCOPED_TRACE(m.name);
    ctx.streamLink = m.streamLink ? 0 : 1;  // the opposite, so that the setting shows
    ASSERT_EQ(KX_SetCardType(m.modelCode), 0u);
    EXPECT_EQ(ctx.modelCode, m.modelCode);
    EXPECT_EQ(ctx.boardId, m.boardId);
    EXPECT_EQ(ctx.streamLink, m.streamLink ? 1u : 0u);
    // Some of these differ from known codes in the last digit alone, so a code must match as a
    // whole.
    for (const std::uint32_t unknown : {0u, 0x12345678u, 0x3B250001u, 0x5D600003u, 0xFFFFFFFFu}) {
      EXPECT_EQ(KX_SetCardType(unknown), 1u) << unknown;
      EXPECT_EQ(ctx.modelCode, m.modelCode);
      EXPECT_EQ(ctx.boardId, m.boardId);
      EXPECT_EQ(ctx.streamLink, m.streamLink ? 1u : 0u);
    }
  }
}

TEST_F(LinkOpen, UdpPayloadsAboveTheFrameBufferAreRefusedUnsent) {
  ASSERT_EQ(StartSim(), 0u);
  const auto before = Sim().Frames().size();
  // One byte above the limit: 1999 is refused with no frame sent, and 1998 goes out whole as a
  // single frame.
  std::vector<std::uint8_t> big(1999, 0x11);
  EXPECT_EQ(KX_WritePort(big.data(), static_cast<uint32_t>(big.size())), 1u);
  EXPECT_EQ(Sim().Frames().size(), before);
  big.resize(1998);
  EXPECT_EQ(KX_WritePort(big.data(), static_cast<uint32_t>(big.size())), 0u);
  EXPECT_EQ(Sim().Frames().back().clear.size(), 1998u);
}

TEST_F(LinkOpen, FixedLocalPortSetting) {
  ASSERT_EQ(StartSim(), 0u);
  auto& ctx = kx::session::DefaultState().Link().Context();
  KX_SetIPPort(0, 1234);
  // With 0 as the first argument the given port is ignored and the default 40200 stays; with 1 the
  // given port is used.
  EXPECT_EQ(ctx.BoundLocalPort(), 40200);
  KX_SetIPPort(1, 1234);
  EXPECT_EQ(ctx.BoundLocalPort(), 1234);
}

}  // namespace
}  // namespace kx::test
