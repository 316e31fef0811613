#include "documents/document_catalogue.h"

#include <array>

#include "link/register_access.h"
#include "wire/document_messages.h"
#include "wire/scramble.h"

namespace kx::documents {

using wire::CatalogueOp;
using wire::DocumentSub;

// The context is read on every call, so the choice follows the model and board currently stored
// there; nothing is cached in this class.
wire::CatalogueChoice DocumentCatalogue::Choice(CatalogueOp op) const {
  const auto& ctx = link_.Context();
  return wire::ChooseCatalogue(op, ctx.modelCode, ctx.boardId);
}

// An index past the operation's limit is adjusted, not refused, and no status tells the caller so.
// Code that later compares an echoed index must therefore use this result and not the index it was
// given.
std::uint16_t DocumentCatalogue::Clamped(CatalogueOp op, std::uint32_t idx) const {
  return wire::ClampDocumentIndex(idx, Choice(op).limit);
}

std::uint32_t DocumentCatalogue::TotalDocNum(std::uint32_t& count) {
  return link::RegisterAccess(link_).ReadRegister(wire::kRegTotalDocuments, count);
}

// Only the low 16 bits of the register are the index, so 0x00010005 yields 5. On a failed read
// `index` is left alone.
std::uint32_t DocumentCatalogue::SelDocumentIndex(std::uint16_t& index) {
  std::uint32_t value = 0;
  const std::uint32_t status = link::RegisterAccess(link_).ReadRegister(wire::kRegSelectedDocument, value);
  if (status == 0) index = static_cast<std::uint16_t>(value & 0xFFFF);
  return status;
}

std::uint32_t DocumentCatalogue::DocumentTime(std::uint16_t idx, std::uint32_t& time) {
  link::RegisterAccess registers(link_);
  if (wire::IsStreamModel(link_.Context().boardId)) {
    // The index is not limited here; an address past the 14 bits a command carries could
    // only wrap round to another register.
    const std::uint32_t address = wire::kRegDocTimeBaseStream + static_cast<std::uint32_t>(idx);
    // The sum is formed in 32 bits so that it cannot wrap before this test; anything above 16383
    // ends with 1 and no register is read.
    if (address > 0x3FFF) return 1;
    return registers.ReadRegisterExtended(static_cast<std::uint16_t>(address), time);
  }
  const auto choice = Choice(CatalogueOp::kTime);
  // Base and limit come from the same choice and must stay paired, since the clamped index is an
  // offset from that base.
  const std::uint16_t base =
      choice.limit == wire::kLargeCatalogue ? wire::kRegDocTimeBaseM4 : wire::kRegDocTimeBase;
  const std::uint16_t clamped = wire::ClampDocumentIndex(idx, choice.limit);
  return registers.ReadRegister(static_cast<std::uint16_t>(base + clamped), time);
}

std::uint32_t DocumentCatalogue::CalDocumentTime(std::uint16_t idx) {
  return link_.SendClear(wire::BuildIndexCommand(DocumentSub::kCalcTime, Clamped(CatalogueOp::kCalcTime, idx)));
}

std::uint32_t DocumentCatalogue::StrtSelDocument(std::uint16_t idx) {
  return link_.SendClear(wire::BuildIndexCommand(DocumentSub::kSelect, Clamped(CatalogueOp::kSelect, idx)));
}

// Each delete variant has its own operation for choosing the limit. Any sub other than the two
// named here uses the limit of kDelete, yet the command still carries the sub that was passed in.
std::uint32_t DocumentCatalogue::DeleteDocument(DocumentSub sub, std::uint16_t idx) {
  const CatalogueOp op = sub == DocumentSub::kDeleteEx ? CatalogueOp::kDeleteEx
                         : sub == DocumentSub::kDelete2 ? CatalogueOp::kDelete2
                                                        : CatalogueOp::kDelete;
  return link_.SendClear(wire::BuildDeleteCommand(sub, Clamped(op, idx)));
}

std::uint32_t DocumentCatalogue::ModifyFileWorkNumLmt(std::uint16_t idx, std::uint32_t limit) {
  return link_.SendClear(wire::BuildWorkNumLimit(Clamped(CatalogueOp::kWorkNumLimit, idx), limit));
}

std::uint32_t DocumentCatalogue::ReadSelectAnswer(wire::CommandId request) {
  std::array<std::uint8_t, wire::kSelectAnswerSize> answer{};
  if (link_.ReceiveExact(answer) != 0) return 1;
  wire::LinkUnscramble(answer);
  if (!wire::IsReply(wire::LayoutOf(request).reply, answer)) return 1;
  return answer[2] != 0 ? 0 : 2;
}

std::uint32_t DocumentCatalogue::StrtSelDocumentEx(std::uint16_t idx) {
  const auto request = wire::BuildIndexCommand(DocumentSub::kSelectEx, Clamped(CatalogueOp::kSelectEx, idx));
  if (link_.SendClear(request) != 0) return kExchangeFailed;
  return ReadSelectAnswer(wire::CommandId::kDocSelectEx);
}

std::uint32_t DocumentCatalogue::StartDocumentByName(std::string_view name) {
  if (name.empty()) return 3;
  if (link_.SendClear(wire::BuildSelectByName(name)) != 0) return kSelectByNameSendFailed;
  return ReadSelectAnswer(wire::CommandId::kDocSelectByName);
}

std::uint32_t DocumentCatalogue::DocumentName(std::uint16_t idx, std::vector<std::uint8_t>& name) {
  const std::uint16_t clamped = Clamped(CatalogueOp::kName, idx);
  if (link_.SendClear(wire::BuildIndexCommand(DocumentSub::kName, clamped)) != 0) return 2;
  std::array<std::uint8_t, wire::kReplyBufferSize> reply{};
  std::size_t length = 0;
  if (link_.ReadTextReply(reply, length) != 0) return 1;
  // Silence gives no bytes; a reply must carry its header and at least the name's end.
  const auto view = std::span<const std::uint8_t>(reply.data(), length);
  const auto idxInReply = wire::ReadIndexCommand(view);
  if (length < 5 || !wire::IsReplyTo<wire::CommandId::kDocName>(view) ||
      !idxInReply || *idxInReply != clamped)
    return 2;
  name.assign(reply.begin() + 4, reply.begin() + static_cast<std::ptrdiff_t>(length));
  return 0;
}

std::uint32_t DocumentCatalogue::QueryLastFileName(std::vector<std::uint8_t>& name) {
  if (link_.SendClear(wire::BuildLastNameQuery()) != 0) return 2;
  std::array<std::uint8_t, wire::kReplyBufferSize> reply{};
  std::size_t length = 0;
  if (link_.ReadTextReply(reply, length) != 0) return 1;
  const auto view = std::span<const std::uint8_t>(reply.data(), length);
  if (!wire::HasHeader(view, wire::kDocumentFamily, static_cast<std::uint8_t>(DocumentSub::kLastName))) return 3;
  // No index was requested, so there is none to compare; instead bytes 2 and 3 must both be zero,
  // and at least one byte must follow them.
  if (length < 5 || reply[2] != 0 || reply[3] != 0) return 4;
  name.assign(reply.begin() + 4, reply.begin() + static_cast<std::ptrdiff_t>(length));
  return 0;
}

}  // namespace kx::documents
