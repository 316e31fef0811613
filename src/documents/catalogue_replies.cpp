/*
 * Receives catalogue replies and hands them on only when the command and sub bytes match. One
 * reader knows the size beforehand; the other takes what arrives and, on a byte stream, works out
 * how much is still due.
 */
#include "documents/catalogue_replies.h"

#include <algorithm>

#include "wire/packing.h"
#include "wire/scramble.h"

namespace kx::documents {

std::optional<wire::Message> ReadCatalogueReply(link::Link& link, std::uint8_t command, std::uint8_t sub,
                                                std::size_t count) {
  wire::Message reply(count + wire::kCatalogueHeader);
  if (link.ReadFixedReply(reply) != 0) return std::nullopt;
  if (!wire::HasHeader(reply, command, sub)) return std::nullopt;
  return reply;
}

std::optional<wire::Message> ReadLongReply(link::Link& link, std::uint8_t command, std::uint8_t sub,
                                           std::size_t minimum, std::size_t countAt) {
  wire::Message reply(wire::kLongReplyMax);
  const link::Received got = link.ReceiveDatagram(reply);
  if (!got.ok) return std::nullopt;
  std::size_t length = got.length;
  // A first read from a stream may stop anywhere, so the bytes up to the count field are completed
  // before the count is used.
  if (link.IsByteStream()) {
    const std::size_t fixed = std::max(minimum, countAt + 2);
    if (length < fixed) {
      if (link.ReceiveExact(std::span(reply).subspan(length, fixed - length)) != 0) return std::nullopt;
      length = fixed;
    }
    // Only copies of the two count bytes are unscrambled, because the whole reply is unscrambled
    // once at the end.
    const std::size_t stated = wire::Unpack14(wire::UnscrambleByte(reply[countAt]), wire::UnscrambleByte(reply[countAt + 1]));
    // With 6 fixed bytes and a stated count of 10 the total is 16; the buffer size caps it.
    const std::size_t total = std::min(fixed + stated, reply.size());
    if (length < total) {
      if (link.ReceiveExact(std::span(reply).subspan(length, total - length)) != 0) return std::nullopt;
      length = total;
    }
  }
  reply.resize(length);
  wire::LinkUnscramble(reply);
  if (reply.size() < minimum || !wire::HasHeader(reply, command, sub)) return std::nullopt;
  return reply;
}

}  // namespace kx::documents
