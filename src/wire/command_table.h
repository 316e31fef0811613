// The immediate, register and document commands: one row per command, with its head
// bytes, whole length, argument layout and the reply it expects. The library builds its
// commands and checks its replies from these rows, the simulator recognises the commands
// and builds the replies from the same rows, so neither can drift from the other.
//
// Job commands have a table of their own (wire/job_commands.h).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "wire/command_layout.h"
#include "wire/packing.h"

namespace kx::wire {

namespace command_detail {
constexpr ReplyLayout Reply(std::initializer_list<std::uint8_t> head, std::uint16_t length) {
  ReplyLayout r;
  std::copy(head.begin(), head.end(), r.head.begin());
  r.headLength = static_cast<std::uint8_t>(head.size());
  r.length = length;
  return r;
}

constexpr CommandLayout Row(CommandId id, const char* name, std::initializer_list<std::uint8_t> head,
                            std::initializer_list<CommandArg> args, ReplyLayout reply = {},
                            ReplyLayout serialReply = {}) {
  CommandLayout row{id, name, {}, static_cast<std::uint8_t>(head.size()), 0,
                    static_cast<std::uint8_t>(args.size()), {}, reply, serialReply.headLength ? serialReply : reply};
  std::copy(head.begin(), head.end(), row.head.begin());
  std::copy(args.begin(), args.end(), row.args.begin());
  std::size_t length = head.size();
  for (const auto a : args) length += ArgSize(a);
  row.length = static_cast<std::uint8_t>(length);
  return row;
}
}  // namespace command_detail

// The command bytes named once; the rows below and the code that reads sub-commands
// (the simulator's dispatch) use them.
inline constexpr std::uint8_t kProcessFamily = 0xD8;
inline constexpr std::uint8_t kRegisterFamily = 0xDA;
inline constexpr std::uint8_t kSpeedFamily = 0xC9;
inline constexpr std::uint8_t kPowerFamily = 0xC6;
inline constexpr std::uint8_t kAxisMoveFamily = 0xD9;
inline constexpr std::uint8_t kDocumentFamily = 0xE8;  // also the panel text
inline constexpr std::uint8_t kPageFamily = 0xE5;
inline constexpr std::uint8_t kJobSettingFamily = 0xCA;

inline constexpr std::uint8_t kAxisPairCode = 0x10;  // D9 10: X and Y together, two positions

// Replies of a fixed length (page data is the longest: header, 2112 bytes, sum).
inline constexpr std::uint16_t kRegisterReplyLength = 9;       // DA 01, address, value
inline constexpr std::uint16_t kRegisterWideReplyLength = 14;  // DA 10, address, ten bytes
inline constexpr std::uint16_t kRunInfoReplyLength = 22;       // DA 05, three positions, status
inline constexpr std::uint16_t kBoardReadReplyLength = 9;      // the request, value
inline constexpr std::uint16_t kExReadReplyLength = 14;        // the request, value, value again
inline constexpr std::uint16_t kExJobOutputReplyLength = 7;    // CA 51, value
inline constexpr std::uint16_t kSelectAnswerLength = 3;        // E8 sub, accepted
inline constexpr std::uint16_t kPageCountReplyLength = 8;      // E5 00, idx byte, pages
inline constexpr std::uint16_t kPageCountReplyLengthEx = 9;    // E5 00, idx, pages
inline constexpr std::uint16_t kPageReplyLength = 2122;        // E5 01, idx byte, page, data, sum
inline constexpr std::uint16_t kPageReplyLengthEx = 2123;      // E5 01, idx, page, data, sum
inline constexpr std::uint16_t kElementReplyLength = 14;       // DA sub, id, two values
inline constexpr std::uint16_t kElementReplyLengthEx = 15;     // DA sub, el, idx, two values
inline constexpr std::uint16_t kShortCatalogueReply = 4;       // DA sub, id
inline constexpr std::uint16_t kShortCatalogueReplyEx = 5;     // DA sub, byte, idx

// The table, indexed by CommandId.
inline constexpr auto kCommands = [] {
  using namespace command_detail;
  using I = CommandId;
  using A = CommandArg;
  constexpr std::uint8_t DA = kRegisterFamily;
  constexpr std::uint8_t E8 = kDocumentFamily;
  constexpr std::uint8_t E5 = kPageFamily;
  const ReplyLayout value = Reply({DA, 0x01}, kRegisterReplyLength);
  return std::array<CommandLayout, static_cast<std::size_t>(I::kCount)>{{
      // The code is a process code or a panel key code (wire/control_commands.h).
      Row(I::kProcess, "process control", {kProcessFamily}, {A::kByte}),
      Row(I::kRelateFile, "relate file", {kProcessFamily, 0x70}, {}),

      Row(I::kRing, "beeper", {DA, 0x34}, {A::kPacked14}),
      Row(I::kEngraveSpeed, "engraving speed", {kSpeedFamily, 0x02}, {A::kPacked35}),
      Row(I::kMinPower1, "minimum power 1", {kPowerFamily, 0x01}, {A::kPacked14}),
      Row(I::kMinPower2, "minimum power 2", {kPowerFamily, 0x21}, {A::kPacked14}),
      Row(I::kMaxPower1, "maximum power 1", {kPowerFamily, 0x02}, {A::kPacked14}),
      Row(I::kMaxPower2, "maximum power 2", {kPowerFamily, 0x22}, {A::kPacked14}),

      // Axis code, move mode, position in micrometres.
      Row(I::kAxisMove, "axis move", {kAxisMoveFamily}, {A::kByte, A::kByte, A::kPacked35}),
      Row(I::kAxisMovePair, "axis move X and Y", {kAxisMoveFamily, kAxisPairCode},
          {A::kByte, A::kPacked35, A::kPacked35}),

      Row(I::kHmiText, "panel text", {E8, 0x07}, {A::kText120}),

      Row(I::kRunInfo, "run information", {DA, 0x05, 0x00, 0x00}, {}, Reply({DA, 0x05}, kRunInfoReplyLength)),
      // The last byte chooses the word: 0 inputs, 1 outputs. The reply repeats the request.
      Row(I::kBoardRead, "board I/O read", {DA, 0x03, 0x00}, {A::kByte},
          Reply({DA, 0x03, 0x00}, kBoardReadReplyLength)),
      // Line, on.
      Row(I::kBoardOutput, "board output", {DA, 0x04}, {A::kByte, A::kByte}),
      Row(I::kExRead, "extension I/O read", {DA, 0x20, 0x00}, {A::kByte}, Reply({DA, 0x20, 0x00}, kExReadReplyLength)),
      // The controller takes the host's second word first.
      Row(I::kExOutput, "extension output", {DA, 0x60, 0x00, 0x00}, {A::kPacked35, A::kPacked35}),
      // The extension output word as the job command set reads it.
      Row(I::kExJobOutput, "extension job output", {kJobSettingFamily, 0x51, 0x00}, {},
          Reply({kJobSettingFamily, 0x51}, kExJobOutputReplyLength)),

      Row(I::kRegisterRead, "register read", {DA, 0x00}, {A::kPacked14}, value),
      Row(I::kRegisterReadSecond, "register read 2", {DA, 0x02}, {A::kPacked14}, value),
      Row(I::kRegisterReadWide, "wide register read", {DA, 0x06}, {A::kPacked14},
          Reply({DA, 0x10}, kRegisterWideReplyLength)),
      // Over USB and serial lines the controller answers with the header bytes reversed.
      Row(I::kRegisterReadExtended, "extended register read", {DA, 0x08}, {A::kPacked14}, value,
          Reply({0x09, DA}, kRegisterReplyLength)),
      // DA 01 and DA 09 carry the value twice; DA 10 carries ten bytes.
      Row(I::kRegisterWrite, "register write", {DA, 0x01}, {A::kPacked14, A::kTen}),
      Row(I::kRegisterWriteExtended, "extended register write", {DA, 0x09}, {A::kPacked14, A::kTen}),
      Row(I::kRegisterWriteWide, "wide register write", {DA, 0x10}, {A::kPacked14, A::kTen}),

      Row(I::kDocDelete, "document delete", {E8, 0x00}, {A::kPacked14, A::kPacked14}),
      Row(I::kDocDeleteEx, "document delete 2", {E8, 0x05}, {A::kPacked14, A::kPacked14}),
      Row(I::kDocDelete2, "document delete 3", {E8, 0x06}, {A::kPacked14, A::kPacked14}),
      Row(I::kDocName, "document name", {E8, 0x01}, {A::kPacked14}, Reply({E8, 0x01}, kVariableReply)),
      Row(I::kDocSelect, "document select", {E8, 0x03}, {A::kPacked14}),
      Row(I::kDocCalcTime, "document time calculation", {E8, 0x04}, {A::kPacked14}),
      Row(I::kDocSelectEx, "document select with answer", {E8, 0x09}, {A::kPacked14},
          Reply({E8, 0x09}, kSelectAnswerLength)),
      Row(I::kDocLastName, "last document name", {E8, 0x0B, 0x00, 0x00}, {},
          Reply({E8, 0x0B, 0x00, 0x00}, kVariableReply)),
      Row(I::kDocSelectByName, "document select by name", {E8, 0x0C}, {A::kName8},
          Reply({E8, 0x0C}, kSelectAnswerLength)),

      Row(I::kPageCount, "page count", {E5, 0x00}, {A::kByte}, Reply({E5, 0x00}, kPageCountReplyLength)),
      Row(I::kPageCountEx, "page count extended", {E5, 0x00}, {A::kPacked14},
          Reply({E5, 0x00}, kPageCountReplyLengthEx)),
      Row(I::kPageData, "page data", {E5, 0x01}, {A::kByte, A::kPacked35}, Reply({E5, 0x01}, kPageReplyLength)),
      Row(I::kPageDataEx, "page data extended", {E5, 0x01}, {A::kPacked14, A::kPacked35},
          Reply({E5, 0x01}, kPageReplyLengthEx)),
      Row(I::kDataEnd, "data end", {E5, 0x02}, {A::kByte}),
      Row(I::kDataEndEx, "data end extended", {E5, 0x02}, {A::kPacked14}),

      // Classic: (el * 256 + idx) as Packed14; extended: el, idx.
      Row(I::kElementName, "element name", {DA, 0x31}, {A::kPacked14}, Reply({DA, 0x31}, kElementReplyLength)),
      Row(I::kElementNameEx, "element name extended", {DA, 0x31}, {A::kByte, A::kPacked14},
          Reply({DA, 0x31}, kElementReplyLengthEx)),
      Row(I::kElementSize, "element size", {DA, 0x32}, {A::kPacked14}, Reply({DA, 0x32}, kElementReplyLength)),
      Row(I::kElementSizeEx, "element size extended", {DA, 0x32}, {A::kByte, A::kPacked14},
          Reply({DA, 0x32}, kElementReplyLengthEx)),
      Row(I::kElementWorkNum, "element work count", {DA, 0x33}, {A::kPacked14},
          Reply({DA, 0x33}, kElementReplyLength)),
      Row(I::kElementWorkNumEx, "element work count extended", {DA, 0x33}, {A::kByte, A::kPacked14},
          Reply({DA, 0x33}, kElementReplyLengthEx)),
      Row(I::kElementTarget, "element target", {DA, 0x37}, {A::kPacked14}, Reply({DA, 0x37}, kElementReplyLength)),
      Row(I::kElementTargetEx, "element target extended", {DA, 0x37}, {A::kByte, A::kPacked14},
          Reply({DA, 0x37}, kElementReplyLengthEx)),
      // idx; extended: 00, idx.
      Row(I::kMaxElement, "maximum element", {DA, 0x30}, {A::kPacked14}, Reply({DA, 0x30}, kShortCatalogueReply)),
      Row(I::kMaxElementEx, "maximum element extended", {DA, 0x30, 0x00}, {A::kPacked14},
          Reply({DA, 0x30}, kShortCatalogueReplyEx)),
      Row(I::kFlagInfo, "flag information", {DA, 0x36}, {A::kPacked14}, Reply({DA, 0x36}, kVariableReply)),
      Row(I::kFlagInfoEx, "flag information extended", {DA, 0x36, 0x00}, {A::kPacked14},
          Reply({DA, 0x36}, kVariableReply)),
      Row(I::kCurrentFile, "current document", {DA, 0x35, 0x00, 0x00}, {},
          Reply({DA, 0x35}, kShortCatalogueReply)),
      Row(I::kCurrentFileEx, "current document extended", {DA, 0x35, 0x00, 0x00}, {A::kByte},
          Reply({DA, 0x35}, kShortCatalogueReplyEx)),
      // idx, five zero bytes, the limit.
      Row(I::kWorkNumLimit, "work count limit", {DA, 0x72}, {A::kPacked14, A::kPacked35, A::kUnsigned35}),
  }};
}();

constexpr const CommandLayout& LayoutOf(CommandId id) { return kCommands[static_cast<std::size_t>(id)]; }

// The table's rows sit at their own id. A named function rather than a lambda in the
// assertion, which cppcheck cannot parse.
constexpr bool CommandRowsSitAtTheirIds() {
  for (std::size_t i = 0; i < kCommands.size(); ++i)
    if (static_cast<std::size_t>(kCommands[i].id) != i) return false;
  return true;
}
static_assert(CommandRowsSitAtTheirIds());

// ---- Building -----------------------------------------------------------------------

// The head bytes of a row at `out`; returns how many.
constexpr std::size_t PutCommandHead(const CommandLayout& row, std::uint8_t* out) {
  std::copy_n(row.head.begin(), row.headLength, out);
  return row.headLength;
}

template <CommandId Id>
using CommandBytes = std::array<std::uint8_t, LayoutOf(Id).length>;

// A command of the table from its arguments in table order: integers for the packed
// numbers and bytes, byte spans (or arrays) for the ten-byte values, names and text.
// The row is read while compiling, so a command costs its bytes only.
template <CommandId Id, typename... Values>
constexpr CommandBytes<Id> BuildCommand(const Values&... values) {
  constexpr const CommandLayout& row = LayoutOf(Id);
  static_assert(sizeof...(Values) == row.argCount, "one value per argument of the command");
  CommandBytes<Id> out{};
  [[maybe_unused]] std::size_t n = PutCommandHead(row, out.data());
  [[maybe_unused]] std::size_t i = 0;
  ((n += PutCommandValue(row.args[i++], values, out.data() + n)), ...);
  return out;
}

// As BuildCommand, for a row chosen at run time and integer arguments only; `out` holds
// the row's length. Returns the bytes written.
constexpr std::size_t BuildCommandInto(const CommandLayout& row, std::initializer_list<std::int64_t> values,
                                       std::uint8_t* out) {
  std::size_t n = PutCommandHead(row, out);
  std::size_t i = 0;
  for (const auto v : values) {
    if (i >= row.argCount) break;
    n += PutCommandArg(row.args[i++], v, out + n);
  }
  return n;
}

// ---- Recognising ----------------------------------------------------------------------

constexpr bool StartsWithHead(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, kMaxCommandHead>& head,
                              std::size_t headLength) {
  return bytes.size() >= headLength && std::equal(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(headLength),
                                                  bytes.begin());
}

// Whether `command` is this row's command: its length and head. A row whose head is the
// command byte alone leaves the sub-commands other rows of its family name to them.
constexpr bool Recognises(const CommandLayout& row, std::span<const std::uint8_t> command) {
  if (command.size() != row.length || !StartsWithHead(command, row.head, row.headLength)) return false;
  if (row.headLength == 1)
    for (const auto& other : kCommands)
      if (other.headLength > 1 && other.head[0] == row.head[0] && other.head[1] == command[1]) return false;
  return true;
}

template <CommandId Id>
constexpr bool Is(std::span<const std::uint8_t> command) {
  return Recognises(LayoutOf(Id), command);
}

// The row of one whole command in clear bytes, or null when the table has none of that form.
constexpr const CommandLayout* FindCommand(std::span<const std::uint8_t> command) {
  for (const auto& row : kCommands)
    if (Recognises(row, command)) return &row;
  return nullptr;
}

// Whether `reply` has the head and length of the reply `layout` describes.
constexpr bool IsReply(const ReplyLayout& layout, std::span<const std::uint8_t> reply) {
  if (layout.length == 0) return false;
  if (layout.length != kVariableReply && reply.size() != layout.length) return false;
  return StartsWithHead(reply, layout.head, layout.headLength);
}

template <CommandId Id>
constexpr bool IsReplyTo(std::span<const std::uint8_t> reply) {
  return IsReply(LayoutOf(Id).reply, reply);
}

// The reply's head bytes, for the side that builds it.
template <CommandId Id>
constexpr std::span<const std::uint8_t> ReplyHead() {
  constexpr const ReplyLayout& r = LayoutOf(Id).reply;
  return std::span<const std::uint8_t>(r.head.data(), r.headLength);
}

}  // namespace kx::wire
