/*
 * Turns flag information into command bytes and parses single commands back through the table
 * kJobCommands. A parser first calls FindJobCommand, which narrows the search to one command
 * byte's rows through an index built at compile time, then tests sub-command and length. The row
 * it returns drives DecodeJobArgs, which walks the arguments by their kinds. For flag information
 * that yields just the byte count, so the words are fetched one at a time with FlagInfoWord.
 */
#include "wire/job_commands.h"

namespace kx::wire {

std::size_t EncodeFlagInfo(std::span<const std::uint8_t> data, std::span<std::uint8_t> out) {
  const std::size_t words = FlagInfoWords(data.size());
  const std::size_t length = FlagInfoCommandLength(data.size());
  // Checked before the first write, so a short buffer stays untouched and 0 means failure. Five
  // data bytes need 2 words, a count of 10 and 14 bytes in all.
  if (out.size() < length) return 0;
  const JobCommandLayout& row = LayoutOf(JobCommandId::kFlagInfo);
  out[0] = row.command;
  out[1] = row.sub;
  const auto count = Pack14(static_cast<std::uint32_t>(5 * words));
  out[2] = count[0];
  out[3] = count[1];
  std::size_t at = 4;
  for (std::size_t w = 0; w < words; ++w) {
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const std::size_t k = w * 4 + i;
      // The first byte ends in bits 31..24: bytes 01 to 05 give 01020304 and 05000000.
      word = (word << 8) | (k < data.size() ? data[k] : 0u);  // zero padding
    }
    at += PackJobArg(JobArg::kPacked35, word, &out[at]);
  }
  return at;
}

namespace {

bool SubMatches(const JobCommandLayout& row, std::uint8_t sub) {
  // Bits outside the mask are ignored: C0 13 matches the row with sub 10 and mask F0.
  return (sub & row.subMask) == (row.sub & row.subMask);
}

bool LengthMatches(const JobCommandLayout& row, std::span<const std::uint8_t> command) {
  if (row.length != 0) return command.size() == row.length;
  // Flag information: the count field says how many data bytes follow it.
  if (command.size() < 4) return false;
  return command.size() == 4u + Unpack14(command[2], command[3]);
}

// The table's rows grouped by command byte, each group in table order, so that a frame or
// file of many commands is parsed without a scan of the whole table per command.
struct RowsByCommand {
  std::array<std::uint8_t, kJobCommands.size()> rows{};
  std::array<std::uint8_t, 129> start{};  // group of command byte 0x80 + b: rows[start[b]..start[b+1])
};

// A named function rather than an immediately called lambda, which cppcheck cannot parse.
constexpr RowsByCommand BuildRowsByCommand() {
  static_assert(kJobCommands.size() <= 255, "row numbers are kept in bytes");
  RowsByCommand index;
  std::array<std::uint8_t, 128> counts{};
  for (const auto& row : kJobCommands) ++counts[row.command - 0x80u];
  // Running sums turn counts into group starts; the extra last entry gives group FF an end as
  // well.
  for (std::size_t b = 0; b < 128; ++b) index.start[b + 1] = static_cast<std::uint8_t>(index.start[b] + counts[b]);
  std::array<std::uint8_t, 128> next{};
  for (std::size_t i = 0; i < kJobCommands.size(); ++i) {
    const std::size_t b = kJobCommands[i].command - 0x80u;
    // Ascending i keeps table order within a group.
    index.rows[index.start[b] + next[b]++] = static_cast<std::uint8_t>(i);
  }
  return index;
}
constexpr RowsByCommand kRowsByCommand = BuildRowsByCommand();

}  // namespace

const JobCommandLayout* FindJobCommand(std::span<const std::uint8_t> command) {
  if (command.empty() || !IsJobCommandByte(command[0])) return nullptr;
  const std::size_t b = command[0] - 0x80u;
  for (std::size_t k = kRowsByCommand.start[b]; k < kRowsByCommand.start[b + 1]; ++k) {
    const JobCommandLayout& row = kJobCommands[kRowsByCommand.rows[k]];
    if (row.hasSub && (command.size() < 2 || !SubMatches(row, command[1]))) continue;
    // A length mismatch moves on to the next row, because forms can differ in length alone: 80
    // takes 7 bytes with one coordinate, 12 with two.
    if (LengthMatches(row, command)) return &row;
  }
  return nullptr;
}

std::array<std::int64_t, kMaxJobArgs> DecodeJobArgs(const JobCommandLayout& row,
                                                    std::span<const std::uint8_t> command) {
  std::array<std::int64_t, kMaxJobArgs> values{};
  std::size_t at = row.hasSub ? 2 : 1;
  for (std::size_t i = 0; i < row.argCount; ++i) {
    const JobArg kind = row.args[i].kind;
    const std::size_t width = kind == JobArg::kByte || kind == JobArg::kFlags ? 1
                              : kind == JobArg::kPacked35 || kind == JobArg::kTextWord ? 5
                                                                                        : 2;
    // Arguments that do not fit whole, and those after them, stay 0.
    if (at + width > command.size()) break;
    const std::uint8_t* p = command.data() + at;
    switch (kind) {
      case JobArg::kByte:
      case JobArg::kFlags: values[i] = p[0]; break;
      case JobArg::kPacked14:
      case JobArg::kFlagWords: values[i] = Unpack14(p[0], p[1]); break;
      case JobArg::kSigned14: values[i] = UnpackSigned14(p[0], p[1]); break;
      case JobArg::kPacked35:
      // The cast restores the sign: five bytes of 7F give -1.
      case JobArg::kTextWord: values[i] = static_cast<std::int32_t>(UnpackValue(p)); break;
      case JobArg::kRawPair: values[i] = (static_cast<unsigned>(p[0]) << 8) | p[1]; break;
    }
    at += width;
  }
  return values;
}

std::uint32_t FlagInfoWord(std::span<const std::uint8_t> command, std::size_t index) {
  const std::size_t at = 4 + 5 * index;
  // An index past the end gives 0, just as a stored zero word does.
  if (at + 5 > command.size()) return 0;
  return UnpackValue(command.data() + at);
}

}  // namespace kx::wire
