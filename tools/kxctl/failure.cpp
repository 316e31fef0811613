#include "failure.h"

#include <cstdio>

namespace kxctl {

namespace {

// The send path's statuses, shared by most functions that talk to the controller.
constexpr std::pair<std::uint32_t, const char*> kCommonMeanings[] = {
    {1, "no link, no or a bad acknowledgement, or no valid reply"},
    {2, "the controller refused the frame"},
    {4, "a short network send"},
    {0xFFFF, "the exchange with the controller failed"},
    {0xFFFFFFFF, "the exchange with the controller failed"},
};

std::string Describe(const std::string& function, std::uint32_t status, const std::string& meaning) {
  char code[16];
  std::snprintf(code, sizeof code, "%u", status);
  return function + " failed with status " + code + ": " + meaning;
}

}  // namespace

LibraryFailure::LibraryFailure(std::string function, std::uint32_t status, std::string meaning)
    : std::runtime_error(Describe(function, status, meaning)),
      function_(std::move(function)),
      status_(status),
      meaning_(std::move(meaning)) {}

void Check(const char* function, std::uint32_t status, Meanings meanings) {
  if (status == 0) return;
  for (const auto& [value, text] : meanings)
    if (value == status) throw LibraryFailure(function, status, text);
  for (const auto& [value, text] : kCommonMeanings)
    if (value == status) throw LibraryFailure(function, status, text);
  throw LibraryFailure(function, status, "an undocumented status");
}

}  // namespace kxctl
