// Rewriting a job file from the base command forms into the extended ones.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "jobfile/scrambled_output.h"

namespace kx::jobfile {

// Statuses of ConvertJobFile.
inline constexpr std::uint16_t kConverted = 0;
inline constexpr std::uint16_t kSourceCannotOpen = 1;
inline constexpr std::uint16_t kSourceNotJobFile = 2;
inline constexpr std::uint16_t kSourceCannotRead = 3;
inline constexpr std::uint16_t kTargetNotWritten = 4;
inline constexpr std::uint16_t kMalformedFlagInfo = 5;

// Puts into `out` what replaces `command` (clear bytes); a command that has no extended
// form, or too few bytes for its conversion, is put unchanged.
void ConvertJobCommand(std::span<const std::uint8_t> command, ClearByteSink& out);

// Converts every command of the clear bytes into `out`; flag information is copied as it
// stands. False when a flag-information command is malformed (conversion stopped there).
bool ConvertJobCommands(std::span<const std::uint8_t> clear, ClearByteSink& out);

// The whole conversion from file to file. `onValidSource` runs once the source is known to
// be a job file. On statuses 4 and 5 no target is left behind (a file already there keeps
// its contents).
// `createTarget` makes the file that receives the conversion (the replacement file at the
// target's path, unless a test puts something else there).
std::uint16_t ConvertJobFile(const std::string& source, const std::string& target,
                             const std::function<void()>& onValidSource,
                             const JobTargetFactory& createTarget = CreateReplacementJobFile);

}  // namespace kx::jobfile
