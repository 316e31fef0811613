// Requests and replies of the document store in clear bytes, for both dialects: the
// library builds the requests and reads the replies, the simulator the other way round.
// Readers check the length before they touch a byte and hand out fields, not verdicts:
// what a mismatch means is each operation's own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wire/document_commands.h"

namespace kx::wire {

using Message = std::vector<std::uint8_t>;
using MessageView = std::span<const std::uint8_t>;

// ---- Requests ----------------------------------------------------------------------

// E8 sub, idx (Packed14): name, selection, time calculation.
Message BuildIndexCommand(DocumentSub sub, std::uint16_t idx);
// E8 sub, idx, idx: the deletions.
Message BuildDeleteCommand(DocumentSub sub, std::uint16_t idx);
// E8 0C, the first 1 to 8 bytes of the name, zeros up to 11 bytes.
Message BuildSelectByName(std::string_view name);
// E8 0B 00 00.
Message BuildLastNameQuery();
// E8 02 E7 01, the name, 00.
Message BuildNameBlock(std::string_view name);
// E5 sub, idx (one byte classic, Packed14 extended), and for page data the page (Packed35).
Message BuildPageRequest(PageSub sub, bool extended, std::uint16_t idx, std::uint32_t page = 0);
// Classic: DA sub, (el * 256 + idx) as Packed14; extended: DA sub, el, idx (Packed14).
Message BuildElementRequest(CatalogueSub sub, bool extended, std::uint16_t idx, std::uint8_t el);
// DA sub, [00 when extended], idx (Packed14): the maximum element index and the flag information.
Message BuildDocumentQuery(CatalogueSub sub, bool extended, std::uint16_t idx);
// DA 35 00 00, extended DA 35 00 00 00.
Message BuildCurrentFileRequest(bool extended);
// DA 72, idx, five zero bytes, limit (PackUnsigned): 14 bytes.
Message BuildWorkNumLimit(std::uint16_t idx, std::uint32_t limit);

struct ElementAddress {
  std::uint16_t idx = 0;
  std::uint8_t el = 0;
};
struct PageAddress {
  std::uint16_t idx = 0;
  std::uint32_t page = 0;
};
struct NameBlock {
  std::string name;
  std::size_t end = 0;  // offset behind the name's terminating zero
};
struct WorkNumLimit {
  std::uint16_t idx = 0;
  std::uint32_t limit = 0;
};

// Request readers (the simulator's side); nullopt for a request too short to carry its fields.
std::optional<std::uint16_t> ReadIndexCommand(MessageView request);
std::optional<std::string> ReadSelectByName(MessageView request);
std::optional<NameBlock> ReadNameBlock(MessageView request);
bool IsNameBlock(MessageView request);
std::optional<PageAddress> ReadPageRequest(bool extended, MessageView request);
std::optional<ElementAddress> ReadElementRequest(bool extended, MessageView request);
std::optional<std::uint16_t> ReadDocumentQuery(bool extended, MessageView request);
std::optional<WorkNumLimit> ReadWorkNumLimit(MessageView request);

// ---- Replies -----------------------------------------------------------------------

// E8 sub r: the answer to a selection.
Message BuildSelectAnswer(DocumentSub sub, std::uint8_t accepted);
// E8 01, idx (Packed14), the name, 00; the name is cut to fit a 100-byte reply.
Message BuildNameReply(std::uint16_t idx, std::string_view name);
// E8 0B 00 00, the name, 00.
Message BuildLastNameReply(std::string_view name);
// E5 00, idx, page count (Packed35).
Message BuildPageCountReply(bool extended, std::uint16_t idx, std::uint32_t pages);
// E5 01, idx, page, the 2112 data bytes, their sum high byte first.
Message BuildPageReply(bool extended, std::uint16_t idx, std::uint32_t page, MessageView data);
// Element reply: the address as the request carried it, then two Packed35 values.
Message BuildElementReply(CatalogueSub sub, bool extended, std::uint16_t idx, std::uint8_t el,
                          std::uint32_t first, std::uint32_t second);
// Classic: DA 30, (max * 256 + idx) as Packed14; extended: DA 30, max, idx (Packed14).
Message BuildMaxElementReply(bool extended, std::uint16_t idx, std::uint8_t maxIndex);
// Classic: DA 35, number as Packed14; extended: DA 35 00, number as Packed14.
Message BuildCurrentFileReply(bool extended, std::uint16_t number);
// Classic: DA 36, (state * 256 + idx) as Packed14, n, entries; extended: DA 36 00, idx, n,
// entries. n = 5 per value; each value a Packed35.
Message BuildFlagInfoReply(bool extended, std::uint16_t idx, std::uint8_t state,
                           std::span<const std::uint32_t> values);

// Reply readers (the library's side).
inline constexpr std::size_t kCatalogueHeader = 2;  // command and sub-command bytes

// Data byte counts behind the two header bytes of the fixed-length catalogue replies.
constexpr std::size_t ElementReplyData(bool extended) {
  return (extended ? kElementReplyLengthEx : kElementReplyLength) - kCatalogueHeader;
}
constexpr std::size_t MaxElementReplyData(bool extended) {
  return (extended ? kShortCatalogueReplyEx : kShortCatalogueReply) - kCatalogueHeader;
}
constexpr std::size_t CurrentFileReplyData(bool extended) { return MaxElementReplyData(extended); }
constexpr std::size_t PageCountReplySize(bool extended) {
  return extended ? kPageCountReplyLengthEx : kPageCountReplyLength;
}

// The reply starts with these two bytes.
bool HasHeader(MessageView reply, std::uint8_t command, std::uint8_t sub);

struct PageCountFields {
  std::uint16_t idx = 0;
  std::uint32_t pages = 0;
};
// E5 00 and the exact length; nullopt otherwise.
std::optional<PageCountFields> ReadPageCountReply(bool extended, MessageView reply);

struct ElementFields {
  std::uint8_t el = 0;     // classic: the bits above the low 8 of the id value
  std::uint16_t idx = 0;   // classic: the low 8 bits of the id value
  std::uint32_t first = 0;
  std::uint32_t second = 0;
};
// Header and exact length checked; nullopt otherwise.
std::optional<ElementFields> ReadElementReply(CatalogueSub sub, bool extended, MessageView reply);

struct MaxElementFields {
  std::uint8_t maxIndex = 0;
  std::uint16_t idx = 0;
};
std::optional<MaxElementFields> ReadMaxElementReply(bool extended, MessageView reply);
std::optional<std::uint16_t> ReadCurrentFileReply(bool extended, MessageView reply);

struct FlagInfoFields {
  std::uint8_t state = 0;  // classic only: the bits above the low 8 of the id value
  std::uint16_t idx = 0;
  std::uint16_t count = 0;           // n as the reply states it
  std::size_t entriesAt = 0;         // offset of the first entry
  std::size_t entriesPresent = 0;    // bytes that actually follow
};
// Header and the fixed part; nullopt when the reply is too short for them.
std::optional<FlagInfoFields> ReadFlagInfoReply(bool extended, MessageView reply);
// The header length of a flag reply before its entries.
constexpr std::size_t FlagInfoHeader(bool extended) { return extended ? 7 : 6; }

struct PageFields {
  bool idxMatches = false;
  bool pageMatches = false;
  bool sumMatches = false;
  std::size_t dataAt = 0;      // offset of the 2112 data bytes in the reply
  std::size_t endCount = 0;    // bytes up to and including the first end byte, or 2112
  bool hasEnd = false;
  std::size_t nameArea = 0;    // bytes up to and including the first zero (0: none)
};
// E5 01 and the exact length; nullopt otherwise.
std::optional<PageFields> ReadPageReply(bool extended, MessageView reply, std::uint16_t idx, std::uint32_t page);

}  // namespace kx::wire
