// Job composing: arrays, elements and counters, flag information.
#include "api/guard.h"
#include "composer/arrays_elements.h"
#include "composer/process_writer.h"
#include "kxlib.h"

using kx::api::Guarded;
using kx::composer::ProcessJobWriter;

extern "C" {

// The array functions are free functions that take the writer as their first argument, where the
// basic job calls are methods of the writer. Each call fetches the writer afresh, so no pointer to
// it is held between calls.
KX_API uint32_t KX_CALL KX_wArrayStrt(uint8_t value) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::ArrayStrt(ProcessJobWriter(), value); });
}

// Both counts come before both spacings. The counts are 16 bits wide, so a caller's 65537 arrives
// as 1, and the order matters because swapping the two counts still compiles.
KX_API uint32_t KX_CALL KX_wArrayRepeat(uint16_t count1, uint16_t count2, double spacing1, double spacing2) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::ArrayRepeat(ProcessJobWriter(), count1, count2, spacing1, spacing2); });
}

KX_API uint32_t KX_CALL KX_wArrayAdd(double x, double y) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::ArrayAdd(ProcessJobWriter(), x, y); });
}

// The four values are passed in order as full integers and are not reduced to 0 or 1 here, so what
// a value such as 2 means is decided by ArrayMirror.
KX_API uint32_t KX_CALL KX_wArrayMirror(int32_t m1, int32_t m2, int32_t m3, int32_t m4) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::ArrayMirror(ProcessJobWriter(), m1, m2, m3, m4); });
}

// The minimum and maximum points are two independent calls; nothing at this level orders them or
// requires both.
KX_API uint32_t KX_CALL KX_wArrayMinPoint(double x, double y) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::ArrayMinPoint(ProcessJobWriter(), x, y); });
}

KX_API uint32_t KX_CALL KX_wArrayMaxPoint(double x, double y) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::ArrayMaxPoint(ProcessJobWriter(), x, y); });
}

KX_API uint32_t KX_CALL KX_wArrayEnd(void) {
  return Guarded<uint32_t>(1, [] { return kx::composer::ArrayEnd(ProcessJobWriter()); });
}

KX_API uint32_t KX_CALL KX_wSetFeedRepeat(uint32_t count, double distance) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetFeedRepeat(ProcessJobWriter(), count, distance); });
}

KX_API uint32_t KX_CALL KX_wSetElementFlag(void) {
  return Guarded<uint32_t>(1, [] { return kx::composer::SetElementFlag(ProcessJobWriter()); });
}

// The index is 8 bits wide, so the conversion happens at the call, before any code here can see
// the original number: 300 arrives as 44 (300 - 256).
KX_API uint32_t KX_CALL KX_wSetElementMaxIndex(uint8_t index) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetElementMaxIndex(ProcessJobWriter(), index); });
}

// Has the same shape as KX_wSetElementMaxIndex but reaches a different composer function, so
// mixing up the two compiles without complaint.
KX_API uint32_t KX_CALL KX_wSetElementNameMaxIndex(uint8_t index) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetElementNameMaxIndex(ProcessJobWriter(), index); });
}

KX_API uint32_t KX_CALL KX_wSetElementIndex(uint8_t index) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetElementIndex(ProcessJobWriter(), index); });
}

KX_API uint32_t KX_CALL KX_wSetElementNameIndex(uint8_t index) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetElementNameIndex(ProcessJobWriter(), index); });
}

KX_API uint32_t KX_CALL KX_wSetCurElementIndex(uint8_t index) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetCurElementIndex(ProcessJobWriter(), index); });
}

// The text travels with an explicit length, and this layer neither measures it nor looks for a
// terminator. The length must therefore describe the bytes the pointer really gives access to.
KX_API uint32_t KX_CALL KX_wSetElementName(const char* text, uint32_t length) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetElementName(ProcessJobWriter(), text, length); });
}

// The length is 16 bits here, against 32 in KX_wSetElementName: a length of 65536 arrives as 0, so
// a text that fits that call may not fit this one.
KX_API uint32_t KX_CALL KX_wSetElementCountName(uint8_t index, const char* text, uint16_t length) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetElementCountName(ProcessJobWriter(), index, text, length); });
}

KX_API uint32_t KX_CALL KX_wSetElementCountStart(uint8_t index) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetElementCountStart(ProcessJobWriter(), index); });
}

// Adds a signed count to the index that KX_wSetElementCountStart takes alone. The two go to
// separate composer functions, and neither export is written in terms of the other.
KX_API uint32_t KX_CALL KX_wSetElementCountStartEx(uint8_t index, int32_t count) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetElementCountStartEx(ProcessJobWriter(), index, count); });
}

KX_API uint32_t KX_CALL KX_wSetElementCountEnd(void) {
  return Guarded<uint32_t>(1, [] { return kx::composer::SetElementCountEnd(ProcessJobWriter()); });
}

// This index is 16 bits wide, unlike the 8-bit indexes of the other element calls, so 300 stays
// 300 here.
KX_API uint32_t KX_CALL KX_wSetElementTargetNum(uint16_t index, int32_t target) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetElementTargetNum(ProcessJobWriter(), index, target); });
}

// Takes its arguments in the same order as KX_wArrayRepeat, but goes to the element version of the
// array functions. The same holds for the add, point and mirror calls that follow.
KX_API uint32_t KX_CALL KX_wSetElementArray(uint16_t count1, uint16_t count2, double spacing1, double spacing2) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetElementArray(ProcessJobWriter(), count1, count2, spacing1, spacing2); });
}

KX_API uint32_t KX_CALL KX_wSetElementArrayAdd(double x, double y) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetElementArrayAdd(ProcessJobWriter(), x, y); });
}

KX_API uint32_t KX_CALL KX_wSetElementArrayMinPoint(double x, double y) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetElementArrayMinPoint(ProcessJobWriter(), x, y); });
}

KX_API uint32_t KX_CALL KX_wSetElementArrayMaxPoint(double x, double y) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetElementArrayMaxPoint(ProcessJobWriter(), x, y); });
}

KX_API uint32_t KX_CALL KX_wSetElementArrayMirror(int32_t m1, int32_t m2, int32_t m3, int32_t m4) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetElementArrayMirror(ProcessJobWriter(), m1, m2, m3, m4); });
}

// The switch is handed on as the integer it came as, so any reading of nonzero values belongs to
// the composer function.
KX_API uint32_t KX_CALL KX_wSetEnableBlockCutting(int32_t on) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetEnableBlockCutting(ProcessJobWriter(), on); });
}

KX_API uint32_t KX_CALL KX_wSetFeedAutoCal(int32_t on) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetFeedAutoCal(ProcessJobWriter(), on); });
}

// The pointer and length are forwarded as a pair, with no copy made here. The 16-bit length caps
// one call at 65535 bytes.
KX_API uint32_t KX_CALL KX_wSetFlagInfo(const uint8_t* data, uint16_t length) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetFlagInfo(ProcessJobWriter(), data, length); });
}

}  // extern "C"
