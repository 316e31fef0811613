/*
 * Answers the reads of inputs, outputs and run information, applies output writes, and records the
 * commands it accepts. Handle tries HandleRead, then HandleWrite, then IsImmediate, and returns
 * false for a frame none of them takes. The values reported come from the setters, which may be
 * called from another thread, so one mutex guards all the state. Reads are answered but not
 * recorded; Commands returns the rest in order of arrival.
 */
#include "handlers/control_family.h"

#include <algorithm>

#include "wire/append.h"
#include "wire/control_commands.h"
#include "wire/packing.h"

namespace kx::sim {
namespace {

void Append(Bytes& out, const wire::Packed35& v) { wire::AppendBytes(out, v); }

Bytes HeadOf(std::span<const std::uint8_t> head) { return Bytes(head.begin(), head.end()); }

// A code counts as known if it is in the list of process codes or in either key table, for key
// down or key up.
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
  // Locked only now, because HandleRead and HandleWrite take the same mutex themselves and locking
  // it twice on one thread would deadlock.
  std::lock_guard lock(mutex_);
  commands_.emplace_back(c.begin(), c.end());
  return true;
}

bool ControlFamily::HandleRead(Exchange& ex) {
  using wire::CommandId;
  const auto c = ex.Clear();
  Bytes reply;
  {
    std::lock_guard lock(mutex_);
    if (wire::Is<CommandId::kBoardRead>(c) && c[3] <= wire::kSelectOutput) {
      // The reply is the request itself with the value appended; the selector in c[3] decides
      // between the output and the input word.
      reply.assign(c.begin(), c.end());
      Append(reply, wire::PackValueU(c[3] == wire::kSelectOutput ? boardOutput_ : boardInput_));
    } else if (wire::Is<CommandId::kExRead>(c) && c[3] <= wire::kSelectOutput) {
      reply.assign(c.begin(), c.end());
      const auto v = wire::PackValueU(c[3] == wire::kSelectOutput ? exOutput_ : exInput_);
      Append(reply, v);
      // This reply carries the same value twice in a row.
      Append(reply, v);
    } else if (wire::Is<CommandId::kRunInfo>(c)) {
      reply = HeadOf(wire::ReplyHead<CommandId::kRunInfo>());
      for (auto p : runInfo_.positions) Append(reply, wire::PackValue(p));
      Append(reply, wire::PackValueU(runInfo_.status));
    } else if (wire::Is<CommandId::kExJobOutput>(c)) {
      reply = HeadOf(wire::ReplyHead<CommandId::kExJobOutput>());
      Append(reply, wire::PackValueU(exOutput_));
    } else {
      return false;
    }
    // Reached only when the frame was a known read, so a prepared reply waits through writes and
    // other commands. It replaces the normal reply once, whatever the read asked for, and an empty
    // one counts too.
    if (nextReply_) {
      reply = std::move(*nextReply_);
      nextReply_.reset();
    }
  }
  ex.Reply(std::move(reply));
  return true;
}

bool ControlFamily::HandleWrite(Exchange& ex) {
  using wire::CommandId;
  const auto c = ex.Clear();
  std::lock_guard lock(mutex_);
  if (wire::Is<CommandId::kBoardOutput>(c) && c[2] < wire::kBoardLineCount) {
    const std::uint32_t bit = 1u << c[2];
    boardOutput_ = c[3] != 0 ? (boardOutput_ | bit) : (boardOutput_ & ~bit);
    commands_.emplace_back(c.begin(), c.end());
    return true;
  }
  if (wire::Is<CommandId::kExOutput>(c)) {
    // Kept apart from exOutput_: later reads still report the word given to SetExOutput, and these
    // two are seen only through ExOutputWords.
    exOutputWords_ = std::array<std::uint32_t, 2>{wire::UnpackValue(&c[4]), wire::UnpackValue(&c[9])};
    commands_.emplace_back(c.begin(), c.end());
    return true;
  }
  return false;
}

// Decides by the command's row in the layout table, and for kProcess by its code as well. It
// touches no member, so Handle can call it without the lock.
bool ControlFamily::IsImmediate(std::span<const std::uint8_t> c) const {
  using wire::CommandId;
  const wire::CommandLayout* row = wire::FindCommand(c);
  if (row == nullptr) return false;
  switch (row->id) {
    case CommandId::kProcess: return KnownProcessCode(c[1]);
    case CommandId::kRing:
    case CommandId::kEngraveSpeed:
    case CommandId::kMinPower1:
    case CommandId::kMinPower2:
    case CommandId::kMaxPower1:
    case CommandId::kMaxPower2:
    case CommandId::kAxisMove:
    case CommandId::kAxisMovePair:
    case CommandId::kHmiText: return true;
    default: return false;
  }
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

// Empty until the first kExOutput frame; after that, the pair from the latest one.
std::optional<std::array<std::uint32_t, 2>> ControlFamily::ExOutputWords() const {
  std::lock_guard lock(mutex_);
  return exOutputWords_;
}

// Holds one reply at a time: a second call before the next read replaces the first.
void ControlFamily::ReplaceNextReply(Bytes clear) {
  std::lock_guard lock(mutex_);
  nextReply_ = std::move(clear);
}

// A copy, so the caller can go through it while further frames are being recorded.
std::vector<Bytes> ControlFamily::Commands() const {
  std::lock_guard lock(mutex_);
  return commands_;
}

}  // namespace kx::sim
