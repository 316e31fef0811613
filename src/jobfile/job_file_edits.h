// Operations on a job file itself, without the loaded items: reading back its flag
// information and setting its material layer.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace kx::jobfile {

// Statuses of GetFlagInfo.
inline constexpr std::uint16_t kFlagInfoFound = 0;
inline constexpr std::uint16_t kFlagInfoCannotOpen = 1;
inline constexpr std::uint16_t kFlagInfoNotJobFile = 2;
inline constexpr std::uint16_t kFlagInfoNone = 4;

// The flag bytes the host receives at most: 100 words of four bytes.
inline constexpr std::size_t kFlagInfoMaxBytes = 400;
// How much of the file's start is searched.
inline constexpr std::size_t kFlagInfoWindow = 1024;

// Writes 4·w bytes (never more than kFlagInfoMaxBytes) and sets `count` only on success.
std::uint16_t GetFlagInfo(const char* path, std::uint8_t* buffer, std::uint16_t* count);

// Statuses of ModifyMatLayer.
inline constexpr std::uint16_t kMatLayerDone = 0;
inline constexpr std::uint16_t kMatLayerCannotOpen = 1;
inline constexpr std::uint16_t kMatLayerNotJobFile = 2;
inline constexpr std::uint16_t kMatLayerCannotRead = 3;
inline constexpr std::uint16_t kMatLayerCannotWrite = 4;

// The part of the file searched for the material layer and a reference-point command.
inline constexpr std::size_t kMatLayerHead = 1024;

// Sets the material layer command (layer clamped to 1..50) in the file's head, or inserts
// one; the new contents go in as platform::ReplacementFile puts them (whole by rename, or
// rewritten in place where a rename would change what the file is), and only into a file
// the caller may write.
std::uint16_t ModifyMatLayer(const char* path, std::uint16_t layer);

// How the new contents replace the file (whole, or not at all); a seam for tests.
using FileReplacer = std::function<bool(const std::string& path, std::span<const std::uint8_t> bytes)>;
std::uint16_t ModifyMatLayer(const char* path, std::uint16_t layer, const FileReplacer& replace);

}  // namespace kx::jobfile
