/*
 * Turns a library status into an exception whose message names the function, the number and its
 * meaning. Check and CheckFile return quietly on 0; otherwise they fetch the library's text and
 * throw a LibraryFailure, which also keeps the parts for callers that need them singly.
 */
#include "failure.h"

#include <cstdio>

#include "kxlib.h"

namespace kxctl {

namespace {

std::string Describe(const std::string& function, std::uint32_t status, const std::string& meaning) {
  char code[16];
  std::snprintf(code, sizeof code, "%u", status);
  return function + " failed with status " + code + ": " + meaning;
}

}  // namespace

// The base class is initialised before the members, so Describe reads the strings before they are
// moved from.
LibraryFailure::LibraryFailure(std::string function, std::uint32_t status, std::string meaning)
    : std::runtime_error(Describe(function, status, meaning)),
      function_(std::move(function)),
      status_(status),
      meaning_(std::move(meaning)) {}

// The subject appears only in the message; Function() and Meaning() leave it out.
LibraryFailure::LibraryFailure(const std::string& subject, std::string function, std::uint32_t status,
                               std::string meaning)
    : std::runtime_error(subject + ": " + Describe(function, status, meaning)),
      function_(std::move(function)),
      status_(status),
      meaning_(std::move(meaning)) {}

void CheckFile(const char* function, std::uint32_t status, const std::string& path) {
  if (status == 0) return;
  throw LibraryFailure(path, function, status, KX_StatusText(function, status));
}

void Check(const char* function, std::uint32_t status, Meanings hints) {
  if (status == 0) return;
  // The library's own text of the status; a hint of kxctl's adds what to try next.
  std::string meaning = KX_StatusText(function, status);
  // For KX_Open with status 2, the meaning gains " (try --model auto)"; statuses without a hint
  // keep the plain text.
  for (const auto& [value, hint] : hints)
    if (value == status) meaning += std::string(" (") + hint + ")";
  throw LibraryFailure(function, status, meaning);
}

}  // namespace kxctl
