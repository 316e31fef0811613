#include "handlers/control_family.h"

#include <algorithm>

#include "wire/append.h"
#include "wire/control_commands.h"
#include "wire/packing.h"

namespace kx::sim {
namespace {

void Append(Bytes& out, const wire::Packed35& v) { wire::AppendBytes(out, v); }

bool Starts(std::span<const std::uint8_t> c, std::initializer_list<std::uint8_t> head) {
  return c.size() >= head.size() && std::equal(head.begin(), head.end(), c.begin());
}

bool KnownProcessCode(std::uint8_t code) {
  for (auto known : wire::kProcessCodes)
    if (static_cast<std::uint8_t>(known) == code) return true;
  for (const auto* table : {&wire::kKeyDownTable, &wire::kKeyUpTable})
    if (std::find(table->codes.begin(), table->codes.end(), code) != table->codes.end()) return true;
  return false;
}

}  // namespace

bool ControlFamily::Handle(Exchange& ex) {
  const auto c = ex.Clear();
  if (HandleRead(ex) || HandleWrite(ex)) return true;
  if (!IsImmediate(c)) return false;
  std::lock_guard lock(mutex_);
  commands_.emplace_back(c.begin(), c.end());
  return true;
}

bool ControlFamily::HandleRead(Exchange& ex) {
  const auto c = ex.Clear();
  const std::uint8_t da = wire::kRegisterFamily;
  Bytes reply;
  {
    std::lock_guard lock(mutex_);
    if (c.size() == 4 && Starts(c, {da, wire::kBoardReadSub, 0x00}) && c[3] <= wire::kSelectOutput) {
      reply.assign(c.begin(), c.end());
      Append(reply, wire::PackValueU(c[3] == wire::kSelectOutput ? boardOutput_ : boardInput_));
    } else if (c.size() == 4 && Starts(c, {da, wire::kExReadSub, 0x00}) && c[3] <= wire::kSelectOutput) {
      reply.assign(c.begin(), c.end());
      const auto v = wire::PackValueU(c[3] == wire::kSelectOutput ? exOutput_ : exInput_);
      Append(reply, v);
      Append(reply, v);
    } else if (c.size() == wire::kRunInfoRequest.size() &&
               std::equal(c.begin(), c.end(), wire::kRunInfoRequest.begin())) {
      reply = {da, wire::kRunInfoSub};
      for (auto p : runInfo_.positions) Append(reply, wire::PackValue(p));
      Append(reply, wire::PackValueU(runInfo_.status));
    } else if (c.size() == wire::kExJobOutputRequest.size() &&
               std::equal(c.begin(), c.end(), wire::kExJobOutputRequest.begin())) {
      reply = {wire::kExJobOutputRequest[0], wire::kExJobOutputRequest[1]};
      Append(reply, wire::PackValueU(exOutput_));
    } else {
      return false;
    }
    if (nextReply_) {
      reply = std::move(*nextReply_);
      nextReply_.reset();
    }
  }
  ex.Reply(std::move(reply));
  return true;
}

bool ControlFamily::HandleWrite(Exchange& ex) {
  const auto c = ex.Clear();
  const std::uint8_t da = wire::kRegisterFamily;
  std::lock_guard lock(mutex_);
  if (c.size() == 4 && Starts(c, {da, wire::kBoardOutputSub}) && c[2] < wire::kBoardLineCount) {
    const std::uint32_t bit = 1u << c[2];
    boardOutput_ = c[3] != 0 ? (boardOutput_ | bit) : (boardOutput_ & ~bit);
    commands_.emplace_back(c.begin(), c.end());
    return true;
  }
  if (c.size() == 14 && Starts(c, {da, wire::kExOutputSub, 0x00, 0x00})) {
    exOutputWords_ = std::array<std::uint32_t, 2>{wire::UnpackValue(&c[4]), wire::UnpackValue(&c[9])};
    commands_.emplace_back(c.begin(), c.end());
    return true;
  }
  return false;
}

bool ControlFamily::IsImmediate(std::span<const std::uint8_t> c) const {
  if (c.size() == 2 && c[0] == wire::kProcessFamily) return KnownProcessCode(c[1]);
  if (c.size() == 4 && Starts(c, {wire::kRegisterFamily, wire::kRingSub})) return true;
  if (c.size() == 7 && Starts(c, {wire::kSpeedFamily, wire::kEngraveSpeedSub})) return true;
  if (c.size() == 4 && c[0] == wire::kPowerFamily) {
    for (const auto& subs : {wire::kMinPowerSubs, wire::kMaxPowerSubs})
      if (c[1] == subs.laser1 || c[1] == subs.laser2) return true;
    return false;
  }
  if (c.size() == 8 && c[0] == wire::kAxisMoveFamily && c[1] != wire::kAxisPairCode) return true;
  if (c.size() == 13 && Starts(c, {wire::kAxisMoveFamily, wire::kAxisPairCode})) return true;
  return c.size() == wire::kHmiTextCommandLength && Starts(c, {wire::kHmiFamily, wire::kHmiTextSub});
}

void ControlFamily::SetBoardInput(std::uint32_t word) {
  std::lock_guard lock(mutex_);
  boardInput_ = word;
}

void ControlFamily::SetBoardOutput(std::uint32_t word) {
  std::lock_guard lock(mutex_);
  boardOutput_ = word;
}

std::uint32_t ControlFamily::BoardOutput() const {
  std::lock_guard lock(mutex_);
  return boardOutput_;
}

void ControlFamily::SetExInput(std::uint32_t word) {
  std::lock_guard lock(mutex_);
  exInput_ = word;
}

void ControlFamily::SetExOutput(std::uint32_t word) {
  std::lock_guard lock(mutex_);
  exOutput_ = word;
}

void ControlFamily::SetRunInfo(const RunInfoState& info) {
  std::lock_guard lock(mutex_);
  runInfo_ = info;
}

RunInfoState ControlFamily::RunInfo() const {
  std::lock_guard lock(mutex_);
  return runInfo_;
}

std::optional<std::array<std::uint32_t, 2>> ControlFamily::ExOutputWords() const {
  std::lock_guard lock(mutex_);
  return exOutputWords_;
}

void ControlFamily::ReplaceNextReply(Bytes clear) {
  std::lock_guard lock(mutex_);
  nextReply_ = std::move(clear);
}

std::vector<Bytes> ControlFamily::Commands() const {
  std::lock_guard lock(mutex_);
  return commands_;
}

}  // namespace kx::sim
