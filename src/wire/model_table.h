// The controller models: the only place where they differ.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace kx::wire {

struct ModelInfo {
  const char* name;          // "M1" .. "M9"
  std::uint32_t modelCode;
  std::uint16_t boardId;
  bool streamLink;           // set by KX_SetCardType
  bool reportedByGetCardType;
};

inline constexpr ModelInfo kModels[] = {
    {"M1", 0x3A170002, 0x2E40, false, true}, {"M2", 0x3B250002, 0x2F51, false, true},
    {"M3", 0x3B250003, 0x2F31, false, true}, {"M4", 0x3B250004, 0x2F43, false, true},
    {"M5", 0x3B280002, 0x3C21, false, true}, {"M6", 0x3C510002, 0x3221, false, true},
    {"M7", 0x3C510003, 0x3233, false, false}, {"M8", 0x5D600001, 0x4A21, true, true},
    {"M9", 0x5D600002, 0x4A41, true, true},
};

inline constexpr std::uint32_t kDefaultModelCode = 0x3B250003;  // M3
inline constexpr std::uint16_t kDefaultBoardId = 0x2F31;
inline constexpr std::uint32_t kModelM4 = 0x3B250004;

const ModelInfo* FindModelByCode(std::uint32_t code);
const ModelInfo* FindModelByBoardId(std::uint16_t boardId);
const ModelInfo* FindModelByName(const char* name);

// M8 and M9, told apart by board id.
constexpr bool IsStreamModel(std::uint16_t boardId) { return boardId == 0x4A21 || boardId == 0x4A41; }
constexpr bool HasExtendedCatalogue(std::uint16_t boardId) { return IsStreamModel(boardId); }

}  // namespace kx::wire
