// How kxctl ends, for every command alike:
//   0  everything asked was done;
//   1  the controller, the link or a file refused or failed, or not all of it was done
//      (a LibraryFailure or a ToolFailure, named on one line of stderr);
//   2  the command line cannot be used: an unknown command or option, or a value that
//      cannot be right whatever the controller holds (a UsageError), found before
//      anything is sent.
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
  // The same, the message led by what failed (a file's path).
  LibraryFailure(const std::string& subject, std::string function, std::uint32_t status, std::string meaning);
  const std::string& Function() const { return function_; }
  std::uint32_t Status() const { return status_; }
  const std::string& Meaning() const { return meaning_; }

 private:
  std::string function_;
  std::uint32_t status_;
  std::string meaning_;
};

// Arguments that parse but cannot be right (an axis that does not exist, an index out of
// range, a malformed address).
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Other failures (a file it cannot read or write, a document that is not there, values the
// controller did not all take).
class ToolFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using Meanings = std::initializer_list<std::pair<std::uint32_t, const char*>>;

// Throws LibraryFailure unless status is 0, with the library's text of the status
// (KX_StatusText). `hints` adds kxctl's advice to given statuses ("try --model auto").
void Check(const char* function, std::uint32_t status, Meanings hints = {});
// As Check, for a function given the file at `path`: the message names the path first.
void CheckFile(const char* function, std::uint32_t status, const std::string& path);

}  // namespace kxctl
