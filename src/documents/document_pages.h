// The stored job bytes of a document, page by page.
#pragma once

#include <cstdint>
#include <span>

#include "link/link.h"
#include "wire/document_commands.h"

namespace kx::documents {

class DocumentPages {
 public:
  explicit DocumentPages(link::Link& link) : link_(link) {}

  // 0 with the page count; 2 send failed; 1 missing or wrong reply; 3 (extended) the reply
  // names another document. `pages` is set to 0 first.
  std::uint32_t PageNum(std::uint16_t idx, std::uint32_t& pages);

  // Copies the page's job bytes (behind the name area on page 0, up to and including the
  // end byte) into `buffer`: 0 more pages follow, 4 this was the last page. 1 send or
  // receive failed, wrong header (classic: any mismatch); 2 bad sum, or (extended) another
  // document; 3 no job bytes on the page. Nothing is written unless 0 or 4.
  std::uint32_t PageData(std::uint16_t idx, std::uint32_t page, std::span<std::uint8_t, wire::kPageDataSize> buffer,
                         std::uint32_t& length);

  // 0 sent, else 2.
  std::uint32_t DataEnd(std::uint16_t idx);

 private:
  wire::CatalogueChoice Choice(wire::CatalogueOp op) const;

  link::Link& link_;
};

}  // namespace kx::documents
