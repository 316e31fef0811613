// The exported readings hand their values to the host only on success: a failed call
// leaves every out-variable as the host left it, and a successful one fills them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

#include "kxlib.h"
#include "support/sim_session.h"

namespace kx::test {
namespace {

struct Outcome {
  std::uint32_t status;
  bool wrote;
};

// Fills a `T` with a byte pattern no reading produces, makes the call on it and tells
// whether any byte changed.
template <typename T, typename Call>
Outcome Observe(Call call) {
  static_assert(std::is_trivially_copyable_v<T>);
  T value;
  std::memset(&value, 0xA5, sizeof value);
  T before;
  std::memcpy(&before, &value, sizeof value);
  const auto status = static_cast<std::uint32_t>(call(value));
  return {status, std::memcmp(&value, &before, sizeof value) != 0};
}

struct Reading {
  const char* name;
  std::function<Outcome()> run;
  bool simulatorAnswers;  // a fresh simulator has what it reads
};

using Clock5 = std::array<std::uint16_t, 5>;
using Ip4 = std::array<std::uint8_t, 4>;
using Size2 = std::array<double, 2>;
struct LogEntry {
  std::array<std::uint16_t, KX_DATE_TIME_COUNT> dateTime;
  std::int32_t value;
};

std::vector<Reading> Readings() {
  return {
      {"KX_GetMachineStauts", [] { return Observe<MachineStatus>([](auto& v) { return KX_GetMachineStauts(&v); }); },
       true},
      {"KX_IsMove", [] { return Observe<std::uint32_t>([](auto& v) { return KX_IsMove(&v); }); }, true},
      {"KX_GetAxisPos", [] { return Observe<double>([](auto& v) { return KX_GetAxisPos(1, &v); }); }, true},
      {"KX_ReadRunInfo", [] { return Observe<RunInfo>([](auto& v) { return KX_ReadRunInfo(&v); }); }, true},
      {"KX_GetCardWarning", [] { return Observe<std::uint32_t>([](auto& v) { return KX_GetCardWarning(&v); }); },
       true},
      {"KX_GetSystemTime",
       [] {
         return Observe<Clock5>([](auto& v) { return KX_GetSystemTime(&v[0], &v[1], &v[2], &v[3], &v[4]); });
       },
       true},
      {"KX_Board_GetInput", [] { return Observe<std::uint32_t>([](auto& v) { return KX_Board_GetInput(&v); }); },
       true},
      {"KX_Board_GetOutput", [] { return Observe<std::uint32_t>([](auto& v) { return KX_Board_GetOutput(&v); }); },
       true},
      {"KX_GetCardIP", [] { return Observe<Ip4>([](auto& v) { return KX_GetCardIP(&v[0], &v[1], &v[2], &v[3]); }); },
       true},
      {"KX_ReadParam",
       [] {
         return Observe<std::array<std::uint8_t, KX_REGISTER_VALUE_SIZE>>(
             [](auto& v) { return KX_ReadParam(0x200, v.data()); });
       },
       true},
      {"KX_ReadParam2",
       [] {
         return Observe<std::array<std::uint8_t, KX_REGISTER_VALUE_SIZE>>(
             [](auto& v) { return KX_ReadParam2(0x200, v.data()); });
       },
       true},
      {"KX_ReadParam_New",
       [] {
         return Observe<std::array<std::uint8_t, KX_WIDE_VALUE_SIZE>>(
             [](auto& v) { return KX_ReadParam_New(0x200, v.data()); });
       },
       true},
      {"KX_ReadLog", [] { return Observe<LogEntry>([](auto& v) { return KX_ReadLog(0, v.dateTime.data(), &v.value); }); },
       true},
      {"KX_GetFileStartTime",
       [] {
         return Observe<std::array<std::uint16_t, KX_DATE_TIME_COUNT>>(
             [](auto& v) { return KX_GetFileStartTime(1, v.data()); });
       },
       true},
      {"KX_GetTotalDocNum", [] { return Observe<std::uint32_t>([](auto& v) { return KX_GetTotalDocNum(&v); }); },
       true},
      {"KX_GetSelDocumentIndex",
       [] { return Observe<std::uint16_t>([](auto& v) { return KX_GetSelDocumentIndex(&v); }); }, true},
      {"KX_GetDocumentTime", [] { return Observe<std::uint32_t>([](auto& v) { return KX_GetDocumentTime(1, &v); }); },
       false},
      {"KX_GetDocumentName",
       [] {
         return Observe<std::array<char, KX_DOCUMENT_NAME_SIZE>>(
             [](auto& v) { return KX_GetDocumentName(1, v.data()); });
       },
       false},
      {"KX_QueryLastFileName",
       [] {
         return Observe<std::array<char, KX_DOCUMENT_NAME_SIZE>>([](auto& v) { return KX_QueryLastFileName(v.data()); });
       },
       false},
      {"KX_GetElementName",
       [] {
         return Observe<std::array<std::uint8_t, KX_ELEMENT_NAME_SIZE>>(
             [](auto& v) { return KX_GetElementName(1, 0, v.data()); });
       },
       false},
      {"KX_GetElementSize",
       [] { return Observe<Size2>([](auto& v) { return KX_GetElementSize(1, 0, &v[0], &v[1]); }); }, false},
      {"KX_GetElementWorkNum",
       [] { return Observe<std::uint16_t>([](auto& v) { return KX_GetElementWorkNum(1, 0, &v); }); }, false},
      {"KX_GetElementTargetNum",
       [] { return Observe<std::uint32_t>([](auto& v) { return KX_GetElementTargetNum(1, 0, &v); }); }, false},
  };
}

TEST(HostOutValues, AFailedReadingLeavesTheHostsVariablesAlone) {
  // No link is open: every reading fails before anything could be read.
  for (const Reading& reading : Readings()) {
    const Outcome outcome = reading.run();
    EXPECT_NE(outcome.status, 0u) << reading.name;
    EXPECT_FALSE(outcome.wrote) << reading.name << " wrote although it failed";
  }
}

class HostOutValuesSim : public SimSession {};

TEST_F(HostOutValuesSim, ASuccessfulReadingFillsThem) {
  ASSERT_EQ(StartSim(), 0u);
  Sim().SetRegister(0x200, 0x1234);
  for (const Reading& reading : Readings()) {
    if (!reading.simulatorAnswers) continue;
    const Outcome outcome = reading.run();
    EXPECT_EQ(outcome.status, 0u) << reading.name;
    EXPECT_TRUE(outcome.wrote) << reading.name << " succeeded but handed nothing out";
  }
}

}  // namespace
}  // namespace kx::test
