// The simulator's faults against every reading family over real loopback sockets: a
// reply with the wrong header, a reply of the wrong length, a silent controller.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>

#include "kxlib.h"
#include "support/sim_session.h"
#include "transport_param.h"

namespace kx::test {
namespace {

struct Reader {
  const char* name;
  // Runs the read; `untouched` tells whether the out-value kept its sentinel.
  std::function<std::uint32_t(bool& untouched)> run;
};

template <typename T, typename Call>
Reader Read(const char* name, T sentinel, Call call) {
  return {name, [sentinel, call](bool& untouched) {
            T value = sentinel;
            const std::uint32_t status = call(&value);
            untouched = std::memcmp(&value, &sentinel, sizeof(T)) == 0;
            return status;
          }};
}

std::vector<Reader> Readers() {
  MachineStatus status;
  std::memset(&status, 0x5A, sizeof status);
  RunInfo info;
  std::memset(&info, 0x5A, sizeof info);
  return {
      Read("machine status", status, [](MachineStatus* s) { return KX_GetMachineStauts(s); }),
      Read("moving flag", 0x5A5A5A5Au, [](uint32_t* v) { return KX_IsMove(v); }),
      Read("axis position", 5.5, [](double* v) { return KX_GetAxisPos(3, v); }),
      Read("run information", info, [](RunInfo* v) { return KX_ReadRunInfo(v); }),
      Read("warning", 0x5A5A5A5Au, [](uint32_t* v) { return KX_GetCardWarning(v); }),
      Read("clock", std::uint16_t{0x5A5A},
           [](std::uint16_t* year) {
             std::uint16_t m, d, h, mi;
             return KX_GetSystemTime(year, &m, &d, &h, &mi);
           }),
      Read("board input", 0x5A5A5A5Au, [](uint32_t* v) { return KX_Board_GetInput(v); }),
      Read("board output", 0x5A5A5A5Au, [](uint32_t* v) { return KX_Board_GetOutput(v); }),
      Read("extension input", 0x5A5A5A5Au, [](uint32_t* v) { return KX_Ex_GetInput(v); }),
      Read("extension output", 0x5A5A5A5Au, [](uint32_t* v) { return KX_Ex_GetOutput(v); }),
      Read("extension output, job form", 0x5A5A5A5Au, [](uint32_t* v) { return KX_Ex_wGetOutput(v); }),
  };
}

class SimFaults : public SimSession, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override { ASSERT_EQ(StartSim({}, GetParam()), 0u); }
};

TEST_P(SimFaults, WrongHeaderIsRefused) {
  for (std::size_t byte : {0u, 1u}) {
    for (const auto& r : Readers()) {
      sim::Faults f;
      f.corruptReplyByte = byte;
      Sim().SetFaults(f);
      bool untouched = false;
      EXPECT_EQ(r.run(untouched), 1u) << r.name << ", header byte " << byte;
      EXPECT_TRUE(untouched) << r.name;
      // The fault is spent: the next read succeeds.
      EXPECT_EQ(r.run(untouched), 0u) << r.name << " after the fault";
    }
  }
}

// No packing gives a data byte with its top bit set: such a byte in an address or value
// is a corrupted reply, even where the bit would fall away in the unpacking. (The raw
// wide form passes any ten value bytes through, as the serial tests show.)
TEST_P(SimFaults, ADataByteWithItsTopBitSetIsRefused) {
  auto readers = Readers();
  readers.push_back(Read("raw register", std::array<std::uint8_t, 5>{5, 5, 5, 5, 5},
                         [](std::array<std::uint8_t, 5>* raw) { return KX_ReadParam(0x221, raw->data()); }));
  // Set to 0 before the read, so 0 is what a failed read leaves.
  readers.push_back(Read("machine parameter", 0u,
                         [](uint32_t* v) { return static_cast<std::uint32_t>(KX_GetMachineParaExx(0x2FE, v)); }));
  for (std::size_t byte : {3u, 4u, 6u}) {
    for (const auto& r : readers) {
      sim::Faults f;
      f.corruptReplyByte = byte;
      f.corruptReplyMask = 0x80;
      Sim().SetFaults(f);
      bool untouched = false;
      EXPECT_EQ(r.run(untouched), 1u) << r.name << ", byte " << byte;
      EXPECT_TRUE(untouched) << r.name << ", byte " << byte;
      EXPECT_EQ(r.run(untouched), 0u) << r.name << " after the fault";
    }
  }
}

TEST_P(SimFaults, MainboardVersionWithAWrongHeader) {
  sim::Faults f;
  f.corruptReplyByte = 1;
  Sim().SetFaults(f);
  char text[KX_MAINBOARD_VERSION_SIZE] = "untouched";
  EXPECT_EQ(KX_GetManiboardVer(text), 1u);
  EXPECT_STREQ(text, "untouched");
}

INSTANTIATE_TEST_SUITE_P(Transports, SimFaults, ::testing::Values(false, true), TransportName);

// On UDP a reply must be exactly one datagram of its length.
TEST_F(SimSession, UdpRepliesOfTheWrongLength) {
  ASSERT_EQ(StartSim(), 0u);
  for (const auto& r : Readers()) {
    for (bool longer : {false, true}) {
      sim::Faults f;
      (longer ? f.padReply : f.truncateReply) = 1;
      Sim().SetFaults(f);
      bool untouched = false;
      EXPECT_EQ(r.run(untouched), 1u) << r.name << (longer ? ", one byte long" : ", one byte short");
      EXPECT_TRUE(untouched) << r.name;
    }
  }
}

// Waits a real second: the stream link reads on until the reply is whole or time is up.
TEST_F(SimSession, StreamReplyOneByteShort) {
  ASSERT_EQ(StartSim({}, true), 0u);
  sim::Faults f;
  f.truncateReply = 1;
  Sim().SetFaults(f);
  uint32_t word = 0x5A5A5A5A;
  EXPECT_EQ(KX_Ex_GetInput(&word), 1u);
  EXPECT_EQ(word, 0x5A5A5A5Au);
}

// Waits a real second for the acknowledgement that never comes.
TEST_F(SimSession, SilentControllerOverUdp) {
  ASSERT_EQ(StartSim(), 0u);
  sim::Faults f;
  f.silent = true;
  Sim().SetFaults(f);
  uint32_t word = 0x5A5A5A5A;
  EXPECT_EQ(KX_Board_GetInput(&word), 0xFFFFFFFFu);
  EXPECT_EQ(word, 0x5A5A5A5Au);
}

}  // namespace
}  // namespace kx::test

namespace kx::test {
namespace {

// Waits a real second: on the stream link the silence is the missing acknowledgement too.
TEST_F(SimSession, SilentControllerOverTheStreamLink) {
  ASSERT_EQ(StartSim({}, true), 0u);
  sim::Faults f;
  f.silent = true;
  Sim().SetFaults(f);
  uint32_t word = 0x5A5A5A5A;
  EXPECT_EQ(KX_Ex_GetInput(&word), 1u);  // the send status itself
  EXPECT_EQ(word, 0x5A5A5A5Au);
}

}  // namespace
}  // namespace kx::test
