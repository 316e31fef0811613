/*
 * Queries elements, the current file and the flags of stored documents. Each query takes its form,
 * short or extended, from the catalogue choice, sends a request, reads a reply of matching layout
 * and compares the echoed index where there is one. The form must be the same for request, reply
 * size and parser, which is why a single choice is carried through each method. Failures of the
 * exchange itself share kExchangeFailed, while small statuses describe what a well-formed reply
 * said.
 */
#include "documents/document_elements.h"

#include "documents/catalogue_replies.h"
#include "documents/document_catalogue.h"
#include "wire/document_messages.h"
#include "wire/packing.h"

namespace kx::documents {

using wire::CatalogueOp;
using wire::CatalogueSub;

namespace {

constexpr std::uint8_t Byte(CatalogueSub s) { return static_cast<std::uint8_t>(s); }

// Shifting fixes the byte order whatever the host's is: 0x41424344 is stored as 41 42 43 44.
void PutBigEndian(std::uint32_t v, std::uint8_t* out) {
  out[0] = static_cast<std::uint8_t>(v >> 24);
  out[1] = static_cast<std::uint8_t>(v >> 16);
  out[2] = static_cast<std::uint8_t>(v >> 8);
  out[3] = static_cast<std::uint8_t>(v);
}

}  // namespace

wire::CatalogueChoice DocumentElements::Choice(CatalogueOp op) const {
  const auto& ctx = link_.Context();
  return wire::ChooseCatalogue(op, ctx.modelCode, ctx.boardId);
}

// The common exchange behind the four element queries. It returns the reply's two values
// uninterpreted, and `values` is set only after every check has passed, so callers may use it only
// on status 0.
std::uint32_t DocumentElements::ElementQuery(CatalogueOp op, CatalogueSub sub, std::uint16_t idx, std::uint16_t el,
                                             Values& values) {
  // This must precede the narrowing to one byte below, where element 256 would turn into element
  // 0.
  if (el >= wire::kElementCount) return 1;
  const auto choice = Choice(op);
  const std::uint16_t clamped = wire::ClampDocumentIndex(idx, choice.limit);
  const auto element = static_cast<std::uint8_t>(el);
  if (link_.SendClear(wire::BuildElementRequest(sub, choice.extended, clamped, element)) != 0) return kExchangeFailed;
  const auto reply =
      ReadCatalogueReply(link_, wire::kRegisterFamily, Byte(sub), wire::ElementReplyData(choice.extended));
  if (!reply) return kExchangeFailed;
  const auto fields = wire::ReadElementReply(sub, choice.extended, *reply);
  if (!fields) return kExchangeFailed;
  // The extended form tells a wrong element (2) from a wrong document (3). The short form has one
  // status for both, and its document index is compared by the low byte only, so a clamped index
  // of 300 would be compared as 44.
  if (choice.extended) {
    if (fields->el != element) return 2;
    if (fields->idx != clamped) return 3;
  } else if (fields->el != element || fields->idx != (clamped & 0xFF)) {
    return 2;
  }
  values = {fields->first, fields->second};
  return 0;
}

// The two 32-bit values are the eight name bytes in order, first value first. No terminating zero
// is added, so the array must not be handled as a C string.
std::uint32_t DocumentElements::ElementName(std::uint16_t idx, std::uint16_t el, std::array<std::uint8_t, 8>& name) {
  Values v;
  const std::uint32_t status = ElementQuery(CatalogueOp::kElementName, CatalogueSub::kElementName, idx, el, v);
  if (status != 0) return status;
  PutBigEndian(v.first, name.data());
  PutBigEndian(v.second, name.data() + 4);
  return 0;
}

std::uint32_t DocumentElements::ElementSize(std::uint16_t idx, std::uint16_t el, double& widthMm, double& heightMm) {
  Values v;
  const std::uint32_t status = ElementQuery(CatalogueOp::kElementSize, CatalogueSub::kElementSize, idx, el, v);
  if (status != 0) return status;
  // Sizes arrive as signed thousandths of a millimetre: 25400 becomes 25.4.
  widthMm = static_cast<std::int32_t>(v.first) * 0.001;
  heightMm = static_cast<std::int32_t>(v.second) * 0.001;
  return 0;
}

std::uint32_t DocumentElements::ElementWorkNum(std::uint16_t idx, std::uint16_t el, std::uint16_t& count) {
  Values v;
  const std::uint32_t status = ElementQuery(CatalogueOp::kElementWorkNum, CatalogueSub::kElementWorkNum, idx, el, v);
  if (status != 0) return status;
  // Both values of the reply must agree before the count is believed. A mismatch gives 1, the same
  // status as an element number out of range.
  if (v.first != v.second) return 1;
  // Only the low 16 bits fit the result, so 65537 would be handed out as 1; ElementTargetNum keeps
  // all 32.
  count = static_cast<std::uint16_t>(v.first & 0xFFFF);
  return 0;
}

std::uint32_t DocumentElements::ElementTargetNum(std::uint16_t idx, std::uint16_t el, std::uint32_t& count) {
  Values v;
  const std::uint32_t status = ElementQuery(CatalogueOp::kElementTarget, CatalogueSub::kElementTarget, idx, el, v);
  if (status != 0) return status;
  if (v.first != v.second) return 1;
  count = v.first;
  return 0;
}

// The reply's index field can hold a status code in place of an index, so the codes are sorted out
// before the value is given to the caller. The order of the checks differs between the two forms.
std::uint32_t DocumentElements::MaxElementIndex(std::uint16_t idx, std::uint16_t& maxIndex) {
  const auto choice = Choice(CatalogueOp::kMaxElement);
  const std::uint16_t clamped = wire::ClampDocumentIndex(idx, choice.limit);
  if (link_.SendClear(wire::BuildDocumentQuery(CatalogueSub::kMaxElement, choice.extended, clamped)) != 0)
    return kExchangeFailed;
  const auto reply = ReadCatalogueReply(link_, wire::kRegisterFamily, Byte(CatalogueSub::kMaxElement),
                                        wire::MaxElementReplyData(choice.extended));
  if (!reply) return kExchangeFailed;
  const auto fields = wire::ReadMaxElementReply(choice.extended, *reply);
  if (!fields) return kExchangeFailed;
  const auto codeStatus = [](std::uint8_t v) -> std::uint32_t {
    if (v == wire::kMaxElementCode62) return 4;
    if (v == wire::kMaxElementCode63) return 3;
    return 0;
  };
  // Here the document is checked first: a code in a reply about another document gives 2, and
  // `maxIndex` stays untouched on any failure.
  if (!choice.extended) {
    if (fields->idx != (clamped & 0xFF)) return 2;
    if (const auto s = codeStatus(fields->maxIndex); s != 0) return s;
    maxIndex = fields->maxIndex;
    return 0;
  }
  // In the extended form a code wins over a document mismatch, so such a reply gives 4 or 3 and
  // not 2.
  if (const auto s = codeStatus(fields->maxIndex); s != 0) return s;
  // The extended reply hands the index out before its document is checked.
  maxIndex = fields->maxIndex;
  return fields->idx == clamped ? 0 : 2;
}

std::uint32_t DocumentElements::CurFileNO(std::uint16_t& number) {
  // Cleared first, so that every exchange failure leaves 0 and not the caller's old number.
  number = 0;
  const bool extended = Choice(CatalogueOp::kCurrentFile).extended;
  if (link_.SendClear(wire::BuildCurrentFileRequest(extended)) != 0) return kExchangeFailed;
  const auto reply = ReadCatalogueReply(link_, wire::kRegisterFamily, Byte(CatalogueSub::kCurrentFile),
                                        wire::CurrentFileReplyData(extended));
  if (!reply) return kExchangeFailed;
  const auto value = wire::ReadCurrentFileReply(extended, *reply);
  if (!value) return kExchangeFailed;
  // Only the extended form has a marker for no current file; a short-form value is passed on as it
  // is.
  if (extended && *value == wire::kNoCurrentFile) {
    number = 16383;
    return 2;
  }
  number = *value;
  return 0;
}

// Copies the document's flag words into the buffer as big-endian groups of four bytes. `length` is
// cleared only after the request has gone out, so a failed send leaves it as it was.
std::uint32_t DocumentElements::FileFlagInfo(std::uint16_t idx, std::span<std::uint8_t, kFlagInfoMaxBytes> buffer,
                                             std::uint16_t& length) {
  const auto choice = Choice(CatalogueOp::kFlagInfo);
  const std::uint16_t clamped = wire::ClampDocumentIndex(idx, choice.limit);
  if (link_.SendClear(wire::BuildDocumentQuery(CatalogueSub::kFlagInfo, choice.extended, clamped)) != 0)
    return kExchangeFailed;
  length = 0;
  const std::size_t header = wire::FlagInfoHeader(choice.extended);
  // The count field is the last two bytes of the header, hence header - 2; a stream read needs it
  // to know how far to go on.
  const auto reply = ReadLongReply(link_, wire::kRegisterFamily, Byte(CatalogueSub::kFlagInfo), header, header - 2);
  if (!reply) return kExchangeFailed;
  const auto fields = wire::ReadFlagInfoReply(choice.extended, *reply);
  if (!fields) return kExchangeFailed;
  // The short form's state byte is judged before the document index, so state 1 gives 2 even if
  // the index differs.
  if (!choice.extended && fields->state == 1) return 2;
  if (fields->idx != (choice.extended ? clamped : (clamped & 0xFF))) return 3;
  const std::size_t n = fields->count;
  if (n < 1) return 4;
  // The count is in bytes and must be whole groups, which makes the division below exact.
  if (n % wire::kFlagGroupSize != 0) return 5;
  // A count beyond the bytes that came is a reply cut short.
  if (n > fields->entriesPresent) return kExchangeFailed;
  // Each packed group becomes one 32-bit word, so three groups fill 12 bytes. The size test comes
  // before the loop, so nothing is written when the words would not fit.
  const std::size_t groups = n / wire::kFlagGroupSize;
  if (groups * 4 > buffer.size()) return kExchangeFailed;
  for (std::size_t g = 0; g < groups; ++g)
    PutBigEndian(wire::UnpackValue(&(*reply)[fields->entriesAt + g * wire::kFlagGroupSize]), buffer.data() + g * 4);
  length = static_cast<std::uint16_t>(groups * 4);
  return 0;
}

}  // namespace kx::documents
