// Which controller is at the other end: model detection and the mainboard version text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "link/link.h"

namespace kx::control {

// Status of a detection that could not reach a controller.
inline constexpr std::uint32_t kNoController = 0xFFFFFFFF;
// The version text handed to the host, terminating zero included, is at most this long.
inline constexpr std::size_t kMainboardVersionSize = 96;

class Identity {
 public:
  explicit Identity(link::Link& link) : link_(link) {}

  // Opens the link to `address` (mode and port as for KX_Open) without the board id
  // check, reads the board id and closes the link again. 0 with the model code (0 for a
  // board the library does not report); 1 missing address; kNoController when the link
  // cannot be opened or the board id cannot be read.
  std::uint32_t GetCardType(std::uint16_t mode, std::uint16_t port, const char* address, std::uint32_t& code);

  // Copies the version text, terminating zero included, into `text` (at most
  // kMainboardVersionSize bytes). 1 for a missing buffer or a failed read.
  std::uint32_t GetMainboardVersion(char* text);

 private:
  link::Link& link_;
};

}  // namespace kx::control
