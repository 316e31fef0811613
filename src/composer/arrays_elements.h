// Arrays, elements and counters in jobs, and the flag information.
#pragma once

#include <cstdint>

#include "composer/job_writer.h"

namespace kx::composer {

// Array counts travel in 14 bits; larger counts are refused rather than cut.
inline constexpr unsigned kMaxArrayCount = 16383;
inline constexpr unsigned kMaxElementIndex = 9;

std::uint32_t ArrayStrt(JobWriter& w, std::uint8_t value);
std::uint32_t ArrayRepeat(JobWriter& w, std::uint16_t count1, std::uint16_t count2, double spacing1,
                          double spacing2);
std::uint32_t ArrayAdd(JobWriter& w, double x, double y);
std::uint32_t ArrayMirror(JobWriter& w, std::int32_t m1, std::int32_t m2, std::int32_t m3, std::int32_t m4);
std::uint32_t ArrayMinPoint(JobWriter& w, double x, double y);
std::uint32_t ArrayMaxPoint(JobWriter& w, double x, double y);
std::uint32_t ArrayEnd(JobWriter& w);
std::uint32_t SetFeedRepeat(JobWriter& w, std::uint32_t count, double distance);

std::uint32_t SetElementFlag(JobWriter& w);
std::uint32_t SetElementMaxIndex(JobWriter& w, std::uint8_t index);
std::uint32_t SetElementNameMaxIndex(JobWriter& w, std::uint8_t index);
std::uint32_t SetElementIndex(JobWriter& w, std::uint8_t index);
std::uint32_t SetElementNameIndex(JobWriter& w, std::uint8_t index);
std::uint32_t SetCurElementIndex(JobWriter& w, std::uint8_t index);
std::uint32_t SetElementName(JobWriter& w, const char* text, std::uint32_t length);
std::uint32_t SetElementCountName(JobWriter& w, std::uint8_t index, const char* text, std::uint16_t length);
std::uint32_t SetElementCountStart(JobWriter& w, std::uint8_t index);
std::uint32_t SetElementCountStartEx(JobWriter& w, std::uint8_t index, std::int32_t count);
std::uint32_t SetElementCountEnd(JobWriter& w);
std::uint32_t SetElementTargetNum(JobWriter& w, std::uint16_t index, std::int32_t target);
std::uint32_t SetElementArray(JobWriter& w, std::uint16_t count1, std::uint16_t count2, double spacing1,
                              double spacing2);
std::uint32_t SetElementArrayAdd(JobWriter& w, double x, double y);
std::uint32_t SetElementArrayMinPoint(JobWriter& w, double x, double y);
std::uint32_t SetElementArrayMaxPoint(JobWriter& w, double x, double y);
std::uint32_t SetElementArrayMirror(JobWriter& w, std::int32_t m1, std::int32_t m2, std::int32_t m3,
                                    std::int32_t m4);
std::uint32_t SetEnableBlockCutting(JobWriter& w, std::int32_t on);
std::uint32_t SetFeedAutoCal(JobWriter& w, std::int32_t on);
// Refused (1, nothing written) without data, with length 0, or when the command would
// not fit the sink whole (more than 7996 bytes to a file, 796 down the link).
std::uint32_t SetFlagInfo(JobWriter& w, const std::uint8_t* data, std::uint16_t length);

}  // namespace kx::composer
