// The controller models: the only place where they differ.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "kxlib.h"

namespace kx::wire {

struct ModelInfo {
  const char* name;          // "M1" .. "M9"
  std::uint32_t modelCode;
  std::uint16_t boardId;
  bool streamLink;           // set by KX_SetCardType
  bool reportedByGetCardType;
};

// The codes are the public header's, so that hosts and the library name models alike.
inline constexpr ModelInfo kModels[] = {
    {"M1", KX_MODEL_M1, 0x2E40, false, true}, {"M2", KX_MODEL_M2, 0x2F51, false, true},
    {"M3", KX_MODEL_M3, 0x2F31, false, true}, {"M4", KX_MODEL_M4, 0x2F43, false, true},
    {"M5", KX_MODEL_M5, 0x3C21, false, true}, {"M6", KX_MODEL_M6, 0x3221, false, true},
    {"M7", KX_MODEL_M7, 0x3233, false, false}, {"M8", KX_MODEL_M8, 0x4A21, true, true},
    {"M9", KX_MODEL_M9, 0x4A41, true, true},
};

inline constexpr std::uint32_t kDefaultModelCode = KX_MODEL_M3;
inline constexpr std::uint16_t kDefaultBoardId = 0x2F31;
inline constexpr std::uint32_t kModelM4 = KX_MODEL_M4;

const ModelInfo* FindModelByCode(std::uint32_t code);
const ModelInfo* FindModelByBoardId(std::uint16_t boardId);
const ModelInfo* FindModelByName(const char* name);

// M8 and M9, told apart by board id.
constexpr bool IsStreamModel(std::uint16_t boardId) { return boardId == 0x4A21 || boardId == 0x4A41; }
constexpr bool HasExtendedCatalogue(std::uint16_t boardId) { return IsStreamModel(boardId); }

}  // namespace kx::wire
