// The one call through which every file write of the library goes (OutputFile,
// ReplacementFile, ReplaceFileContents).
//
// It is alone in its own source file on purpose: that file is the seam where a test
// program links its own definition instead (tests/support/file_faults/, which fails the
// writes after a budget of bytes, as a full disk would), so the fault sweeps reach every
// writer through the C interface while the shipped library holds no fault budget.
#pragma once

#include <cstdint>
#include <span>

namespace kx::platform {

// Writes every byte to the open file `handle` (a descriptor, or a Win32 HANDLE) or
// returns false.
bool WriteToFile(std::intptr_t handle, std::span<const std::uint8_t> bytes);

// What WriteToFile does in the library: the write to the operating system.
bool WriteToFileNow(std::intptr_t handle, std::span<const std::uint8_t> bytes);

}  // namespace kx::platform
