#include "platform/file_write.h"

namespace kx::platform {

// Kept out of files_*.cpp so that a test program can put its own definition here (see
// the header).
bool WriteToFile(std::intptr_t handle, std::span<const std::uint8_t> bytes) { return WriteToFileNow(handle, bytes); }

}  // namespace kx::platform
