// How each catalogue operation judges its reply: replies for another document or element,
// wrong headers and lengths, codes, bad sums and short pages. The simulator answers the
// request with exactly the bytes of each case.
#include <gtest/gtest.h>

#include <cstring>

#include "document_fixtures.h"

namespace kx::test {
namespace {

using wire::CatalogueSub;

// Plays one scripted reply to one catalogue call per table row and compares the status and the
// out-values with what the row expects. Small wrappers fill the host's variables with a known
// pattern, make the call and flatten the result into an Outcome, so that calls with different
// signatures share one table. The reply helpers build a well-formed answer, which a row may then
// damage by a byte, a length or a foreign id. The test starts the row's model, adds documents,
// installs the script and makes the call, in that order, since the script has to be waiting when
// the request goes out.
struct Outcome {
  std::uint32_t status;
  Bytes out;  // the out-values as the host sees them afterwards
  bool operator==(const Outcome&) const = default;
};
void PrintTo(const Outcome& o, std::ostream* os) {
  *os << "status " << o.status << ", out";
  // The cast prints the byte as a number; a std::uint8_t sent straight to the stream would come
  // out as a character.
  for (auto b : o.out) *os << ' ' << static_cast<int>(b);
}

// Out-values of 16 and 32 bits both become four bytes, high byte first, so one Outcome type holds
// either: 70000 gives 00 01 11 70, and the 16-bit pattern 0xA5A5 gives 00 00 A5 A5.
Bytes Be32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v)};
}

// Pattern for 32-bit out-values; finding it after the call shows that nothing was stored. The
// 16-bit wrappers start from 0xA5A5, so their rows expect Be32(0xA5A5) instead.
constexpr std::uint32_t kUntouched = 0xA5A5A5A5;
// Status the element, current-document and flag rows expect when the reply is absent, malformed or
// of the wrong length. Name, selection and page rows use small codes for the same faults.
constexpr std::uint32_t kFailed = 0xFFFFFFFF;

// Asks for element 3 of document 5, so a reply built for element 2 or document 6 is a foreign one.
// The variable is preset to tell "left alone" from "set to 0".
Outcome WorkNum() {
  std::uint16_t v = 0xA5A5;
  const auto s = KX_GetElementWorkNum(5, 3, &v);
  return {s, Be32(v)};
}
Outcome TargetNum() {
  std::uint32_t v = kUntouched;
  const auto s = KX_GetElementTargetNum(5, 3, &v);
  return {s, Be32(v)};
}
Outcome MaxElement() {
  std::uint16_t v = 0xA5A5;
  const auto s = KX_GetMaxElementIndex(5, &v);
  return {s, Be32(v)};
}
Outcome CurFile() {
  std::uint16_t v = 0xA5A5;
  const auto s = KX_GetCurFileNO(&v);
  return {s, Be32(v)};
}
// Unlike the element queries, this call is expected to overwrite the pattern with 0 even when it
// fails, so a failing row expects Be32(0) and not kUntouched.
Outcome PageNum() {
  std::uint32_t v = kUntouched;
  const auto s = KX_GetDocumentPageNum(5, &v);
  return {s, Be32(v)};
}
Outcome Name() {
  char name[96];
  std::memset(name, 0x7E, sizeof name);
  const auto s = KX_GetDocumentName(5, name);
  // Four bytes are enough to see the text, its closing zero and what follows: "ABC" fills all
  // four, while "XY" leaves the fourth at 0x7E, which shows that nothing was written after the
  // terminator.
  return {s, Bytes(name, name + 4)};
}
Outcome LastName() {
  char name[96];
  std::memset(name, 0x7E, sizeof name);
  const auto s = KX_QueryLastFileName(name);
  return {s, Bytes(name, name + 4)};
}
// The selection calls have no out-values, so the empty byte list leaves the status alone to be
// compared.
Outcome SelectEx() { return {KX_StrtSelDocumentEx(5), {}}; }
Outcome SelectByName() { return {KX_StrtSelDocumentExx("DOC5"), {}}; }
Outcome Flags() {
  std::uint8_t buffer[812];
  std::memset(buffer, 0xA5, sizeof buffer);
  // Any start value other than 0 would do: the failing rows expect 0 here, which proves that the
  // call itself cleared the length.
  std::uint16_t length = 99;
  const auto s = KX_GetFileFlagInfo(5, buffer, &length);
  Bytes out = Be32(length);
  // Nine bytes are one more than the longest data a successful row delivers (two words, eight
  // bytes), so the ninth shows whether the call wrote too far.
  out.insert(out.end(), buffer, buffer + 9);
  return {s, out};
}
Outcome Page(std::uint32_t page) {
  std::uint8_t buffer[2112];
  std::memset(buffer, 0xA5, sizeof buffer);
  std::uint32_t length = kUntouched;
  const auto s = KX_GetDocumentPageData(5, page, buffer, &length);
  Bytes out = Be32(length);
  // On failure the length still holds kUntouched, far above 2112. Taking 0 then keeps the copy
  // inside the buffer, and the outcome is the length plus buffer[0], which must still be 0xA5.
  const std::size_t shown = length <= 2112 ? length : 0;
  out.insert(out.end(), buffer, buffer + shown);
  // A full page leaves no byte after the data, so the index stays at 2111 and the last data byte
  // appears twice; the row PageWithoutEnd expects exactly that repetition.
  out.push_back(buffer[shown < 2112 ? shown : 2111]);  // the byte after: never written
  return {s, out};
}

// The reply must not be empty, as pop_back on an empty vector is undefined. The parameter is a
// copy, so the caller's bytes stay whole.
Bytes Cut(Bytes b) {
  b.pop_back();
  return b;
}
Bytes Grow(Bytes b) {
  b.push_back(0);
  return b;
}
// Replaces the whole byte rather than setting a bit, and does not check the index: `at` must lie
// inside the reply.
Bytes WithByte(Bytes b, std::size_t at, std::uint8_t v) {
  b[at] = v;
  return b;
}
Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// A long reply as the controller sends it: datagrams of at most 1472 bytes.
std::vector<Bytes> Pieces(const Bytes& b) {
  std::vector<Bytes> out;
  // The min ends the last piece at the end of the reply: 2000 bytes give pieces of 1472 and 528.
  // An empty reply gives no piece at all.
  for (std::size_t at = 0; at < b.size(); at += wire::kChunkPiece)
    out.emplace_back(b.begin() + static_cast<std::ptrdiff_t>(at),
                     b.begin() + static_cast<std::ptrdiff_t>(std::min(b.size(), at + wire::kChunkPiece)));
  return out;
}

// The reply carries the value twice, as `a` and `b`. Rows pass the same number for both unless
// they test the disagreement: 17 and 18 must give status 1 and leave the out-value alone.
Bytes Element(CatalogueSub sub, bool extended, std::uint16_t idx, std::uint8_t el, std::uint32_t a, std::uint32_t b) {
  return wire::BuildElementReply(sub, extended, idx, el, a, b);
}
// A state of 0 announces data. With state 1 the call must answer 2 and hand out nothing, even
// though the reply does hold a value.
Bytes FlagReply(bool extended, std::uint16_t idx, std::uint8_t state, std::vector<std::uint32_t> values) {
  return wire::BuildFlagInfoReply(extended, idx, state, values);
}
// Classic flag reply with a stated count and the bytes that follow it.
Bytes FlagRaw(std::uint16_t count, Bytes entries) {
  const auto c = wire::Pack14(count);
  // Written by hand so that the count can contradict the entries. The count is in packed bytes,
  // five to a word: 7 is no whole number of words, and 10 followed by five bytes promises more
  // than the reply holds.
  return Join({0xDA, 0x36, 0x00, 0x05, c[0], c[1]}, entries);
}

// Page data: bytes 1..127 repeating (no zero, no end byte), with changes.
Bytes PageData(std::initializer_list<std::pair<std::size_t, std::uint8_t>> changes) {
  Bytes data(wire::kPageDataSize);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(1 + i % 127);
  // The changes go in after the fill, which would otherwise overwrite them. The positions are not
  // checked and must lie inside the page.
  for (const auto& [at, v] : changes) data[at] = v;
  return data;
}
Bytes PageReply(bool extended, std::uint16_t idx, std::uint32_t page, const Bytes& data) {
  return wire::BuildPageReply(extended, idx, page, data);
}
// Gives `n` bytes starting at `from`; from + n must not pass the end of the source.
Bytes Slice(const Bytes& b, std::size_t from, std::size_t n) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(from + n));
}

struct ReplyCase {
  // Becomes the test's name, so it has to be unique in the table and made of letters and digits.
  const char* label;
  // Decides which form of reply the call accepts. The M4 takes extended target and flag replies,
  // and the classic target reply that an M3 would be sent is refused there.
  const char* model;
  Bytes request;  // the start of the request answered
  // One entry per datagram, in sending order. An empty list leaves the request unanswered, which
  // is how the Silent rows are made.
  std::vector<Bytes> replies;
  // Page rows wrap Page in a lambda to fix the page number; the others name a wrapper directly.
  std::function<Outcome()> call;
  Outcome expected;
};
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.label; }

// These constants and the two pages below must stay above kCases. Objects of one source file are
// initialised from top to bottom, so a table placed higher would copy vectors that are not yet
// built.
const Bytes kWork{0xDA, 0x33};
const Bytes kTarget{0xDA, 0x37};
const Bytes kMax{0xDA, 0x30};
const Bytes kCur{0xDA, 0x35};
const Bytes kFlags{0xDA, 0x36};
const Bytes kPageNum{0xE5, 0x00};
const Bytes kPageData{0xE5, 0x01};
const Bytes kName{0xE8, 0x01};
const Bytes kLast{0xE8, 0x0B};
const Bytes kSelEx{0xE8, 0x09};
const Bytes kSelName{0xE8, 0x0C};

// The end byte at index 99 is part of the data handed out, so the expected length is 100 and not
// 99.
const Bytes kPage100 = PageData({{99, 0xD7}});
// The zero at index 19 closes the name, which makes bytes 0 to 19 the name area. The job runs from
// 20 to the end byte at 99, so 80 bytes are handed out.
const Bytes kPage0 = PageData({{19, 0x00}, {99, 0xD7}});

// The same fault has different codes in different calls and reply forms, so a status cannot be
// carried from one row to another. A foreign document gives 2 for a classic element query and 3
// for an extended one, 1 and 3 for the page count, and 1 and 2 for page data. The out-values
// differ as well: the extended highest-index reply hands out its 7 although the status is 2, and
// the classic current-document reply turns 0x105 into 5.
const ReplyCase kCases[] = {
    // Element queries, classic: the id value names element and document together.
    {"ElementOk", "M3", kWork, {Element(CatalogueSub::kElementWorkNum, false, 5, 3, 17, 17)}, WorkNum, {0, Be32(17)}},
    {"ElementOther", "M3", kWork, {Element(CatalogueSub::kElementWorkNum, false, 5, 2, 17, 17)}, WorkNum,
     {2, Be32(0xA5A5)}},
    {"ElementOtherDocument", "M3", kWork, {Element(CatalogueSub::kElementWorkNum, false, 6, 3, 17, 17)}, WorkNum,
     {2, Be32(0xA5A5)}},
    {"ElementWrongSub", "M3", kWork, {Element(CatalogueSub::kElementSize, false, 5, 3, 17, 17)}, WorkNum,
     {kFailed, Be32(0xA5A5)}},
    {"ElementShort", "M3", kWork, {Cut(Element(CatalogueSub::kElementWorkNum, false, 5, 3, 17, 17))}, WorkNum,
     {kFailed, Be32(0xA5A5)}},
    {"ElementLong", "M3", kWork, {Grow(Element(CatalogueSub::kElementWorkNum, false, 5, 3, 17, 17))}, WorkNum,
     {kFailed, Be32(0xA5A5)}},
    {"ElementCopiesDiffer", "M3", kWork, {Element(CatalogueSub::kElementWorkNum, false, 5, 3, 17, 18)}, WorkNum,
     {1, Be32(0xA5A5)}},
    {"ElementSilent", "M3", kWork, {}, WorkNum, {kFailed, Be32(0xA5A5)}},
    // Element queries, extended: element first, then the document.
    {"ElementExtendedOk", "M8", kWork, {Element(CatalogueSub::kElementWorkNum, true, 5, 3, 9, 9)}, WorkNum,
     {0, Be32(9)}},
    {"ElementExtendedOther", "M8", kWork, {Element(CatalogueSub::kElementWorkNum, true, 5, 2, 9, 9)}, WorkNum,
     {2, Be32(0xA5A5)}},
    {"ElementExtendedOtherDocument", "M8", kWork, {Element(CatalogueSub::kElementWorkNum, true, 6, 3, 9, 9)},
     WorkNum, {3, Be32(0xA5A5)}},
    {"TargetExtendedOnM4", "M4", kTarget, {Element(CatalogueSub::kElementTarget, true, 5, 3, 70000, 70000)},
     TargetNum, {0, Be32(70000)}},
    {"TargetClassicReplyOnM4", "M4", kTarget, {Element(CatalogueSub::kElementTarget, false, 5, 3, 7, 7)},
     TargetNum, {kFailed, Be32(kUntouched)}},
    // Highest element index: codes 62 and 63; the extended reply hands out before checking.
    {"MaxOk", "M3", kMax, {wire::BuildMaxElementReply(false, 5, 4)}, MaxElement, {0, Be32(4)}},
    {"MaxOtherDocument", "M3", kMax, {wire::BuildMaxElementReply(false, 6, 4)}, MaxElement, {2, Be32(0xA5A5)}},
    {"Max62", "M3", kMax, {wire::BuildMaxElementReply(false, 5, 62)}, MaxElement, {4, Be32(0xA5A5)}},
    {"Max63", "M3", kMax, {wire::BuildMaxElementReply(false, 5, 63)}, MaxElement, {3, Be32(0xA5A5)}},
    {"MaxExtended62", "M8", kMax, {wire::BuildMaxElementReply(true, 5, 62)}, MaxElement, {4, Be32(0xA5A5)}},
    {"MaxExtendedOtherDocument", "M8", kMax, {wire::BuildMaxElementReply(true, 6, 7)}, MaxElement, {2, Be32(7)}},
    {"MaxExtendedShort", "M8", kMax, {Cut(wire::BuildMaxElementReply(true, 5, 7))}, MaxElement,
     {kFailed, Be32(0xA5A5)}},
    // Current document: set to 0 first; 127 means none on the extended reply.
    {"CurClassicLowByte", "M3", kCur, {wire::BuildCurrentFileReply(false, 0x105)}, CurFile, {0, Be32(5)}},
    {"CurExtendedNone", "M8", kCur, {wire::BuildCurrentFileReply(true, 127)}, CurFile, {2, Be32(16383)}},
    {"CurExtended", "M8", kCur, {wire::BuildCurrentFileReply(true, 300)}, CurFile, {0, Be32(300)}},
    {"CurWrongLength", "M3", kCur, {wire::BuildCurrentFileReply(true, 3)}, CurFile, {kFailed, Be32(0)}},
    // Page count: set to 0 first.
    {"PageNumOtherClassic", "M3", kPageNum, {wire::BuildPageCountReply(false, 6, 3)}, PageNum, {1, Be32(0)}},
    {"PageNumOtherExtended", "M8", kPageNum, {wire::BuildPageCountReply(true, 6, 3)}, PageNum, {3, Be32(0)}},
    {"PageNumExtended", "M8", kPageNum, {wire::BuildPageCountReply(true, 5, 300)}, PageNum, {0, Be32(300)}},
    {"PageNumShort", "M3", kPageNum, {Cut(wire::BuildPageCountReply(false, 5, 3))}, PageNum, {1, Be32(0)}},
    // Names.
    {"NameOk", "M3", kName, {wire::BuildNameReply(5, "ABC")}, Name, {0, {'A', 'B', 'C', 0}}},
    {"NameOtherDocument", "M3", kName, {wire::BuildNameReply(6, "ABC")}, Name, {2, {0x7E, 0x7E, 0x7E, 0x7E}}},
    {"NameWrongCommand", "M3", kName, {WithByte(wire::BuildNameReply(5, "ABC"), 1, 0x0B)}, Name,
     {2, {0x7E, 0x7E, 0x7E, 0x7E}}},
    {"NameHeaderOnly", "M3", kName, {{0xE8, 0x01, 0x00, 0x05}}, Name, {2, {0x7E, 0x7E, 0x7E, 0x7E}}},
    {"NameSilent", "M3", kName, {}, Name, {2, {0x7E, 0x7E, 0x7E, 0x7E}}},
    {"LastNameOk", "M8", kLast, {wire::BuildLastNameReply("XY")}, LastName, {0, {'X', 'Y', 0, 0x7E}}},
    {"LastNameWrongCommand", "M3", kLast, {WithByte(wire::BuildLastNameReply("XY"), 1, 0x01)}, LastName,
     {3, {0x7E, 0x7E, 0x7E, 0x7E}}},
    {"LastNameWrongTail", "M3", kLast, {WithByte(wire::BuildLastNameReply("XY"), 3, 0x01)}, LastName,
     {4, {0x7E, 0x7E, 0x7E, 0x7E}}},
    // Selection answers.
    {"SelectAccepted", "M3", kSelEx, {{0xE8, 0x09, 0x01}}, SelectEx, {0, {}}},
    {"SelectDeclined", "M3", kSelEx, {{0xE8, 0x09, 0x00}}, SelectEx, {2, {}}},
    {"SelectWrongAnswer", "M3", kSelEx, {{0xE8, 0x03, 0x01}}, SelectEx, {1, {}}},
    {"SelectShortAnswer", "M8", kSelEx, {{0xE8, 0x09}}, SelectEx, {1, {}}},
    {"SelectByNameAccepted", "M3", kSelName, {{0xE8, 0x0C, 0x05}}, SelectByName, {0, {}}},
    {"SelectByNameWrongAnswer", "M3", kSelName, {{0xE8, 0x09, 0x01}}, SelectByName, {1, {}}},
    // Flag information: the length is set to 0 once the request has gone out.
    {"FlagsTen", "M3", kFlags, {FlagReply(false, 5, 0, {0x01020304, 0x05000000})}, Flags,
     {0, Join(Be32(8), {1, 2, 3, 4, 5, 0, 0, 0, 0xA5})}},
    {"FlagsNone", "M3", kFlags, {FlagReply(false, 5, 1, {0x01020304})}, Flags, {2, Join(Be32(0), Bytes(9, 0xA5))}},
    {"FlagsOtherDocument", "M3", kFlags, {FlagReply(false, 6, 0, {1})}, Flags, {3, Join(Be32(0), Bytes(9, 0xA5))}},
    {"FlagsCountZero", "M3", kFlags, {FlagRaw(0, {})}, Flags, {4, Join(Be32(0), Bytes(9, 0xA5))}},
    {"FlagsCountSeven", "M3", kFlags, {FlagRaw(7, Bytes(7, 1))}, Flags, {5, Join(Be32(0), Bytes(9, 0xA5))}},
    {"FlagsCountBeyondReply", "M3", kFlags, {FlagRaw(10, Bytes(5, 1))}, Flags,
     {kFailed, Join(Be32(0), Bytes(9, 0xA5))}},
    {"FlagsTooShort", "M3", kFlags, {{0xDA, 0x36, 0x00, 0x05, 0x00}}, Flags,
     {kFailed, Join(Be32(0), Bytes(9, 0xA5))}},
    {"FlagsExtendedOnM4", "M4", kFlags, {FlagReply(true, 5, 0, {0x7F000001})}, Flags,
     {0, Join(Be32(4), {0x7F, 0, 0, 1, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5})}},
    {"FlagsExtendedOtherDocument", "M4", kFlags, {FlagReply(true, 6, 0, {1})}, Flags,
     {3, Join(Be32(0), Bytes(9, 0xA5))}},
    {"FlagsExtendedWithoutCount", "M4", kFlags, {{0xDA, 0x36, 0x00, 0x00, 0x05, 0x00}}, Flags,
     {kFailed, Join(Be32(0), Bytes(9, 0xA5))}},
    {"FlagsOnStreamCutShort", "M8", kFlags, {Cut(FlagReply(false, 5, 0, {1, 2}))}, Flags,
     {kFailed, Join(Be32(0), Bytes(9, 0xA5))}},
    // Pages: the end byte, the name area of page 0, the sum, the header and the length.
    {"PageEndAt100", "M3", kPageData, Pieces(PageReply(false, 5, 1, kPage100)), [] { return Page(1); },
     {4, Join(Be32(100), Join(Slice(kPage100, 0, 100), {0xA5}))}},
    {"PageZeroSkipsName", "M3", kPageData, Pieces(PageReply(false, 5, 0, kPage0)), [] { return Page(0); },
     {4, Join(Be32(80), Join(Slice(kPage0, 20, 80), {0xA5}))}},
    {"PageWithoutEnd", "M8", kPageData, Pieces(PageReply(true, 5, 2, PageData({}))), [] { return Page(2); },
     {0, Join(Be32(2112), Join(PageData({}), {PageData({})[2111]}))}},
    {"PageEndInNameArea", "M3", kPageData, Pieces(PageReply(false, 5, 0, PageData({{5, 0xD7}, {19, 0}}))),
     [] { return Page(0); }, {3, Join(Be32(kUntouched), {0xA5})}},
    {"PageBadSum", "M3", kPageData, Pieces(WithByte(PageReply(false, 5, 1, kPage100), 2121, 0x00)),
     [] { return Page(1); }, {2, Join(Be32(kUntouched), {0xA5})}},
    {"PageBadSumExtended", "M8", kPageData, Pieces(WithByte(PageReply(true, 5, 1, kPage100), 500, 0x02)),
     [] { return Page(1); }, {2, Join(Be32(kUntouched), {0xA5})}},
    {"PageShort", "M3", kPageData, Pieces(Cut(PageReply(false, 5, 1, kPage100))), [] { return Page(1); },
     {1, Join(Be32(kUntouched), {0xA5})}},
    {"PageFirstPieceOnly", "M4", kPageData, {Pieces(PageReply(false, 5, 1, kPage100))[0]}, [] { return Page(1); },
     {1, Join(Be32(kUntouched), {0xA5})}},
    {"PageOtherDocumentClassic", "M3", kPageData, Pieces(PageReply(false, 6, 1, kPage100)), [] { return Page(1); },
     {1, Join(Be32(kUntouched), {0xA5})}},
    {"PageOtherDocumentExtended", "M8", kPageData, Pieces(PageReply(true, 6, 1, kPage100)), [] { return Page(1); },
     {2, Join(Be32(kUntouched), {0xA5})}},
    {"PageOtherPage", "M8", kPageData, Pieces(PageReply(true, 5, 2, kPage100)), [] { return Page(1); },
     {1, Join(Be32(kUntouched), {0xA5})}},
    // A packed number with a top bit set is a corrupted reply, even where the bit would
    // fall away in the unpacking (the top group of a Packed35).
    {"ElementTopBit", "M3", kWork, {WithByte(Element(CatalogueSub::kElementWorkNum, false, 5, 3, 17, 17), 4, 0x80)},
     WorkNum, {kFailed, Be32(0xA5A5)}},
    {"PageNumTopBit", "M3", kPageNum, {WithByte(wire::BuildPageCountReply(false, 5, 3), 3, 0x80)}, PageNum,
     {1, Be32(0)}},
    {"CurTopBit", "M3", kCur, {WithByte(wire::BuildCurrentFileReply(false, 0x105), 3, 0x85)}, CurFile,
     {kFailed, Be32(0)}},
    {"FlagsTopBit", "M3", kFlags, {WithByte(FlagReply(false, 5, 0, {0x01020304, 0x05000000}), 6, 0x80)}, Flags,
     {kFailed, Join(Be32(0), Bytes(9, 0xA5))}},
    {"PageNumberTopBit", "M3", kPageData, Pieces(WithByte(PageReply(false, 5, 1, kPage100), 3, 0x80)),
     [] { return Page(1); }, {1, Join(Be32(kUntouched), {0xA5})}},
    {"PageWrongSub", "M3", kPageData, Pieces(WithByte(PageReply(false, 5, 1, kPage100), 1, 0x00)),
     [] { return Page(1); }, {1, Join(Be32(kUntouched), {0xA5})}},
};

class ReplyChecks : public DocumentSession, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ReplyChecks, JudgesTheReply) {
  const ReplyCase& c = GetParam();
  ASSERT_EQ(Start(c.model), 0u);
  // The calls ask for document 5, so the store holds five documents.
  AddDocuments(5);
  // Has to come after Start, which sets up the session, and before the call, whose request it
  // answers.
  ScriptReply(c.request, c.replies);
  // Compares status and bytes together, so a right status with a wrongly touched out-value still
  // fails; PrintTo shows both on a mismatch.
  EXPECT_EQ(c.call(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Documents, ReplyChecks, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ReplyCase>& p) { return std::string(p.param.label); });

}  // namespace
}  // namespace kx::test
