// How the controller's USB serial adapter is told among the ports Windows lists: the
// rule on the devices' properties, apart from the SetupAPI enumeration that feeds it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/port_finder.h"

namespace kx::test {
namespace {

using platform::PortDevice;

struct FinderCase {
  const char* name;
  std::vector<PortDevice> devices;
  const char* port;
};

const FinderCase kCases[] = {
    {"NoDevices", {}, ""},
    {"FriendlyNameGivesThePort", {{"USB\\VID_1A86&PID_A4A7&REV_0263", "USB-SERIAL CH340 (COM12)"}}, "COM12"},
    {"OtherProductsArePassedOver",
     {{"USB\\VID_0403&PID_6001", "USB Serial Port (COM3)"}, {"ACPI\\PNP0501", "Communications Port (COM1)"}},
     ""},
    {"AMatchWithoutComIsSkippedAndTheSearchGoesOn",
     {{"USB\\VID_1A86&PID_A4A7", "USB-SERIAL CH340"}, {"USB\\VID_1A86&PID_A4A7", "USB-SERIAL CH340 (COM7)"}},
     "COM7"},
    {"TheFirstMatchInEnumerationOrderWins",
     {{"USB\\VID_0403&PID_6001", "USB Serial Port (COM3)"},
      {"USB\\VID_1A86&PID_A4A7", "Adapter (COM9)"},
      {"USB\\VID_1A86&PID_A4A7", "Adapter (COM4)"}},
     "COM9"},
    // The hardware id is compared as Windows writes it, in capitals.
    {"ProductIdInSmallLettersIsNoMatch", {{"USB\\VID_1A86&pid_a4a7", "Adapter (COM5)"}}, ""},
    // Only the last character is dropped: a name without the parenthesis loses a digit.
    {"TheLastCharacterIsDroppedWhateverItIs", {{"USB\\VID_1A86&PID_A4A7", "COM15"}}, "COM1"},
    {"TextAfterComIsKept", {{"USB\\VID_1A86&PID_A4A7", "Port (COM256)"}}, "COM256"},
};

class AdapterPortNameTest : public ::testing::TestWithParam<FinderCase> {};

TEST_P(AdapterPortNameTest, ChoosesThePort) {
  EXPECT_EQ(platform::AdapterPortName(GetParam().devices), GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(Devices, AdapterPortNameTest, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(DeviceNamespacePath, PrefixesThePortName) {
  EXPECT_EQ(platform::DeviceNamespacePath("COM12"), "\\\\.\\COM12");
  EXPECT_EQ(platform::DeviceNamespacePath("COM3"), "\\\\.\\COM3");
}

}  // namespace
}  // namespace kx::test
