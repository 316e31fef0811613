// The controller's address as --host gives it: the library speaks to a dotted IPv4
// address, so anything else is a usage error that names the value.
#pragma once

#include <string>

namespace kxctl {

// Throws UsageError unless `host` is four decimal numbers 0..255 joined by dots.
void CheckHostAddress(const std::string& host);

}  // namespace kxctl
