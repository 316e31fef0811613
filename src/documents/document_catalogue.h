// The catalogue of documents stored on the controller: counts, times, names, selection,
// deletion and the work-number limit. Statuses are each operation's own.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "link/link.h"
#include "wire/document_commands.h"

namespace kx::documents {

inline constexpr std::uint32_t kExchangeFailed = 0xFFFFFFFF;
inline constexpr std::uint32_t kSelectByNameSendFailed = 0xFFFF;
// A name reply holds at most 100 bytes, four of them its header.
inline constexpr std::size_t kNameTextMax = 96;

class DocumentCatalogue {
 public:
  explicit DocumentCatalogue(link::Link& link) : link_(link) {}

  // Register reads: 0 with the value, 1 on failure.
  std::uint32_t TotalDocNum(std::uint32_t& count);
  std::uint32_t SelDocumentIndex(std::uint16_t& index);
  std::uint32_t DocumentTime(std::uint16_t idx, std::uint32_t& time);

  // Send status.
  std::uint32_t CalDocumentTime(std::uint16_t idx);
  std::uint32_t StrtSelDocument(std::uint16_t idx);
  std::uint32_t DeleteDocument(wire::DocumentSub sub, std::uint16_t idx);
  std::uint32_t ModifyFileWorkNumLmt(std::uint16_t idx, std::uint32_t limit);

  // 0 accepted, 2 declined, 1 no or a wrong answer, 0xFFFFFFFF the send failed.
  std::uint32_t StrtSelDocumentEx(std::uint16_t idx);
  // 0, 2, 1 as above; 3 no name; 0xFFFF the send failed.
  std::uint32_t StartDocumentByName(std::string_view name);

  // 0 with the name bytes (terminating zero included, at most 96); 2 send failed or
  // wrong reply; 1 read failed.
  std::uint32_t DocumentName(std::uint16_t idx, std::vector<std::uint8_t>& name);
  // 0 with the name bytes; 2 send failed; 1 read failed; 3 wrong command; 4 wrong tail.
  std::uint32_t QueryLastFileName(std::vector<std::uint8_t>& name);

 private:
  wire::CatalogueChoice Choice(wire::CatalogueOp op) const;
  std::uint16_t Clamped(wire::CatalogueOp op, std::uint32_t idx) const;
  // The answer to a selection request of this row.
  std::uint32_t ReadSelectAnswer(wire::CommandId request);

  link::Link& link_;
};

}  // namespace kx::documents
