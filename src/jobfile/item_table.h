// The commands of a job file that the reader reports, and how each becomes an item. The
// commands' bytes and argument layouts are those of the job command set; a row adds only
// what the reader makes of them.
#pragma once

#include <cstdint>
#include <span>

#include "wire/job_commands.h"

namespace kx::jobfile {

// How a row's values are made from the command's arguments a0, a1, ... (in table order).
// An argument reads back through its unit in the command table (micrometres as
// millimetres, power codes as percentages, ...).
enum class ItemDecode : std::uint8_t {
  kMoveAbsolute,  // position := a0, a1
  kMoveRelative,  // position += a0, a1
  kMoveX,         // X += a0
  kMoveY,         // Y += a0
  kAxisMove,      // 80 / A0: axis number (from the axis code), target, second target, mode
  kLaserPower,    // constant (the laser), a0
  kLayerPower,    // a0 (layer), constant (the laser), a1
  kArguments,     // a0, a1, ... one value per argument, valueCount of them
  kConstant,      // the constant alone (rows told apart by their third byte)
  kBits,          // bits 0 to valueCount-1 of a0
  kOffset,        // a pen or laser offset: both coordinates (12 bytes), or one coordinate
                  // (a0: 0 X, 1 Y) of the composer's pair of commands, a1
  kNothing,       // no values
};

// The units of the moves' and lines' arguments, absolute and relative forms.
inline constexpr wire::JobUnit kAbsoluteMoveUnit = wire::JobUnit::kMicronNearest;
inline constexpr wire::JobUnit kRelativeMoveUnit = wire::JobUnit::kMicronDelta;

inline constexpr std::int16_t kAnyByte = -1;

struct ItemRow {
  wire::JobCommandId id;  // the command, its bytes and its arguments
  std::int16_t third;     // the third byte the row is for, or kAnyByte
  std::uint16_t kind;     // KX_ITEM_...
  std::uint8_t valueCount;
  ItemDecode decode;
  double constant;  // laser number, mapped value, or the axis move's mode value
  // Only a command of exactly the command's length: C0 and C1 have a longer extended form.
  bool exactLength;
};

std::span<const ItemRow> ItemRows();

// The shortest command that can give an item, by command byte (0x80 to 0xFF) and second
// byte (0 to 0x7F; 0 for a command of one byte), or kNoItemCommand: a load reserves room
// only for the commands that pass it, so its memory follows the items the file can give.
inline constexpr std::uint8_t kNoItemCommand = 0xFF;
struct ShortestItemCommands {
  std::uint8_t length[128][128];
};
const ShortestItemCommands& ShortestItemCommandTable();

// The row that `command` matches by its command byte, sub-command and third byte, or null.
// Its length is not judged here.
const ItemRow* FindItemRow(std::span<const std::uint8_t> command);

}  // namespace kx::jobfile
