#include "documents/stored_copy.h"

#include <algorithm>
#include <array>
#include <vector>

namespace kx::documents {

namespace {

constexpr std::uint32_t kPageMore = 0;
constexpr std::uint32_t kPageLast = 4;

bool Failed(std::uint32_t status) { return status != 0; }

}  // namespace

bool StoredCopy::Count(std::uint32_t& count) {
  return Ask([&] { return catalogue_.TotalDocNum(count); }, Failed) == 0;
}

CopyVerdict StoredCopy::IsNamed(std::uint16_t idx, std::string_view name) {
  std::vector<std::uint8_t> text;
  if (Ask([&] { return catalogue_.DocumentName(idx, text); }, Failed) != 0) return CopyVerdict::kUnreadable;
  const auto zero = std::find(text.begin(), text.end(), 0);
  const std::string_view stored(reinterpret_cast<const char*>(text.data()),
                                static_cast<std::size_t>(zero - text.begin()));
  return !stored.empty() && name.substr(0, stored.size()) == stored ? CopyVerdict::kEqual : CopyVerdict::kDiffers;
}

CopyVerdict StoredCopy::Compare(std::uint16_t idx, std::span<const std::uint8_t> clear) {
  std::uint32_t pages = 0;
  if (Ask([&] { return pages_.PageNum(idx, pages); }, Failed) != 0) return CopyVerdict::kUnreadable;
  const CopyVerdict verdict = ComparePages(idx, pages, clear);
  // The controller is told the reading is over however it ended; it proves nothing.
  Ask([&] { return pages_.DataEnd(idx); }, Failed);
  return verdict;
}

CopyVerdict StoredCopy::ComparePages(std::uint16_t idx, std::uint32_t pages, std::span<const std::uint8_t> clear) {
  if (pages == 0) return CopyVerdict::kDiffers;
  std::size_t at = 0;
  std::array<std::uint8_t, wire::kPageDataSize> buffer;
  for (std::uint32_t page = 0; page < pages; ++page) {
    std::uint32_t length = 0;
    const std::uint32_t status = Ask([&] { return pages_.PageData(idx, page, buffer, length); },
                                     [](std::uint32_t s) { return s != kPageMore && s != kPageLast; });
    // A page that never came is unread; one that kept its bad sum or held no job bytes
    // is a copy that cannot be what was sent.
    if (status == 1) return CopyVerdict::kUnreadable;
    if (status != kPageMore && status != kPageLast) return CopyVerdict::kDiffers;
    if ((status == kPageLast) != (page + 1 == pages)) return CopyVerdict::kDiffers;
    if (length > clear.size() - at) return CopyVerdict::kDiffers;
    const auto expected = clear.subspan(at, length);
    if (!std::equal(expected.begin(), expected.end(), buffer.begin())) return CopyVerdict::kDiffers;
    at += length;
  }
  return at == clear.size() ? CopyVerdict::kEqual : CopyVerdict::kDiffers;
}

}  // namespace kx::documents
