#include "composer/arrays_elements.h"

#include <algorithm>
#include <array>

#include "composer/layer_settings.h"

namespace kx::composer {

using wire::JobCommandId;

namespace {

std::uint32_t WritePoint(JobWriter& w, JobCommandId id, double x, double y) {
  return w.Compose(id, x, y);
}

// Any non-zero argument counts as set, so -1 and 1 write the same command. The four flags are
// packed into one parameter.
std::uint32_t WriteMirror(JobWriter& w, JobCommandId id, std::int32_t m1, std::int32_t m2, std::int32_t m3,
                          std::int32_t m4) {
  return w.Write(id, {wire::FourFlags(m1 != 0, m2 != 0, m3 != 0, m4 != 0)});
}

// Accepts 1 to 8 characters, which goes with the two words that the callers write. The length is
// the caller's claim and is not compared with the text.
bool TextLengthOk(const char* text, std::uint16_t length) { return text != nullptr && length >= 1 && length <= 8; }

}  // namespace

// The value is checked before SetFirstMove, so a refused call leaves the writer's state alone.
std::uint32_t ArrayStrt(JobWriter& w, std::uint8_t value) {
  if (!IsDataByte(value)) return 1;
  w.SetFirstMove();
  return w.Write(JobCommandId::kArrayStart, {value});
}

std::uint32_t ArrayRepeat(JobWriter& w, std::uint16_t count1, std::uint16_t count2, double spacing1,
                          double spacing2) {
  if (count1 > kMaxArrayCount || count2 > kMaxArrayCount) return 1;
  const unsigned n1 = count1 == 0 ? 1 : count1;
  const unsigned n2 = count2 == 0 ? 1 : count2;
  w.SetArrayMultiplier(static_cast<double>(n1) * static_cast<double>(n2));
  return w.Compose(JobCommandId::kArrayRepeat, n1, n2, spacing1, spacing2);
}

std::uint32_t ArrayAdd(JobWriter& w, double x, double y) { return WritePoint(w, JobCommandId::kArrayAdd, x, y); }

std::uint32_t ArrayMirror(JobWriter& w, std::int32_t m1, std::int32_t m2, std::int32_t m3, std::int32_t m4) {
  return WriteMirror(w, JobCommandId::kArrayMirror, m1, m2, m3, m4);
}

std::uint32_t ArrayMinPoint(JobWriter& w, double x, double y) {
  return WritePoint(w, JobCommandId::kArrayMinPoint, x, y);
}

std::uint32_t ArrayMaxPoint(JobWriter& w, double x, double y) {
  return WritePoint(w, JobCommandId::kArrayMaxPoint, x, y);
}

// The first move is marked and the array closed in the writer before the end command itself is
// written.
std::uint32_t ArrayEnd(JobWriter& w) {
  w.SetFirstMove();
  w.CloseArray();
  return w.Write(JobCommandId::kArrayEnd);
}

std::uint32_t SetFeedRepeat(JobWriter& w, std::uint32_t count, double distance) {
  return w.Compose(JobCommandId::kFeedRepeat, count, distance);
}

std::uint32_t SetElementFlag(JobWriter& w) { return w.Write(JobCommandId::kElementFlag); }

// An index above 9 is refused here, while SetElementIndex and SetElementNameIndex lower it to 9
// and write it.
std::uint32_t SetElementMaxIndex(JobWriter& w, std::uint8_t index) {
  if (index > kMaxElementIndex) return 1;
  return w.Write(JobCommandId::kElementMaxIndex, {index});
}

std::uint32_t SetElementNameMaxIndex(JobWriter& w, std::uint8_t index) {
  if (index > kMaxElementIndex) return 1;
  return w.Write(JobCommandId::kElementNameMaxIndex, {index});
}

std::uint32_t SetElementIndex(JobWriter& w, std::uint8_t index) {
  // An index of 12 is written as 9. The type of min is named because the index and the limit have
  // different types, which it could not deduce from.
  return w.Write(JobCommandId::kElementIndex, {std::min<unsigned>(index, kMaxElementIndex)});
}

std::uint32_t SetElementNameIndex(JobWriter& w, std::uint8_t index) {
  return w.Write(JobCommandId::kElementNameIndex, {std::min<unsigned>(index, kMaxElementIndex)});
}

// Takes any value that passes IsDataByte, not just 0 to 9.
std::uint32_t SetCurElementIndex(JobWriter& w, std::uint8_t index) {
  if (!IsDataByte(index)) return 1;
  return w.Write(JobCommandId::kCurElementIndex, {index});
}

std::uint32_t SetElementName(JobWriter& w, const char* text, std::uint32_t length) {
  // Only the low 16 bits of the length count: 65536 becomes 0 and is refused, and 65541 becomes 5.
  const auto n = static_cast<std::uint16_t>(length & 0xFFFF);
  if (!TextLengthOk(text, n)) return 1;
  const auto words = wire::TextWords(text, n);
  return w.Write(JobCommandId::kElementName, {words[0], words[1]});
}

std::uint32_t SetElementCountName(JobWriter& w, std::uint8_t index, const char* text, std::uint16_t length) {
  if (!IsDataByte(index) || !TextLengthOk(text, length)) return 1;
  const auto words = wire::TextWords(text, length);
  return w.Write(JobCommandId::kElementCountName, {index, words[0], words[1]});
}

std::uint32_t SetElementCountStart(JobWriter& w, std::uint8_t index) {
  if (index > kMaxElementIndex) return 1;
  w.SetFirstMove();
  return w.Write(JobCommandId::kElementCountStart, {index});
}

// The two arguments are treated differently: an index above 9 is refused, but the count is pulled
// into 1 to 50, so 0 is written as 1 and 80 as 50.
std::uint32_t SetElementCountStartEx(JobWriter& w, std::uint8_t index, std::int32_t count) {
  if (index > kMaxElementIndex) return 1;
  w.SetFirstMove();
  return w.Write(JobCommandId::kElementCountStartEx, {index, std::clamp(count, 1, 50)});
}

std::uint32_t SetElementCountEnd(JobWriter& w) {
  w.SetFirstMove();
  return w.Write(JobCommandId::kElementCountEnd);
}

std::uint32_t SetElementTargetNum(JobWriter& w, std::uint16_t index, std::int32_t target) {
  if (index > kMaxElementIndex) return 1;
  // Targets outside the range are limited, not refused: -1 is written as 0 and 70000 as 65535.
  return w.Write(JobCommandId::kElementTargetNum, {index, std::clamp(target, 0, 65535)});
}

std::uint32_t SetElementArray(JobWriter& w, std::uint16_t count1, std::uint16_t count2, double spacing1,
                              double spacing2) {
  if (count1 > kMaxArrayCount || count2 > kMaxArrayCount) return 1;
  w.SetArrayMultiplier(static_cast<double>(count1) * static_cast<double>(count2));
  return w.Compose(JobCommandId::kElementArray, count1, count2, spacing1, spacing2);
}

std::uint32_t SetElementArrayAdd(JobWriter& w, double x, double y) {
  return WritePoint(w, JobCommandId::kElementArrayAdd, x, y);
}

std::uint32_t SetElementArrayMinPoint(JobWriter& w, double x, double y) {
  return WritePoint(w, JobCommandId::kElementArrayMinPoint, x, y);
}

std::uint32_t SetElementArrayMaxPoint(JobWriter& w, double x, double y) {
  return WritePoint(w, JobCommandId::kElementArrayMaxPoint, x, y);
}

std::uint32_t SetElementArrayMirror(JobWriter& w, std::int32_t m1, std::int32_t m2, std::int32_t m3,
                                    std::int32_t m4) {
  return WriteMirror(w, JobCommandId::kElementArrayMirror, m1, m2, m3, m4);
}

std::uint32_t SetEnableBlockCutting(JobWriter& w, std::int32_t on) {
  return w.Write(JobCommandId::kBlockCutting, {on != 0 ? 1 : 0});
}

std::uint32_t SetFeedAutoCal(JobWriter& w, std::int32_t on) {
  return w.Write(JobCommandId::kFeedAutoCal, {on != 0 ? 1 : 0});
}

std::uint32_t SetFlagInfo(JobWriter& w, const std::uint8_t* data, std::uint16_t length) {
  if (data == nullptr || length == 0) return 1;
  const std::size_t size = wire::FlagInfoCommandLength(length);
  if (size > w.SinkCapacity()) return 1;
  // Built in a fixed area of the largest output's size: no allocation.
  std::array<std::uint8_t, JobOutput::kFileCapacity> command;
  const std::size_t built = wire::EncodeFlagInfo(std::span(data, length), command);
  return w.Emit(std::span<const std::uint8_t>(command.data(), built));
}

}  // namespace kx::composer
