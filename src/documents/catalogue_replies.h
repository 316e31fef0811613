// The two reply readers of the catalogue: fixed-length replies and the long flag reply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "link/link.h"
#include "wire/document_messages.h"

namespace kx::documents {

// Exactly count + 2 bytes (one datagram, or one read on a serial link), unscrambled, whose
// first two bytes are `command` and `sub`; nullopt otherwise.
std::optional<wire::Message> ReadCatalogueReply(link::Link& link, std::uint8_t command, std::uint8_t sub,
                                                std::size_t count);

// One datagram of at most 1024 bytes, unscrambled, starting with `command` and `sub` and at
// least `minimum` bytes long. On a byte stream the reply is read on to the length its count
// field (two bytes at `countAt`) states, so a reply split in transit still arrives whole.
std::optional<wire::Message> ReadLongReply(link::Link& link, std::uint8_t command, std::uint8_t sub,
                                           std::size_t minimum, std::size_t countAt);

}  // namespace kx::documents
