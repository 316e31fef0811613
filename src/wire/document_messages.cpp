#include "wire/document_messages.h"

#include <algorithm>

#include "wire/append.h"
#include "wire/frame.h"
#include "wire/packing.h"

namespace kx::wire {
namespace {

constexpr std::uint8_t Byte(DocumentSub s) { return static_cast<std::uint8_t>(s); }
constexpr std::uint8_t Byte(PageSub s) { return static_cast<std::uint8_t>(s); }
constexpr std::uint8_t Byte(CatalogueSub s) { return static_cast<std::uint8_t>(s); }

void Append14(Message& m, std::uint32_t v) { AppendBytes(m, Pack14(v)); }
void Append35(Message& m, const Packed35& p) { AppendBytes(m, p); }

// Reads two bytes without a bounds check, so callers compare the message length first.
std::uint16_t At14(MessageView m, std::size_t at) { return Unpack14(m[at], m[at + 1]); }

// The classic id value carries a small number above the low 8 bits of the index.
constexpr std::uint32_t ClassicId(std::uint8_t high, std::uint16_t idx) {
  // The mask keeps a large index from spilling into the high part: high 3 with index 300 gives 3 *
  // 256 + 44 = 812. A high part up to 63 stays within 14 bits, as 63 * 256 + 255 = 16383.
  return (static_cast<std::uint32_t>(high) << 8) + (idx & 0xFF);
}

// Index of a classic page request or reply: one data byte.
constexpr std::uint8_t ClassicIndexByte(std::uint16_t idx) { return static_cast<std::uint8_t>(idx & 0x7F); }

}  // namespace

// ---- Requests ----------------------------------------------------------------------

namespace {

// A request of the table as a message.
Message BuildRow(CommandId id, std::initializer_list<std::int64_t> values) {
  const CommandLayout& row = LayoutOf(id);
  Message m(row.length, 0);
  BuildCommandInto(row, values, m.data());
  return m;
}

}  // namespace

Message BuildIndexCommand(DocumentSub sub, std::uint16_t idx) {
  return BuildRow(IndexCommandRow(sub).value_or(CommandId::kDocName), {idx});
}

Message BuildDeleteCommand(DocumentSub sub, std::uint16_t idx) {
  return BuildRow(DeleteCommandRow(sub).value_or(CommandId::kDocDelete), {idx, idx});
}

Message BuildSelectByName(std::string_view name) {
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
  const auto command = BuildCommand<CommandId::kDocSelectByName>(bytes);
  return Message(command.begin(), command.end());
}

Message BuildLastNameQuery() { return BuildRow(CommandId::kDocLastName, {}); }

Message BuildNameBlock(std::string_view name) {
  Message m(kNameBlockHead.size() + name.size() + 1, 0);
  std::copy(kNameBlockHead.begin(), kNameBlockHead.end(), m.begin());
  std::copy(name.begin(), name.end(), m.begin() + static_cast<std::ptrdiff_t>(kNameBlockHead.size()));
  return m;
}

Message BuildPageRequest(PageSub sub, bool extended, std::uint16_t idx, std::uint32_t page) {
  const std::int64_t index = extended ? idx : ClassicIndexByte(idx);
  return BuildRow(PageRequestRow(sub, extended), {index, page});
}

Message BuildElementRequest(CatalogueSub sub, bool extended, std::uint16_t idx, std::uint8_t el) {
  const CommandId id = ElementRequestRow(sub, extended).value_or(CommandId::kElementName);
  if (extended) return BuildRow(id, {el, idx});
  return BuildRow(id, {ClassicId(el, idx)});
}

Message BuildDocumentQuery(CatalogueSub sub, bool extended, std::uint16_t idx) {
  return BuildRow(DocumentQueryRow(sub, extended).value_or(CommandId::kMaxElement), {idx});
}

Message BuildCurrentFileRequest(bool extended) { return BuildRow(CurrentFileRow(extended), {0}); }

Message BuildWorkNumLimit(std::uint16_t idx, std::uint32_t limit) {
  return BuildRow(CommandId::kWorkNumLimit, {idx, 0, limit});
}

// Takes the first index only, so the longer deletion form, which repeats its index, can be read
// here too.
std::optional<std::uint16_t> ReadIndexCommand(MessageView r) {
  if (r.size() < 4) return std::nullopt;
  return At14(r, 2);
}

std::optional<std::string> ReadSelectByName(MessageView r) {
  if (r.size() < kSelectByNameSize) return std::nullopt;
  std::string name;
  // A name of eight bytes has no zero inside the field, so the loop needs the length bound as well
  // as the zero test.
  for (std::size_t i = 2; i < 2 + kSelectNameField && r[i] != 0; ++i) name.push_back(static_cast<char>(r[i]));
  return name;
}

bool IsNameBlock(MessageView r) {
  return r.size() >= kNameBlockHead.size() && std::equal(kNameBlockHead.begin(), kNameBlockHead.end(), r.begin());
}

std::optional<NameBlock> ReadNameBlock(MessageView r) {
  if (!IsNameBlock(r)) return std::nullopt;
  // The search starts behind the fixed head, so only a zero after it can end the name. For the
  // name "AB" the zero is at offset 6 and end becomes 7; an empty name gives 5.
  const auto zero = std::find(r.begin() + kNameBlockHead.size(), r.end(), std::uint8_t{0});
  if (zero == r.end()) return std::nullopt;
  NameBlock block;
  block.name.assign(r.begin() + kNameBlockHead.size(), zero);
  block.end = static_cast<std::size_t>(zero - r.begin()) + 1;
  return block;
}

std::optional<PageAddress> ReadPageRequest(bool extended, MessageView r) {
  const std::size_t idxEnd = extended ? 4 : 3;
  if (r.size() < idxEnd) return std::nullopt;
  PageAddress a;
  a.idx = extended ? At14(r, 2) : r[2];
  // The page is optional because page count and data end requests stop after the index; page then
  // stays 0.
  if (r.size() >= idxEnd + 5) a.page = UnpackValue(&r[idxEnd]);
  return a;
}

std::optional<ElementAddress> ReadElementRequest(bool extended, MessageView r) {
  if (r.size() < (extended ? 5u : 4u)) return std::nullopt;
  if (extended) return ElementAddress{At14(r, 3), r[2]};
  const std::uint16_t id = At14(r, 2);
  // Reverses ClassicId: 812 splits into index 44 and element 3. An index above 255 comes back as
  // its low 8 bits.
  return ElementAddress{static_cast<std::uint16_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8)};
}

std::optional<std::uint16_t> ReadDocumentQuery(bool extended, MessageView r) {
  const std::size_t at = extended ? 3 : 2;
  if (r.size() < at + 2) return std::nullopt;
  return At14(r, at);
}

std::optional<WorkNumLimit> ReadWorkNumLimit(MessageView r) {
  if (r.size() < kRegisterWriteLength) return std::nullopt;
  return WorkNumLimit{At14(r, 2), UnpackValue(&r[9])};
}

// ---- Replies -----------------------------------------------------------------------

Message BuildSelectAnswer(DocumentSub sub, std::uint8_t accepted) { return {kDocumentFamily, Byte(sub), accepted}; }

Message BuildNameReply(std::uint16_t idx, std::string_view name) {
  Message m = BuildIndexCommand(DocumentSub::kName, idx);
  const std::size_t room = kReplyBufferSize - m.size() - 1;
  AppendBytes(m, name.substr(0, std::min(name.size(), room)));
  m.push_back(0);
  return m;
}

Message BuildLastNameReply(std::string_view name) {
  Message m = BuildLastNameQuery();
  const std::size_t room = kReplyBufferSize - m.size() - 1;
  AppendBytes(m, name.substr(0, std::min(name.size(), room)));
  m.push_back(0);
  return m;
}

Message BuildPageCountReply(bool extended, std::uint16_t idx, std::uint32_t pages) {
  Message m = BuildPageRequest(PageSub::kPageCount, extended, idx);
  Append35(m, PackValueU(pages));
  return m;
}

Message BuildPageReply(bool extended, std::uint16_t idx, std::uint32_t page, MessageView data) {
  Message m = BuildPageRequest(PageSub::kPageData, extended, idx, page);
  Message body(kPageDataSize, 0);
  std::copy_n(data.begin(), std::min(data.size(), kPageDataSize), body.begin());
  AppendBytes(m, body);
  const std::uint16_t sum = PageSum(body);
  m.push_back(static_cast<std::uint8_t>(sum >> 8));
  m.push_back(static_cast<std::uint8_t>(sum & 0xFF));
  return m;
}

Message BuildElementReply(CatalogueSub sub, bool extended, std::uint16_t idx, std::uint8_t el, std::uint32_t first,
                          std::uint32_t second) {
  Message m = BuildElementRequest(sub, extended, idx, el);
  Append35(m, PackValueU(first));
  Append35(m, PackValueU(second));
  return m;
}

Message BuildMaxElementReply(bool extended, std::uint16_t idx, std::uint8_t maxIndex) {
  Message m{kRegisterFamily, Byte(CatalogueSub::kMaxElement)};
  if (extended) {
    m.push_back(maxIndex);
    Append14(m, idx);
  } else {
    Append14(m, ClassicId(maxIndex, idx));
  }
  return m;
}

Message BuildCurrentFileReply(bool extended, std::uint16_t number) {
  Message m{kRegisterFamily, Byte(CatalogueSub::kCurrentFile)};
  if (extended) m.push_back(0);
  Append14(m, number);
  return m;
}

Message BuildFlagInfoReply(bool extended, std::uint16_t idx, std::uint8_t state, std::span<const std::uint32_t> values) {
  Message m{kRegisterFamily, Byte(CatalogueSub::kFlagInfo)};
  if (extended) {
    // The extended form has no room for the state, so that argument is used by the classic form
    // alone.
    m.push_back(0);
    Append14(m, idx);
  } else {
    Append14(m, ClassicId(state, idx));
  }
  // The count is in bytes, not values: three values give 15.
  Append14(m, static_cast<std::uint32_t>(values.size() * kFlagGroupSize));
  for (const auto v : values) Append35(m, PackValueU(v));
  return m;
}

bool HasHeader(MessageView r, std::uint8_t command, std::uint8_t sub) {
  // The size test has to come first, since it guards the two byte reads behind it.
  return r.size() >= kCatalogueHeader && r[0] == command && r[1] == sub;
}

std::optional<PageCountFields> ReadPageCountReply(bool extended, MessageView r) {
  if (r.size() != PageCountReplySize(extended) || !HasHeader(r, kPageFamily, Byte(PageSub::kPageCount)) ||
      !AreDataBytes(r.subspan(2)))
    return std::nullopt;
  if (extended) return PageCountFields{At14(r, 2), UnpackValue(&r[4])};
  return PageCountFields{r[2], UnpackValue(&r[3])};
}

std::optional<ElementFields> ReadElementReply(CatalogueSub sub, bool extended, MessageView r) {
  if (r.size() != kCatalogueHeader + ElementReplyData(extended) || !HasHeader(r, kRegisterFamily, Byte(sub)) ||
      !AreDataBytes(r.subspan(2)))
    return std::nullopt;
  ElementFields f;
  std::size_t at = 0;
  if (extended) {
    f.el = r[2];
    f.idx = At14(r, 3);
    at = 5;
  } else {
    const std::uint16_t id = At14(r, 2);
    f.el = static_cast<std::uint8_t>(id >> 8);
    f.idx = static_cast<std::uint16_t>(id & 0xFF);
    at = 4;
  }
  f.first = UnpackValue(&r[at]);
  f.second = UnpackValue(&r[at + 5]);
  return f;
}

std::optional<MaxElementFields> ReadMaxElementReply(bool extended, MessageView r) {
  if (r.size() != kCatalogueHeader + MaxElementReplyData(extended) ||
      !HasHeader(r, kRegisterFamily, Byte(CatalogueSub::kMaxElement)) || !AreDataBytes(r.subspan(2)))
    return std::nullopt;
  if (extended) return MaxElementFields{r[2], At14(r, 3)};
  const std::uint16_t id = At14(r, 2);
  return MaxElementFields{static_cast<std::uint8_t>(id >> 8), static_cast<std::uint16_t>(id & 0xFF)};
}

std::optional<std::uint16_t> ReadCurrentFileReply(bool extended, MessageView r) {
  if (r.size() != kCatalogueHeader + CurrentFileReplyData(extended) ||
      !HasHeader(r, kRegisterFamily, Byte(CatalogueSub::kCurrentFile)) || !AreDataBytes(r.subspan(2)))
    return std::nullopt;
  return extended ? At14(r, 3) : static_cast<std::uint16_t>(At14(r, 2) & 0xFF);
}

std::optional<FlagInfoFields> ReadFlagInfoReply(bool extended, MessageView r) {
  const std::size_t header = FlagInfoHeader(extended);
  // The entries are packed words as well as the numbers of the header.
  if (r.size() < std::max(header, kLongReplyMin) || !HasHeader(r, kRegisterFamily, Byte(CatalogueSub::kFlagInfo)) ||
      !AreDataBytes(r.subspan(2)))
    return std::nullopt;
  FlagInfoFields f;
  if (extended) {
    f.idx = At14(r, 3);
    f.count = At14(r, 5);
  } else {
    const std::uint16_t id = At14(r, 2);
    f.state = static_cast<std::uint8_t>(id >> 8);
    f.idx = static_cast<std::uint16_t>(id & 0xFF);
    f.count = At14(r, 4);
  }
  f.entriesAt = header;
  f.entriesPresent = r.size() - header;
  return f;
}

std::optional<PageFields> ReadPageReply(bool extended, MessageView r, std::uint16_t idx, std::uint32_t page) {
  if (r.size() != PageReplySize(extended) || !HasHeader(r, kPageFamily, Byte(PageSub::kPageData))) return std::nullopt;
  PageFields f;
  std::size_t at = 2;
  if (extended) {
    f.idxMatches = At14(r, at) == idx;
    at += 2;
  } else {
    f.idxMatches = r[at] == ClassicIndexByte(idx);
    at += 1;
  }
  // The numbers before the page data (which is job bytes, command bytes among them).
  if (!AreDataBytes(r.subspan(2, at + 5 - 2))) return std::nullopt;
  f.pageMatches = UnpackValue(&r[at]) == page;
  f.dataAt = at + 5;
  const MessageView data = r.subspan(f.dataAt, kPageDataSize);
  const auto end = std::find(data.begin(), data.end(), kJobEndByte);
  f.hasEnd = end != data.end();
  f.endCount = f.hasEnd ? static_cast<std::size_t>(end - data.begin()) + 1 : kPageDataSize;
  const auto zero = std::find(data.begin(), data.end(), std::uint8_t{0});
  f.nameArea = zero == data.end() ? 0 : static_cast<std::size_t>(zero - data.begin()) + 1;
  const std::size_t sumAt = f.dataAt + kPageDataSize;
  const std::uint16_t expected = static_cast<std::uint16_t>((r[sumAt] << 8) | r[sumAt + 1]);
  f.sumMatches = PageSum(data) == expected;
  return f;
}

}  // namespace kx::wire
