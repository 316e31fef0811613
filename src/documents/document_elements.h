// Elements of a stored document, the current document and the flag information.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "link/link.h"
#include "wire/document_commands.h"

namespace kx::documents {

// The largest flag information a 1024-byte reply can carry: 203 values of four bytes.
inline constexpr std::size_t kFlagInfoMaxBytes =
    (wire::kLongReplyMax - 6) / wire::kFlagGroupSize * 4;

class DocumentElements {
 public:
  explicit DocumentElements(link::Link& link) : link_(link) {}

  // The element queries: 1 el above 9 (nothing sent); 0xFFFFFFFF send failed or the reply
  // is missing, short or has the wrong header; 2 another element (or, classic, another
  // document); 3 (extended) another document.
  std::uint32_t ElementName(std::uint16_t idx, std::uint16_t el, std::array<std::uint8_t, 8>& name);
  std::uint32_t ElementSize(std::uint16_t idx, std::uint16_t el, double& widthMm, double& heightMm);
  // Also 1 when the two copies of the count differ.
  std::uint32_t ElementWorkNum(std::uint16_t idx, std::uint16_t el, std::uint16_t& count);
  std::uint32_t ElementTargetNum(std::uint16_t idx, std::uint16_t el, std::uint32_t& count);

  // 0 with the index; 4 and 3 for the codes 62 and 63; 2 another document (extended: the
  // index already handed out); 0xFFFFFFFF failed exchange.
  std::uint32_t MaxElementIndex(std::uint16_t idx, std::uint16_t& maxIndex);
  // `number` set to 0 first. 0; 2 (extended) no current document, number 16383;
  // 0xFFFFFFFF failed exchange.
  std::uint32_t CurFileNO(std::uint16_t& number);
  // `length` set to 0 once the request went out. 0 with the values, four bytes each, most
  // significant first; 2 no flag information (classic); 3 another document; 4 count below
  // 1; 5 count not a multiple of 5; 0xFFFFFFFF failed exchange or a reply cut short.
  std::uint32_t FileFlagInfo(std::uint16_t idx, std::span<std::uint8_t, kFlagInfoMaxBytes> buffer,
                             std::uint16_t& length);

 private:
  struct Values {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
  };
  std::uint32_t ElementQuery(wire::CatalogueOp op, wire::CatalogueSub sub, std::uint16_t idx, std::uint16_t el,
                             Values& values);
  wire::CatalogueChoice Choice(wire::CatalogueOp op) const;

  link::Link& link_;
};

}  // namespace kx::documents
