// Model detection against simulators of every model, and its failures.
#include <gtest/gtest.h>

#include <memory>

#include "control/identity.h"
#include "kxlib.h"
#include "link/link.h"
#include "simulator.h"
#include "support/scripted_transport.h"
#include "support/sim_session.h"
#include "wire/model_table.h"
#include "wire/packing.h"
#include "wire/scramble.h"

namespace kx::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

class CardTypeTest : public SimSession, public ::testing::WithParamInterface<wire::ModelInfo> {};

TEST_P(CardTypeTest, ReportsTheModelAndLeavesTheLinkClosed) {
  const auto& model = GetParam();
  sim::SimOptions options;
  options.model = model.name;
  StartSimOnly(options);
  KX_SetIPPort(1, 0);
  uint32_t code = 0xDEADBEEF;
  ASSERT_EQ(KX_GetCardType(1, 0, Address().c_str(), &code), 0u);
  EXPECT_EQ(code, model.reportedByGetCardType ? model.modelCode : 0u) << model.name;
  // Two board id reads: the open's and the detection's own.
  const auto frames = Sim().Frames();
  ASSERT_EQ(frames.size(), 2u);
  for (const auto& f : frames) EXPECT_EQ(f.clear, (Bytes{0xDA, 0x00, 0x05, 0x7E}));
  // The link is closed again and the configured model (M3) is unchanged.
  EXPECT_EQ(KX_StopProcess(), 1u);
  EXPECT_EQ(KX_Open(1, 0, Address().c_str()), model.boardId == 0x2F31 ? 0u : 2u) << model.name;
}

std::string ModelName(const ::testing::TestParamInfo<wire::ModelInfo>& p) { return p.param.name; }

INSTANTIATE_TEST_SUITE_P(Models, CardTypeTest, ::testing::ValuesIn(wire::kModels), ModelName);

TEST_F(SimSession, CardTypeOverTheStreamLink) {
  sim::SimOptions options;
  options.model = "M9";
  StartSimOnly(options);
  KX_SetTCPOnOff(1);
  uint32_t code = 0;
  ASSERT_EQ(KX_GetCardType(1, 0, Address().c_str(), &code), 0u);
  EXPECT_EQ(code, 0x5D600002u);
  EXPECT_TRUE(Sim().Frames().at(0).overStream);
}

TEST_F(SimSession, CardTypeFailures) {
  StartSimOnly();
  KX_SetIPPort(1, 0);
  uint32_t code = 0xDEADBEEF;
  EXPECT_EQ(KX_GetCardType(1, 0, nullptr, &code), 1u);
  EXPECT_EQ(KX_GetCardType(1, 0, Address().c_str(), nullptr), 1u);
  EXPECT_TRUE(Sim().Frames().empty());
  // Text that is no address reaches no controller, not even by broadcast.
  EXPECT_EQ(KX_GetCardType(1, 0, "not an address", &code), 0xFFFFFFFFu);
  EXPECT_EQ(KX_GetCardType(2, 0, "999.1.1.1", &code), 0xFFFFFFFFu);
  EXPECT_TRUE(Sim().Frames().empty());

  // A board id whose halves differ is no board id.
  Sim().SetRegister(0x2FE, 0x2F312F30);
  EXPECT_EQ(KX_GetCardType(1, 0, Address().c_str(), &code), 0xFFFFFFFFu);
  // A board id the table does not know is reported as 0.
  Sim().SetRegister(0x2FE, 0x12341234);
  ASSERT_EQ(KX_GetCardType(1, 0, Address().c_str(), &code), 0u);
  EXPECT_EQ(code, 0u);
  code = 0xDEADBEEF;
  Sim().SetRegister(0x2FE, 0x2F312F30);
  EXPECT_EQ(KX_GetCardType(1, 0, Address().c_str(), &code), 0xFFFFFFFFu);
  EXPECT_EQ(code, 0xDEADBEEFu);
  EXPECT_EQ(KX_StopProcess(), 1u);
}

// The detection's own board id read failing, on a scripted serial transport: the link is
// closed again and nothing is reported.
struct SerialRig {
  class Opener final : public link::SerialOpener {
   public:
    explicit Opener(SerialRig& rig) : rig_(rig) {}
    std::unique_ptr<link::Transport> Open(link::LinkContext&) override {
      auto t = std::make_unique<ScriptedTransport>(link::TransportKind::kSerial, rig_.clock);
      for (const auto& a : rig_.arrivals) t->arrivals.push_back(a);
      rig_.transport = t.get();
      return t;
    }

   private:
    SerialRig& rig_;
  };
  SerialRig() : link(clock) { link.SetSerialOpener(std::make_unique<Opener>(*this)); }
  static Bytes BoardIdReply(std::uint32_t value) {
    const auto v = wire::PackValueU(value);
    Bytes b{0xDA, 0x01, 0x05, 0x7E, v[0], v[1], v[2], v[3], v[4]};
    wire::LinkScramble(b);
    return b;
  }
  platform::ManualClock clock;
  link::Link link;
  std::vector<Bytes> arrivals;
  ScriptedTransport* transport = nullptr;
};

TEST(CardTypeSerial, SecondBoardIdReadFailing) {
  struct Case {
    const char* name;
    std::vector<Bytes> arrivals;
    std::uint32_t status;
    std::uint32_t code;
  };
  const Case cases[] = {
      {"both reads", {SerialRig::BoardIdReply(0x4A214A21), SerialRig::BoardIdReply(0x4A214A21)}, 0, 0x5D600001},
      {"second read silent", {SerialRig::BoardIdReply(0x4A214A21)}, 0xFFFFFFFF, 7},
      {"second read halves differ", {SerialRig::BoardIdReply(0x4A214A21), SerialRig::BoardIdReply(0x4A214A20)},
       0xFFFFFFFF, 7},
      {"first read silent", {}, 0xFFFFFFFF, 7},
  };
  for (const auto& c : cases) {
    SerialRig rig;
    rig.arrivals = c.arrivals;
    std::uint32_t code = 7;
    EXPECT_EQ(control::Identity(rig.link).GetCardType(0, 0, "", code), c.status) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_FALSE(rig.link.IsOpen()) << c.name;
  }
}

}  // namespace
}  // namespace kx::test
