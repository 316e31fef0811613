#include "models.h"

namespace kxctl {

namespace {

struct Model {
  const char* name;
  std::uint32_t code;
};

// The model codes of the boards' documentation.
constexpr Model kModels[] = {
    {"M1", 0x3A170002}, {"M2", 0x3B250002}, {"M3", 0x3B250003}, {"M4", 0x3B250004}, {"M5", 0x3B280002},
    {"M6", 0x3C510002}, {"M7", 0x3C510003}, {"M8", 0x5D600001}, {"M9", 0x5D600002},
};

}  // namespace

std::optional<std::uint32_t> ModelCodeByName(const std::string& name) {
  for (const auto& m : kModels)
    if (name == m.name) return m.code;
  return std::nullopt;
}

std::optional<std::string> ModelNameByCode(std::uint32_t code) {
  for (const auto& m : kModels)
    if (code == m.code) return std::string(m.name);
  return std::nullopt;
}

}  // namespace kxctl
