// The records the controller keeps of each stored document: start and finish times in
// the register of the configured model, and the work numbers, which the stream models
// keep behind the extended register commands.
#include <gtest/gtest.h>

#include <string>

#include "handlers/document_store.h"
#include "handlers/service_records.h"
#include "kxlib.h"
#include "register_log.h"
#include "wire/param_records.h"

namespace kx::records::test {
namespace {

using wire::DateTime6;

TEST(TimeStamp32, SplitsIntoSixFieldsAsFound) {
  EXPECT_EQ(wire::SplitTimeStamp32(0xFFFFFFFF), (DateTime6{63, 15, 31, 31, 63, 63}));
  EXPECT_EQ(wire::SplitTimeStamp32(0), (DateTime6{0, 0, 0, 0, 0, 0}));
  // One field at a time: each bit range lands in its own field only.
  EXPECT_EQ(wire::SplitTimeStamp32(0xFC000000), (DateTime6{63, 0, 0, 0, 0, 0}));
  EXPECT_EQ(wire::SplitTimeStamp32(0x03C00000), (DateTime6{0, 15, 0, 0, 0, 0}));
  EXPECT_EQ(wire::SplitTimeStamp32(0x003E0000), (DateTime6{0, 0, 31, 0, 0, 0}));
  EXPECT_EQ(wire::SplitTimeStamp32(0x0001F000), (DateTime6{0, 0, 0, 31, 0, 0}));
  EXPECT_EQ(wire::SplitTimeStamp32(0x00000FC0), (DateTime6{0, 0, 0, 0, 63, 0}));
  EXPECT_EQ(wire::SplitTimeStamp32(0x0000003F), (DateTime6{0, 0, 0, 0, 0, 63}));
  const DateTime6 christmas{26, 12, 25, 21, 7, 59};
  EXPECT_EQ(wire::SplitTimeStamp32(wire::BuildTimeStamp32(christmas)), christmas);
}

struct TimeCase {
  const char* model;
  bool finish;
  std::uint16_t index;
  std::uint16_t reg;
};

// The register read for each model and index, as the controllers keep them.
const TimeCase kTimeCases[] = {
    {"M3", false, 0, 0xB01},   {"M3", false, 5, 0xB05},    {"M3", false, 100, 0xB63},
    {"M3", true, 0, 0xB65},    {"M3", true, 99, 0xBC7},    {"M3", true, 0xFFFF, 0xBC7},
    {"M4", false, 0, 0xB01},   {"M4", false, 500, 0xCF4},  {"M4", false, 2000, 0xB00 + 1119},
    {"M4", true, 0, 0xB65},    {"M4", true, 500, 0xBC7},
    {"M7", false, 0, 0x16C1},  {"M7", false, 42, 0x16EA},  {"M7", false, 100, 0x16C0 + 99},
    {"M7", true, 0, 0x1B20},   {"M7", true, 7, 0x1B27},    {"M7", true, 100, 0x1B20 + 99},
    {"M8", false, 0, 0xB01},   {"M8", false, 500, 0xB63},  {"M8", true, 1, 0xB65},
};

class Records : public Session, public ::testing::WithParamInterface<const char*> {};

TEST_P(Records, FileTimesComeFromTheModelsRegister) {
  const std::string model = GetParam();
  Start(model);
  std::uint32_t stamp = 0x12345678;
  for (const auto& c : kTimeCases) {
    if (model != c.model) continue;
    stamp = stamp * 2654435761u + 1;  // a different record for each case
    Sim().SetRegister(c.reg, stamp);
    Sim().ClearFrames();
    std::uint16_t dt[6] = {};
    const uint16_t status = c.finish ? KX_GetFileFinishTime(c.index, dt) : KX_GetFileStartTime(c.index, dt);
    ASSERT_EQ(status, 0) << c.model << " " << c.index;
    EXPECT_EQ(Sent(), std::vector<Op>{Read(c.reg)}) << c.model << " " << c.finish << " " << c.index;
    EXPECT_EQ(DateTime6(std::to_array(dt)), wire::SplitTimeStamp32(stamp)) << c.model << " " << c.index;
  }
}

TEST_P(Records, PresetTimesReadBack) {
  Start(GetParam());
  const DateTime6 started{26, 12, 24, 18, 30, 0};
  const DateTime6 finished{26, 12, 25, 7, 45, 12};
  for (std::uint16_t index : {1, 7, 99}) {
    sim::SetDocumentTime(Sim(), wire::DocumentTime::kStart, index, started);
    sim::SetDocumentTime(Sim(), wire::DocumentTime::kFinish, index, finished);
    std::uint16_t dt[6] = {};
    ASSERT_EQ(KX_GetFileStartTime(index, dt), 0) << index;
    EXPECT_EQ(DateTime6(std::to_array(dt)), started) << index;
    ASSERT_EQ(KX_GetFileFinishTime(index, dt), 0) << index;
    EXPECT_EQ(DateTime6(std::to_array(dt)), finished) << index;
  }
}

struct WorkNumCase {
  const char* model;
  std::uint16_t index;
  Op read;   // the read of KX_GetDocumentWorkNum
  Op write;  // the write of KX_SetDocumentWorkNum(index, 4321)
};

const WorkNumCase kWorkNumCases[] = {
    {"M3", 0, Read(0x261), Write(0x261, 4321)},
    {"M3", 17, Read(0x271), Write(0x271, 4321)},
    {"M3", 500, Read(0x260 + 99), Write(0x260 + 99, 4321)},
    {"M4", 500, Read(0x260 + 99), Write(0x260 + 99, 4321)},
    {"M7", 99, Read(0x260 + 99), Write(0x260 + 99, 4321)},
    // The stream models: the extended commands, the index itself as the address,
    // limited to the large catalogue for reads and writes alike.
    {"M8", 0, ReadExt(1), WriteExt(1, 4321)},
    {"M8", 500, ReadExt(500), WriteExt(500, 4321)},
    {"M8", 1119, ReadExt(1119), WriteExt(1119, 4321)},
    {"M8", 2000, ReadExt(1119), WriteExt(1119, 4321)},
};

TEST_P(Records, WorkNumbersByModel) {
  const std::string model = GetParam();
  Start(model);
  for (const auto& c : kWorkNumCases) {
    if (model != c.model) continue;
    Sim().SetRegister(c.read.address, 1000u + c.index);
    Sim().ClearFrames();
    uint32_t value = 5;
    ASSERT_EQ(KX_GetDocumentWorkNum(c.index, &value), 0) << c.model << " " << c.index;
    EXPECT_EQ(value, 1000u + c.index);
    ASSERT_EQ(KX_SetDocumentWorkNum(c.index, 4321), 0) << c.model << " " << c.index;
    EXPECT_EQ(Sent(), (std::vector<Op>{c.read, c.write})) << c.model << " " << c.index;
    EXPECT_EQ(Sim().GetRegister(c.write.address), 4321u);
  }
}

TEST_P(Records, StoredDocumentsReportTheirWorkNumbers) {
  Start(GetParam());
  sim::StoredDocument doc;
  doc.name = "PLATE";
  doc.job = {0xD8, 0xD7};
  doc.workNumber = 0;
  Sim().Family<sim::DocumentStore>().Add(doc);
  doc.name = "LID";
  doc.workNumber = 31;
  Sim().Family<sim::DocumentStore>().Add(doc);
  uint32_t value = 9;
  ASSERT_EQ(KX_GetDocumentWorkNum(2, &value), 0);
  EXPECT_EQ(value, 31u);
  ASSERT_EQ(KX_GetDocumentWorkNum(1, &value), 0);
  EXPECT_EQ(value, 0u);
}

TEST_P(Records, FailuresAndRefusedValues) {
  Start(GetParam());
  // A negative work number: 1, nothing sent.
  EXPECT_EQ(KX_SetDocumentWorkNum(3, -1), 1);
  EXPECT_EQ(KX_SetDocumentWorkNum(3, INT32_MIN), 1);
  EXPECT_TRUE(Sent().empty());
  ASSERT_EQ(KX_SetDocumentWorkNum(3, INT32_MAX), 0);
  Sim().ClearFrames();
  RefuseAfter(0);
  // The work number is 0 after a failed read; file times stay untouched.
  uint32_t value = 55;
  EXPECT_EQ(KX_GetDocumentWorkNum(3, &value), 1);
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(KX_SetDocumentWorkNum(3, 1), std::string(GetParam()) == "M8" ? 1 : 2);
  std::uint16_t dt[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(KX_GetFileStartTime(3, dt), 1);
  EXPECT_EQ(KX_GetFileFinishTime(3, dt), 1);
  EXPECT_EQ(DateTime6(std::to_array(dt)), (DateTime6{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(KX_GetFileStartTime(3, nullptr), 1);
  EXPECT_EQ(KX_GetDocumentWorkNum(3, nullptr), 1);
}

INSTANTIATE_TEST_SUITE_P(Models, Records, ::testing::Values("M3", "M4", "M7", "M8"),
                         [](const auto& param) { return std::string(param.param); });

}  // namespace
}  // namespace kx::records::test
