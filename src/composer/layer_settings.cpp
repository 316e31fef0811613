#include "composer/layer_settings.h"

#include <algorithm>

#include "link/link.h"
#include "wire/model_table.h"

namespace kx::composer {

using wire::JobCommandId;

namespace {

// The layer powers of the base form, by laser 1 and 2.
std::uint32_t LayerPower(JobWriter& w, std::uint8_t layer, std::uint16_t laser, double power,
                         JobCommandId laser1, JobCommandId laser2) {
  if (!IsDataByte(layer) || (laser != 1 && laser != 2)) return 1;
  return w.Compose(laser == 1 ? laser1 : laser2, layer, power);
}

std::uint32_t LayerPowerEx(JobWriter& w, std::uint8_t layer, std::uint16_t laser, double power,
                           JobCommandId id) {
  if (!IsDataByte(layer)) return 1;
  return w.ComposeWithSub(id, wire::LaserNibble(laser), layer, power);
}

// The ids of one kind of power, for the first and the second laser.
struct PairCommands {
  JobCommandId first, second;
};
// Indexed by the value of PowerPair, so the rows must stay in the order of that enum: kImmediate
// is 2 and picks the kImdPower row.
constexpr PairCommands kPowerPairs[] = {
    {JobCommandId::kMinPower1, JobCommandId::kMinPower2},
    {JobCommandId::kMaxPower1, JobCommandId::kMaxPower2},
    {JobCommandId::kImdPower1, JobCommandId::kImdPower2},
    {JobCommandId::kEndPower1, JobCommandId::kEndPower2},
};

// By PowerEx: minimum, maximum, through power.
constexpr JobCommandId kPowerExCommands[] = {JobCommandId::kMinPowerEx, JobCommandId::kMaxPowerEx,
                                             JobCommandId::kThroughPowerEx};

// The PowerEx values are 0x10 apart, so the shift gives the table index: kThrough is 0x20, and
// 0x20 >> 4 = 2 picks kThroughPowerEx. A new value must keep that spacing and get its own table
// entry.
constexpr JobCommandId PowerExCommand(PowerEx which) {
  return kPowerExCommands[static_cast<std::size_t>(which) >> 4];
}

wire::JobCommandBytes PowerExBytes(PowerEx which, std::uint16_t laser, double power) {
  return wire::ComposeJobCommand(PowerExCommand(which), wire::LaserNibble(laser), power);
}

}  // namespace

std::uint32_t PListVel(JobWriter& w, std::uint8_t layer, double speed) {
  if (!IsDataByte(layer)) return 1;
  return w.Compose(JobCommandId::kLayerSpeed, layer, speed);
}

std::uint32_t PListMinP(JobWriter& w, std::uint8_t layer, std::uint16_t laser, double power) {
  return LayerPower(w, layer, laser, power, JobCommandId::kLayerMinPower1, JobCommandId::kLayerMinPower2);
}

std::uint32_t PListMaxP(JobWriter& w, std::uint8_t layer, std::uint16_t laser, double power) {
  return LayerPower(w, layer, laser, power, JobCommandId::kLayerMaxPower1, JobCommandId::kLayerMaxPower2);
}

std::uint32_t PListMinPEx(JobWriter& w, std::uint8_t layer, std::uint16_t laser, double power) {
  return LayerPowerEx(w, layer, laser, power, JobCommandId::kLayerMinPowerEx);
}

std::uint32_t PListMaxPEx(JobWriter& w, std::uint8_t layer, std::uint16_t laser, double power) {
  return LayerPowerEx(w, layer, laser, power, JobCommandId::kLayerMaxPowerEx);
}

std::uint32_t PListColor(JobWriter& w, std::uint8_t layer, std::uint32_t colour) {
  if (!IsDataByte(layer)) return 1;
  return w.Write(JobCommandId::kLayerColour, {layer, colour});
}

std::uint32_t PListMaxLayer(JobWriter& w, std::uint8_t count) {
  // The count is carried as a byte just like a layer number, so 127 is the largest accepted.
  if (!IsDataByte(count)) return 1;
  return w.Write(JobCommandId::kLayerCount, {count});
}

std::uint32_t SetLayerNum(JobWriter& w, std::uint8_t layer) {
  // Unlike the PList calls, which refuse a layer above 127, this one limits it: layer 200 is
  // written as 127 and the call goes on.
  return w.Write(JobCommandId::kLayerNumber, {std::min<unsigned>(layer, 127)});
}

std::uint32_t SetWorkMode(JobWriter& w, std::uint8_t mode) {
  // Work mode, device and blower share the kSetting command and differ only in the value: 0 to 4
  // here, 0x10 and 0x11 for the device, 0x12 and 0x13 for the blower. A mode outside 1 to 4 must
  // therefore become 0; passed on unchanged, mode 0x13 would read as the blower setting.
  return w.Write(JobCommandId::kSetting, {mode >= 1 && mode <= 4 ? mode : 0});
}

std::uint32_t SetLayerDevice(JobWriter& w, std::int8_t device) {
  // Only exactly 1 selects 0x11; 0, 2 and negative values all give 0x10.
  return w.Write(JobCommandId::kSetting, {device == 1 ? 0x11 : 0x10});
}

std::uint32_t SetLayerBlower(JobWriter& w, std::int32_t on) {
  return w.Write(JobCommandId::kSetting, {on != 0 ? 0x13 : 0x12});
}

std::uint32_t SetMatLayer(JobWriter& w, std::uint16_t layer) {
  // Out-of-range layers are moved to the nearest limit, not refused: 0 becomes 1 and 200 becomes
  // 50.
  return w.Write(JobCommandId::kMatLayer, {std::clamp<unsigned>(layer, 1, 50)});
}

std::uint32_t SetForceEngVel(JobWriter& w, double speed) {
  return w.Compose(JobCommandId::kForceEngSpeed, speed);
}

std::uint32_t SetAxisVel(JobWriter& w, double speed) {
  return w.Compose(JobCommandId::kAxisSpeed, speed);
}

std::uint32_t LaserOn(JobWriter& w, double delay) {
  return w.Compose(JobCommandId::kLaserOnDelay, delay);
}

std::uint32_t LaserOff(JobWriter& w, double delay) {
  return w.Compose(JobCommandId::kLaserOffDelay, delay);
}

std::uint32_t LaserOn2(JobWriter& w, double delay) {
  return w.Compose(JobCommandId::kLaserOnDelay2, delay);
}

std::uint32_t LaserOff2(JobWriter& w, double delay) {
  return w.Compose(JobCommandId::kLaserOffDelay2, delay);
}

std::uint32_t SetLaserInterval(JobWriter& w, double interval) {
  if (!wire::IsWrittenInterval(interval)) return 0;
  return w.Compose(JobCommandId::kLaserInterval, interval);
}

std::uint32_t SetPowerPair(JobWriter& w, PowerPair which, double power1, double power2, std::int32_t both) {
  const PairCommands& c = kPowerPairs[static_cast<std::size_t>(which)];
  JobWriter::Call call(w);
  if (w.Compose(c.first, power1) != 0) return 1;
  if (both == 0) return 0;
  const std::uint32_t status = w.Compose(c.second, power2);
  return call.Result(status);
}

std::uint32_t SetThroughPower(JobWriter& w, std::uint16_t laser, double power) {
  if (laser != 1 && laser != 2) return 1;
  return w.Compose(laser == 1 ? JobCommandId::kThroughPower1 : JobCommandId::kThroughPower2, power);
}

std::uint32_t SetPowerEx(JobWriter& w, PowerEx which, std::uint16_t laser, double power) {
  return w.Emit(PowerExBytes(which, laser, power));
}

// Sends on the link without touching the writer, so the command does not wait behind job commands
// still buffered there.
std::uint32_t SendPowerEx(link::Link& link, PowerEx which, std::uint16_t laser, double power) {
  auto command = PowerExBytes(which, laser, power);
  return link.SendCommand(std::span(command.bytes.data(), command.size));
}

std::uint32_t EnLaserTube(JobWriter& w, std::int32_t tube1, std::int32_t tube2) {
  // This is the command of EnLaserTubeEx with the last two flags false, so a call here also writes
  // tubes 3 and 4 as off, even if EnLaserTubeEx had them on before.
  return w.Write(JobCommandId::kLaserTubes, {wire::FourFlags(tube1 != 0, tube2 != 0, false, false)});
}

std::uint32_t EnLaserTubeEx(JobWriter& w, std::int32_t t1, std::int32_t t2, std::int32_t t3, std::int32_t t4) {
  return w.Write(JobCommandId::kLaserTubes, {wire::FourFlags(t1 != 0, t2 != 0, t3 != 0, t4 != 0)});
}

std::uint32_t EnExIO(JobWriter& w, std::int32_t e1, std::int32_t e2, std::int32_t e3, std::int32_t e4) {
  return w.Write(JobCommandId::kExIoEnables, {wire::FourFlags(e1 != 0, e2 != 0, e3 != 0, e4 != 0)});
}

std::uint32_t SetRefPointMode(JobWriter& w, std::uint8_t mode) {
  const JobCommandId id = mode == 1   ? JobCommandId::kRefPointMode11
                          : mode == 2 ? JobCommandId::kRefPointMode10
                                      : JobCommandId::kRefPointMode12;
  JobWriter::Call call(w);
  const std::uint32_t status = w.Write(id);
  if (status != 0) return status;
  const auto* m6 = wire::FindModelByName("M6");
  if (m6 == nullptr || w.ModelCode() != m6->modelCode) return 0;
  const std::uint32_t extra = w.Write(JobCommandId::kRefPointExtra, {0x3220});
  return call.Result(extra);
}

}  // namespace kx::composer
