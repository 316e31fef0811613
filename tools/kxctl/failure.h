// How kxctl ends: a library call that failed (exit 1) or arguments it cannot use (exit 2).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

namespace kxctl {

// A KX_ function gave a status other than success.
class LibraryFailure : public std::runtime_error {
 public:
  LibraryFailure(std::string function, std::uint32_t status, std::string meaning);
  const std::string& Function() const { return function_; }
  std::uint32_t Status() const { return status_; }
  const std::string& Meaning() const { return meaning_; }

 private:
  std::string function_;
  std::uint32_t status_;
  std::string meaning_;
};

// Arguments that parse but make no sense (an axis that does not exist, a missing file).
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Other failures of the tool's own work (a file it cannot write, a comparison that fails).
class ToolFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using Meanings = std::initializer_list<std::pair<std::uint32_t, const char*>>;

// Throws LibraryFailure unless status is 0. `meanings` names the function's own statuses;
// the send path's common ones are known without it.
void Check(const char* function, std::uint32_t status, Meanings meanings = {});

}  // namespace kxctl
