/*
 * Accepts only a dotted IPv4 address for --host and picks the error message that suits the
 * mistake: a value with a letter in it is treated as a name, anything else as a malformed address.
 */
#include "host_address.h"

#include <cctype>

#include "failure.h"

namespace kxctl {

namespace {

bool IsDottedIpv4(const std::string& text) {
  int parts = 0;
  std::size_t i = 0;
  // The bound includes the end of the text, so a trailing dot gets one more round: "1.2.3." finds
  // no digits there and is refused, as is an empty text.
  while (i <= text.size()) {
    std::size_t digits = 0;
    unsigned value = 0;
    // Stops at the fourth digit, enough to refuse the part without letting `value` overflow.
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && digits < 4) {
      value = value * 10 + static_cast<unsigned>(text[i] - '0');
      ++i;
      ++digits;
    }
    if (digits == 0 || digits > 3 || value > 255) return false;
    ++parts;
    if (i == text.size()) break;
    if (text[i] != '.' || parts == 4) return false;
    ++i;
  }
  return parts == 4;
}

bool LooksLikeName(const std::string& text) {
  for (const char c : text)
    if (std::isalpha(static_cast<unsigned char>(c))) return true;
  return false;
}

}  // namespace

void CheckHostAddress(const std::string& host) {
  if (IsDottedIpv4(host)) return;
  if (LooksLikeName(host))
    throw UsageError("--host takes a dotted IPv4 address such as 192.168.1.100, not the name " + host +
                     " (the library does not look names up)");
  throw UsageError("--host: " + host + " is not an IPv4 address (four numbers 0..255 joined by dots)");
}

}  // namespace kxctl
