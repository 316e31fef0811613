#include "update/update_file.h"

#include <vector>

#include "platform/files.h"
#include "wire/file_scramble.h"

namespace kx::update {

std::uint16_t IsValidUpdFile(const std::string& path) {
  auto file = platform::ReadWholeFile(path);
  if (!file) return 1;
  std::vector<std::uint8_t>& bytes = *file;
  // A file shorter than a header has no header to judge; nothing may be read past its end.
  if (bytes.size() < wire::kUpdateHeaderSize) return 2;
  wire::FileUnscramble(bytes);
  const wire::UpdateHeader header =
      wire::DecodeUpdateHeader(std::span<const std::uint8_t, wire::kUpdateHeaderSize>(bytes.data(), wire::kUpdateHeaderSize));
  if (header.headerSize != wire::kUpdateHeaderSize) return 2;
  if (header.boardIdCount < 1 || header.boardIdCount > kMaxValidBoardIdCount) return 2;
  // The first failing test decides the code: a file with both a wrong length and a wrong sum gives
  // 3.
  if (header.fileSize != bytes.size()) return 3;
  const auto body = std::span<const std::uint8_t>(bytes).subspan(wire::kUpdateHeaderSize);
  if (wire::ByteSum(body) != header.bodySum) return 4;
  return 0;
}

std::optional<wire::UpdateHeader> ReadUpdateHeader(const std::string& path) {
  platform::InputFile file;
  if (!file.Open(path)) return std::nullopt;
  const auto size = file.Size();
  if (!size || *size <= wire::kUpdateHeaderSize) return std::nullopt;
  std::vector<std::uint8_t> head(wire::kUpdateHeaderSize);
  const auto got = file.ReadAt(0, head);
  if (!got || *got != head.size()) return std::nullopt;
  // Relies on the header unscrambling to the same bytes alone as it does within the whole file.
  wire::FileUnscramble(head);
  return wire::DecodeUpdateHeader(std::span<const std::uint8_t, wire::kUpdateHeaderSize>(head.data(), head.size()));
}

std::uint16_t CheckUpdateListsBoard(const std::string& path, std::optional<std::uint16_t> boardId) {
  if (!boardId) return kBoardIdUnreadable;
  const auto header = ReadUpdateHeader(path);
  if (!header) return 1;
  if (header->boardIdCount == 0 || header->boardIdCount > wire::kBoardIdSlots) return 2;
  for (std::uint32_t i = 0; i < header->boardIdCount; ++i)
    if (header->boardIds[i] == *boardId) return 0;
  return 2;
}

}  // namespace kx::update
