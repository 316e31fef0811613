// Work numbers and log entries over a serial line, where the stream models answer the
// extended read with its header bytes reversed.
#include <gtest/gtest.h>

#include "handlers/service_records.h"
#include "kxlib.h"
#include "serial/serial_fixture.h"
#include "wire/model_table.h"

namespace kx::records::test {
namespace {

class SerialRecords : public kx::test::SerialLinkTest {
 protected:
  void OpenAs(const char* name) {
    const auto* model = wire::FindModelByName(name);
    ASSERT_NE(model, nullptr);
    sim_.SetModel(*model);
    ASSERT_EQ(KX_SetCardType(model->modelCode), 0u);
    OpenLine();
  }
};

TEST_F(SerialRecords, StreamModelWorkNumbersTravelAsExtendedCommands) {
  OpenAs("M8");
  sim_.SetRegister(5, 77);
  uint32_t value = 0;
  ASSERT_EQ(KX_GetDocumentWorkNum(5, &value), 0);
  EXPECT_EQ(value, 77u);
  const std::size_t before = sim_.Frames().size();
  ASSERT_EQ(KX_SetDocumentWorkNum(600, 12), 0);
  // A serial write is not acknowledged: wait until the simulator has taken it.
  ASSERT_TRUE(sim_.WaitForFrames(before + 1, 2000));
  EXPECT_EQ(sim_.GetRegister(600), 12u);
  const auto frames = sim_.Frames();
  EXPECT_EQ(frames[before - 1].clear[1], 0x08);
  EXPECT_EQ(frames[before].clear[1], 0x09);
}

TEST_F(SerialRecords, LogEntriesAndFileTimes) {
  OpenAs("M3");
  sim::SetLogEntry(sim_, 3, {26, 12, 25, 9, 30, 15}, -5);
  sim::SetDocumentTime(sim_, wire::DocumentTime::kFinish, 4, {26, 1, 2, 3, 4, 5});
  std::uint16_t dt[6] = {};
  int32_t event = 0;
  ASSERT_EQ(KX_ReadLog(3, dt, &event), 0);
  EXPECT_EQ(std::to_array(dt), (wire::DateTime6{26, 12, 25, 9, 30, 15}));
  EXPECT_EQ(event, -5);
  ASSERT_EQ(KX_GetFileFinishTime(4, dt), 0);
  EXPECT_EQ(std::to_array(dt), (wire::DateTime6{26, 1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace kx::records::test
