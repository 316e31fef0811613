// The fuzz targets' own oracles: a broken promise of an exported function (a status
// outside its documented set, an out-value written on failure, a result that
// contradicts its input) stops the run like a sanitizer report does.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace kx::fuzz {

[[noreturn]] inline void Fail(const char* what, const char* detail, unsigned long value) {
  std::fprintf(stderr, "fuzz check failed: %s: %s (%lu)\n", what, detail, value);
  std::abort();
}

inline void Expect(bool ok, const char* what, const char* detail, unsigned long value = 0) {
  if (!ok) Fail(what, detail, value);
}

// The status is one of those the function documents.
inline void ExpectStatus(const char* what, std::uint32_t status, std::initializer_list<std::uint32_t> allowed) {
  for (auto a : allowed)
    if (status == a) return;
  Fail(what, "status outside its documented set", status);
}

// An out-value filled with a marker before the call, to show whether it was written.
template <typename T>
struct Marked {
  T value;
  Marked() { std::memset(static_cast<void*>(&value), 0xA5, sizeof value); }
  bool Untouched() const {
    const auto* p = reinterpret_cast<const unsigned char*>(&value);
    for (std::size_t i = 0; i < sizeof value; ++i)
      if (p[i] != 0xA5) return false;
    return true;
  }
};

// Out-values are written only on success.
template <typename T>
void ExpectKeptOnFailure(const char* what, std::uint32_t status, const Marked<T>& out) {
  if (status != 0 && !out.Untouched()) Fail(what, "out-value written on failure", status);
}

}  // namespace kx::fuzz
