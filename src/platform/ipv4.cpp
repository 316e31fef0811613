#include <cstdio>

#include "platform/socket.h"

namespace kx::platform {

std::optional<std::uint32_t> ParseDottedIpv4(const char* text) {
  if (text == nullptr) return std::nullopt;
  std::uint32_t address = 0;
  const char* p = text;
  for (int octet = 0; octet < 4; ++octet) {
    if (octet > 0) {
      if (*p != '.') return std::nullopt;
      ++p;
    }
    if (*p < '0' || *p > '9') return std::nullopt;
    // A leading zero would be read as octal by some parsers: refuse it.
    if (*p == '0' && p[1] >= '0' && p[1] <= '9') return std::nullopt;
    unsigned value = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
      value = value * 10 + static_cast<unsigned>(*p - '0');
      // Tested at each digit, so value never exceeds 2559 and cannot overflow.
      if (++digits > 3 || value > 255) return std::nullopt;
      ++p;
    }
    address = (address << 8) | value;
  }
  if (*p != '\0') return std::nullopt;
  return address;
}

std::string FormatIpv4(std::uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                (address >> 8) & 0xFF, address & 0xFF);
  return text;
}

}  // namespace kx::platform
