// Job composing: arrays, elements and counters, flag information.
#include "api/guard.h"
#include "composer/arrays_elements.h"
#include "composer/job_writer.h"
#include "kxlib.h"

using kx::session::Active;
using kx::api::Guarded;

extern "C" {

// The array and element steps are free functions that take the writer as their first argument,
// where StartFile and MoveTo are its members. A new step of this kind needs a function in
// kx::composer and a thin wrapper like this one.
KX_API uint32_t KX_CALL KX_wArrayStrt(uint8_t value) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::ArrayStrt(Active().Writer(), value); });
}

// Both counts are 16 bits wide, so a host's 65537 has already become 1 on arrival. The order is
// both counts, then both spacings; swapping the two of a pair still compiles.
KX_API uint32_t KX_CALL KX_wArrayRepeat(uint16_t count1, uint16_t count2, double spacing1, double spacing2) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::ArrayRepeat(Active().Writer(), count1, count2, spacing1, spacing2); });
}

KX_API uint32_t KX_CALL KX_wArrayAdd(double x, double y) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::ArrayAdd(Active().Writer(), x, y); });
}

// The four values stay int32_t all the way and are not reduced to 0 or 1 here, so the composer
// function sees a 2 as a 2.
KX_API uint32_t KX_CALL KX_wArrayMirror(int32_t m1, int32_t m2, int32_t m3, int32_t m4) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::ArrayMirror(Active().Writer(), m1, m2, m3, m4); });
}

// The minimum and maximum points come in separate calls, and their order relative to each other is
// not checked here.
KX_API uint32_t KX_CALL KX_wArrayMinPoint(double x, double y) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::ArrayMinPoint(Active().Writer(), x, y); });
}

KX_API uint32_t KX_CALL KX_wArrayMaxPoint(double x, double y) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::ArrayMaxPoint(Active().Writer(), x, y); });
}

KX_API uint32_t KX_CALL KX_wArrayEnd(void) {
  return Guarded<uint32_t>(1, [] { return kx::composer::ArrayEnd(Active().Writer()); });
}

// The count is 32 bits wide, unlike the 16-bit counts of KX_wArrayRepeat.
KX_API uint32_t KX_CALL KX_wSetFeedRepeat(uint32_t count, double distance) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetFeedRepeat(Active().Writer(), count, distance); });
}

KX_API uint32_t KX_CALL KX_wSetElementFlag(void) {
  return Guarded<uint32_t>(1, [] { return kx::composer::SetElementFlag(Active().Writer()); });
}

// The index is one byte in this group of setters, so a host's 256 arrives as 0 and cannot be told
// from a real 0.
KX_API uint32_t KX_CALL KX_wSetElementMaxIndex(uint8_t index) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetElementMaxIndex(Active().Writer(), index); });
}

KX_API uint32_t KX_CALL KX_wSetElementNameMaxIndex(uint8_t index) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetElementNameMaxIndex(Active().Writer(), index); });
}

// This setter, KX_wSetElementNameIndex and KX_wSetCurElementIndex have the same signature but call
// different composer functions, so a mix-up between them compiles without a word.
KX_API uint32_t KX_CALL KX_wSetElementIndex(uint8_t index) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetElementIndex(Active().Writer(), index); });
}

KX_API uint32_t KX_CALL KX_wSetElementNameIndex(uint8_t index) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetElementNameIndex(Active().Writer(), index); });
}

KX_API uint32_t KX_CALL KX_wSetCurElementIndex(uint8_t index) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetCurElementIndex(Active().Writer(), index); });
}

// The text travels as a pointer and a length. The wrapper neither measures the text nor tests for
// null, so the two must already agree when the host calls.
KX_API uint32_t KX_CALL KX_wSetElementName(const char* text, uint32_t length) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetElementName(Active().Writer(), text, length); });
}

// The length is 16 bits here against 32 in KX_wSetElementName: 65540 would arrive as 4 and name
// only a short piece of the text.
KX_API uint32_t KX_CALL KX_wSetElementCountName(uint8_t index, const char* text, uint16_t length) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetElementCountName(Active().Writer(), index, text, length); });
}

KX_API uint32_t KX_CALL KX_wSetElementCountStart(uint8_t index) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetElementCountStart(Active().Writer(), index); });
}

// Has its own composer function rather than sharing one with KX_wSetElementCountStart. The count
// is signed, and a negative one passes through unchanged.
KX_API uint32_t KX_CALL KX_wSetElementCountStartEx(uint8_t index, int32_t count) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetElementCountStartEx(Active().Writer(), index, count); });
}

// Takes no index, so the caller cannot say through this call which started count it means.
KX_API uint32_t KX_CALL KX_wSetElementCountEnd(void) {
  return Guarded<uint32_t>(1, [] { return kx::composer::SetElementCountEnd(Active().Writer()); });
}

// The index is 16 bits wide here but 8 in KX_wSetElementCountStart: 300 arrives whole in this call
// and as 44 in that one.
KX_API uint32_t KX_CALL KX_wSetElementTargetNum(uint16_t index, int32_t target) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetElementTargetNum(Active().Writer(), index, target); });
}

// Has the same parameters in the same order as KX_wArrayRepeat but reaches a different composer
// function, so a change to one wrapper has to be weighed for the other.
KX_API uint32_t KX_CALL KX_wSetElementArray(uint16_t count1, uint16_t count2, double spacing1, double spacing2) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetElementArray(Active().Writer(), count1, count2, spacing1, spacing2); });
}

KX_API uint32_t KX_CALL KX_wSetElementArrayAdd(double x, double y) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetElementArrayAdd(Active().Writer(), x, y); });
}

KX_API uint32_t KX_CALL KX_wSetElementArrayMinPoint(double x, double y) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetElementArrayMinPoint(Active().Writer(), x, y); });
}

KX_API uint32_t KX_CALL KX_wSetElementArrayMaxPoint(double x, double y) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetElementArrayMaxPoint(Active().Writer(), x, y); });
}

// As in KX_wArrayMirror, the values keep their full width and their order m1 to m4.
KX_API uint32_t KX_CALL KX_wSetElementArrayMirror(int32_t m1, int32_t m2, int32_t m3, int32_t m4) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetElementArrayMirror(Active().Writer(), m1, m2, m3, m4); });
}

KX_API uint32_t KX_CALL KX_wSetEnableBlockCutting(int32_t on) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetEnableBlockCutting(Active().Writer(), on); });
}

KX_API uint32_t KX_CALL KX_wSetFeedAutoCal(int32_t on) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetFeedAutoCal(Active().Writer(), on); });
}

// The length is explicit and no terminator is looked for here, so zero bytes may stand inside the
// data. Its 16 bits limit one call to 65535 bytes.
KX_API uint32_t KX_CALL KX_wSetFlagInfo(const uint8_t* data, uint16_t length) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetFlagInfo(Active().Writer(), data, length); });
}

}  // extern "C"
