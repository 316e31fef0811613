/*
 * Talks to the other end of the link about one stored document: its page count, the bytes of a
 * single page, or a data-end request for which no reply is awaited. Each call picks the classic or
 * extended command form from the model code and board id in the link context, then clamps the
 * index to that form's limit. Replies are checked against the clamped index, since that is what
 * the request carried. Apart from the link, no state is kept between calls.
 */
#include "documents/document_pages.h"

#include <algorithm>

#include "wire/document_messages.h"
#include "wire/scramble.h"

namespace kx::documents {

using wire::CatalogueOp;
using wire::PageSub;

wire::CatalogueChoice DocumentPages::Choice(CatalogueOp op) const {
  const auto& ctx = link_.Context();
  return wire::ChooseCatalogue(op, ctx.modelCode, ctx.boardId);
}

std::uint32_t DocumentPages::PageNum(std::uint16_t idx, std::uint32_t& pages) {
  pages = 0;
  const auto choice = Choice(CatalogueOp::kPageNum);
  const std::uint16_t clamped = wire::ClampDocumentIndex(idx, choice.limit);
  if (link_.SendClear(wire::BuildPageRequest(PageSub::kPageCount, choice.extended, clamped)) != 0) return 2;
  wire::Message reply(wire::PageCountReplySize(choice.extended));
  if (link_.ReadFixedReply(reply) != 0) return 1;
  const auto fields = wire::ReadPageCountReply(choice.extended, reply);
  if (!fields) return 1;
  if (fields->idx != clamped) return choice.extended ? 3 : 1;
  pages = fields->pages;
  return 0;
}

std::uint32_t DocumentPages::PageData(std::uint16_t idx, std::uint32_t page,
                                      std::span<std::uint8_t, wire::kPageDataSize> buffer, std::uint32_t& length) {
  const auto choice = Choice(CatalogueOp::kPageData);
  const std::uint16_t clamped = wire::ClampDocumentIndex(idx, choice.limit);
  if (link_.SendClear(wire::BuildPageRequest(PageSub::kPageData, choice.extended, clamped, page)) != 0) return 1;

  wire::Message reply(wire::PageReplySize(choice.extended));
  if (link_.ReadChunked(reply) != 0) return 1;
  // The page reply arrives scrambled, so its header, sum and data can be read only after this
  // step.
  wire::LinkUnscramble(reply);
  const auto fields = wire::ReadPageReply(choice.extended, reply, clamped, page);
  if (!fields) return 1;
  // The order of these checks sets the status: a reply for the wrong document or page is reported
  // before its sum is considered.
  if (!fields->idxMatches) return choice.extended ? 2 : 1;
  if (!fields->pageMatches) return 1;
  if (!fields->sumMatches) return 2;

  std::size_t count = fields->endCount;
  std::size_t from = fields->dataAt;
  if (count == 0) return 3;
  if (page == 0) {
    // Page 0 opens with the document's name and its terminating zero.
    if (count <= fields->nameArea) return 3;
    // Moving count and start by the same amount keeps the end in place: with a count of 300 and a
    // name area of 20, 280 bytes are copied from dataAt + 20.
    count -= fields->nameArea;
    from += fields->nameArea;
  }
  std::copy_n(reply.begin() + static_cast<std::ptrdiff_t>(from), count, buffer.begin());
  length = static_cast<std::uint32_t>(count);
  return fields->hasEnd ? 4 : 0;
}

std::uint32_t DocumentPages::DataEnd(std::uint16_t idx) {
  const auto choice = Choice(CatalogueOp::kDataEnd);
  const std::uint16_t clamped = wire::ClampDocumentIndex(idx, choice.limit);
  return link_.SendClear(wire::BuildPageRequest(PageSub::kDataEnd, choice.extended, clamped)) == 0 ? 0 : 2;
}

}  // namespace kx::documents
