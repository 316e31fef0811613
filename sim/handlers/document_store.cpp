#include "handlers/document_store.h"

#include <algorithm>
#include <mutex>

#include "wire/document_messages.h"
#include "wire/frame.h"
#include "wire/job_commands.h"
#include "wire/model_table.h"
#include "wire/packing.h"
#include "wire/register_addresses.h"

namespace kx::sim {

using wire::CatalogueOp;
using wire::CatalogueSub;
using wire::DocumentSub;
using wire::PageSub;

namespace {

// Element queries: sub-command, the operation whose rule picks the dialect, and the two
// values the element gives.
struct ElementQueryRow {
  CatalogueSub sub;
  CatalogueOp op;
  std::uint32_t (*first)(const StoredElement&);
  std::uint32_t (*second)(const StoredElement&);
};

// Packs four name bytes with the first one highest: for ABCDEFGH, word 0 is 0x41424344 and word 1
// is 0x45464748. ReadDeclarations unpacks in the same order.
std::uint32_t NameWord(const StoredElement& e, int word) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | e.name[word * 4 + i];
  return v;
}

// Work and target counts are single values, so both getters of those rows return the same one and
// the reply carries it twice.
constexpr ElementQueryRow kElementQueries[] = {
    {CatalogueSub::kElementName, CatalogueOp::kElementName, [](const StoredElement& e) { return NameWord(e, 0); },
     [](const StoredElement& e) { return NameWord(e, 1); }},
    {CatalogueSub::kElementSize, CatalogueOp::kElementSize,
     [](const StoredElement& e) { return static_cast<std::uint32_t>(e.widthUm); },
     [](const StoredElement& e) { return static_cast<std::uint32_t>(e.heightUm); }},
    {CatalogueSub::kElementWorkNum, CatalogueOp::kElementWorkNum, [](const StoredElement& e) { return e.workCount; },
     [](const StoredElement& e) { return e.workCount; }},
    {CatalogueSub::kElementTarget, CatalogueOp::kElementTarget, [](const StoredElement& e) { return e.targetCount; },
     [](const StoredElement& e) { return e.targetCount; }},
};

// Sends a long reply as the controller does: in datagrams of at most 1472 bytes.
void ReplyInPieces(Exchange& ex, const wire::Message& reply) {
  // A reply of 3000 bytes goes out as 1472, 1472 and 56.
  for (std::size_t at = 0; at < reply.size(); at += wire::kChunkPiece) {
    const std::size_t n = std::min(wire::kChunkPiece, reply.size() - at);
    ex.Reply(Bytes(reply.begin() + static_cast<std::ptrdiff_t>(at),
                   reply.begin() + static_cast<std::ptrdiff_t>(at + n)));
  }
}

}  // namespace

// This is the byte sequence that pages are cut from: name, one zero byte, then the job. The name
// AB with a 10-byte job gives 13 bytes. PageCount and the page data handler must both use this
// layout, or their page numbers would disagree.
Bytes StoredDocument::Stored() const {
  Bytes out(name.begin(), name.end());
  out.push_back(0);
  out.insert(out.end(), job.begin(), job.end());
  return out;
}

// Rounds up, so one byte beyond a full page adds a page. The zero byte after the name means even
// an empty document has one page.
std::uint32_t StoredDocument::PageCount() const {
  const std::size_t n = Stored().size();
  return static_cast<std::uint32_t>((n + wire::kPageDataSize - 1) / wire::kPageDataSize);
}

// Cuts the job into commands, each running from one command byte up to the next, and keeps the
// values of those that describe the document. When a declaration is repeated, the later one wins.
void DocumentStore::ReadDeclarations(StoredDocument& doc) {
  std::size_t nameIndex = 0;
  const std::span<const std::uint8_t> job(doc.job);
  std::size_t at = 0;
  while (at < job.size()) {
    // Only stray bytes before the first command get here, since each later round starts on a
    // command byte.
    if (!wire::IsJobCommandByte(job[at])) {
      ++at;
      continue;
    }
    std::size_t end = at + 1;
    while (end < job.size() && !wire::IsJobCommandByte(job[end])) ++end;
    const auto command = job.subspan(at, end - at);
    // Advanced before the layout lookup, so an unknown command is skipped and cannot stall the
    // loop.
    at = end;
    const wire::JobCommandLayout* layout = wire::FindJobCommand(command);
    if (layout == nullptr) continue;
    const auto args = wire::DecodeJobArgs(*layout, command);
    switch (layout->id) {
      case wire::JobCommandId::kElementMaxIndex:
        doc.maxElement = static_cast<std::uint8_t>(std::min<std::int64_t>(args[0], 9));
        break;
      case wire::JobCommandId::kElementNameIndex:
        // The index stays in force for the element names that follow; without one, names go to
        // element 0. Values outside 0 to 9 are pulled to the nearest end, so 12 becomes 9.
        nameIndex = static_cast<std::size_t>(std::clamp<std::int64_t>(args[0], 0, 9));
        break;
      case wire::JobCommandId::kElementName:
        // Shifts of 24, 16, 8 and 0 take the bytes from the highest down, so 0x41424344 stores
        // 0x41 first and 0x44 last.
        for (int w = 0; w < 2; ++w)
          for (int i = 0; i < 4; ++i)
            doc.elements[nameIndex].name[w * 4 + i] = static_cast<std::uint8_t>(args[w] >> (24 - 8 * i));
        break;
      case wire::JobCommandId::kElementTargetNum:
        // An index out of range is ignored here, not clamped, so it cannot overwrite the target of
        // another element.
        if (args[0] >= 0 && args[0] <= 9) doc.elements[args[0]].targetCount = static_cast<std::uint32_t>(args[1]);
        break;
      case wire::JobCommandId::kFileWorkNumLimit:
        doc.workNumLimit = static_cast<std::uint32_t>(args[0]);
        break;
      case wire::JobCommandId::kFlagInfo: {
        doc.flagInfo.clear();
        // The first argument counts bytes, and a partial group is dropped by the division. The
        // loop also stops where the command ends: if three groups are declared but only two
        // arrived, two are kept.
        const std::size_t words = static_cast<std::size_t>(args[0]) / wire::kFlagGroupSize;
        for (std::size_t w = 0; w < words && 4 + (w + 1) * wire::kFlagGroupSize <= command.size(); ++w)
          doc.flagInfo.push_back(wire::FlagInfoWord(command, w));
        break;
      }
      default:
        break;
    }
  }
}

bool DocumentStore::Extended(CatalogueOp op) const {
  const auto& model = sim_->Model();
  return wire::ChooseCatalogue(op, model.modelCode, model.boardId).extended;
}

std::uint16_t DocumentStore::Capacity() const {
  const auto& model = sim_->Model();
  const bool large = wire::HasExtendedCatalogue(model.boardId) || model.modelCode == wire::kModelM4;
  return large ? wire::kLargeCatalogue : wire::kSmallCatalogue;
}

// Takes a catalogue number, so 1 is the first entry, and gives null for 0 or a number past the
// end. The pointer goes into the vector and must not be kept across an append or a removal.
StoredDocument* DocumentStore::Find(std::uint16_t idx) {
  if (idx == 0 || idx > documents_.size()) return nullptr;
  return &documents_[idx - 1];
}

void DocumentStore::Remove(std::uint16_t idx) {
  if (Find(idx) == nullptr) return;
  // Later documents move down one place, so the catalogue stays 1 to count.
  documents_.erase(documents_.begin() + (idx - 1));
  // The selection follows its document. With 5 selected, removing 3 makes it 4, removing 5 makes
  // it 0 for none, and removing 7 leaves it alone.
  if (selected_ == idx)
    selected_ = 0;
  else if (selected_ > idx)
    --selected_;
}

void DocumentStore::SyncRegisters() {
  if (sim_ == nullptr) return;
  const auto& model = sim_->Model();
  const bool stream = wire::IsStreamModel(model.boardId);
  const std::uint16_t timeBase = stream                            ? wire::kRegDocTimeBaseStream
                                 : model.modelCode == wire::kModelM4 ? wire::kRegDocTimeBaseM4
                                                                     : wire::kRegDocTimeBase;
  // Work numbers: the stream models keep them at the document index itself.
  const std::uint16_t workBase = stream ? 0 : wire::kRegWorkNumBase;
  sim_->SetRegister(wire::kRegTotalDocuments, static_cast<std::uint32_t>(documents_.size()));
  sim_->SetRegister(wire::kRegSelectedDocument, selected_);
  const std::size_t upTo = std::max(registeredCount_, documents_.size());
  for (std::size_t i = 1; i <= upTo; ++i) {
    const StoredDocument* doc = i <= documents_.size() ? &documents_[i - 1] : nullptr;
    sim_->SetRegister(static_cast<std::uint16_t>(timeBase + i), doc ? doc->time : 0);
    sim_->SetRegister(static_cast<std::uint16_t>(workBase + i), doc ? doc->workNumber : 0);
  }
  registeredCount_ = documents_.size();
}

// Needs an open download. Bytes are taken up to and including the end byte, and whatever follows
// it in the same frame is dropped. Without an end byte the download stays open for the next frame.
void DocumentStore::TakeJobBytes(std::span<const std::uint8_t> bytes) {
  // This refers into download_, so the job must be moved out before download_ is reset.
  auto& job = download_->job;
  const auto end = std::find(bytes.begin(), bytes.end(), wire::kJobEndByte);
  job.insert(job.end(), bytes.begin(), end == bytes.end() ? end : end + 1);
  if (end == bytes.end()) return;
  StoredDocument doc;
  doc.name = download_->name;
  doc.job = std::move(job);
  ReadDeclarations(doc);
  lastName_ = doc.name;
  documents_.push_back(std::move(doc));
  download_.reset();
  SyncRegisters();
}

bool DocumentStore::Intercept(Exchange& ex) {
  if (sim_ == nullptr) return false;
  const auto c = ex.Clear();
  // E8 is no job command, so a name block inside a download starts a new one: the host
  // gave up the unfinished job.
  const bool nameBlock = wire::IsNameBlock(c);
  // While a download is open, any frame other than a name block is job data, even if it looks like
  // a query.
  if (download_ && !nameBlock) {
    TakeJobBytes(c);
    return true;
  }
  download_.reset();
  if (!nameBlock) return false;
  const auto block = wire::ReadNameBlock(c);
  // The earlier download is already gone by now, so a refused name leaves none open and later job
  // bytes are not collected.
  if (!block || block->name.empty() || documents_.size() >= Capacity()) {
    ex.Refuse();
    return true;
  }
  download_ = Download{block->name, {}};
  // The name block's frame may also carry the first job bytes, and a short job can even finish
  // within it.
  if (block->end < c.size()) TakeJobBytes(c.subspan(block->end));
  return true;
}

bool DocumentStore::Handle(Exchange& ex) {
  if (sim_ == nullptr) return false;
  const auto c = ex.Clear();
  if (c.size() < wire::kCatalogueHeader) return false;
  if (c[0] == wire::kDocumentFamily) return HandleDocumentCommand(ex);
  if (c[0] == wire::kPageFamily) return HandlePageCommand(ex);
  if (c[0] == wire::kRegisterFamily) return HandleCatalogueQuery(ex);
  return false;
}

bool DocumentStore::HandleDocumentCommand(Exchange& ex) {
  using wire::CommandId;
  const auto c = ex.Clear();
  const wire::CommandLayout* row = wire::FindCommand(c);
  if (row == nullptr) return false;
  const auto idx = wire::ReadIndexCommand(c);
  switch (row->id) {
    case CommandId::kDocDelete:
    case CommandId::kDocDeleteEx:
    case CommandId::kDocDelete2:
      if (idx) Remove(*idx);
      break;
    case CommandId::kDocName:
      if (idx) {
        const StoredDocument* doc = Find(*idx);
        ex.Reply(wire::BuildNameReply(*idx, doc ? doc->name : std::string()));
      }
      break;
    case CommandId::kDocLastName:
      ex.Reply(wire::BuildLastNameReply(lastName_));
      break;
    case CommandId::kDocSelect:
      if (idx && Find(*idx)) Select(*idx);
      break;
    case CommandId::kDocSelectEx: {
      const bool found = idx && Find(*idx);
      if (found) Select(*idx);
      ex.Reply(wire::BuildSelectAnswer(DocumentSub::kSelectEx, found ? 1 : 0));
      break;
    }
    case CommandId::kDocSelectByName: {
      const auto name = wire::ReadSelectByName(c);
      std::uint8_t found = 0;
      for (std::size_t i = 0; name && i < documents_.size(); ++i) {
        if (documents_[i].name.substr(0, wire::kSelectNameField) == *name) {
          Select(static_cast<std::uint16_t>(i + 1));
          found = 1;
          break;
        }
      }
      ex.Reply(wire::BuildSelectAnswer(DocumentSub::kSelectByName, found));
      break;
    }
    case CommandId::kDocCalcTime:
      if (idx)
        if (StoredDocument* doc = Find(*idx))
          doc->time = runner_ ? runner_->RunningTime(*doc) : static_cast<std::uint32_t>(doc->job.size());
      break;
    default:
      return false;
  }
  SyncRegisters();
  return true;
}

void DocumentStore::Select(std::uint16_t idx) {
  selected_ = idx;
  if (runner_ != nullptr) runner_->Start(idx, documents_[idx - 1]);
}

bool DocumentStore::HandlePageCommand(Exchange& ex) {
  const auto c = ex.Clear();
  switch (static_cast<PageSub>(c[1])) {
    case PageSub::kPageCount: {
      const bool extended = Extended(CatalogueOp::kPageNum);
      if (!wire::Recognises(wire::LayoutOf(wire::PageRequestRow(PageSub::kPageCount, extended)), c)) return true;
      const auto address = wire::ReadPageRequest(extended, c);
      if (!address) return true;
      const StoredDocument* doc = Find(address->idx);
      ex.Reply(wire::BuildPageCountReply(extended, address->idx, doc ? doc->PageCount() : 0));
      return true;
    }
    case PageSub::kPageData: {
      const bool extended = Extended(CatalogueOp::kPageData);
      if (!wire::Recognises(wire::LayoutOf(wire::PageRequestRow(PageSub::kPageData, extended)), c)) return true;
      const auto address = wire::ReadPageRequest(extended, c);
      if (!address) return true;
      const StoredDocument* doc = Find(address->idx);
      if (doc == nullptr || address->page >= doc->PageCount()) return true;  // nothing to send
      const Bytes stored = doc->Stored();
      const std::size_t from = static_cast<std::size_t>(address->page) * wire::kPageDataSize;
      const std::size_t n = std::min(wire::kPageDataSize, stored.size() - from);
      const auto data = std::span<const std::uint8_t>(stored).subspan(from, n);
      ReplyInPieces(ex, wire::BuildPageReply(extended, address->idx, address->page, data));
      return true;
    }
    case PageSub::kDataEnd:
      return true;
  }
  return false;
}

bool DocumentStore::HandleCatalogueQuery(Exchange& ex) {
  const auto c = ex.Clear();
  const auto sub = static_cast<CatalogueSub>(c[1]);
  for (const auto& row : kElementQueries) {
    if (row.sub != sub) continue;
    const bool extended = Extended(row.op);
    const auto request = wire::ElementRequestRow(sub, extended);
    if (!request || !wire::Recognises(wire::LayoutOf(*request), c)) return true;
    const auto address = wire::ReadElementRequest(extended, c);
    if (!address) return true;
    const StoredDocument* doc = Find(address->idx);
    StoredElement element;
    if (doc && address->el < doc->elements.size()) element = doc->elements[address->el];
    ex.Reply(wire::BuildElementReply(sub, extended, address->idx, address->el, row.first(element),
                                     row.second(element)));
    return true;
  }
  switch (sub) {
    case CatalogueSub::kMaxElement: {
      const bool extended = Extended(CatalogueOp::kMaxElement);
      if (!wire::Recognises(wire::LayoutOf(*wire::DocumentQueryRow(sub, extended)), c)) return true;
      const auto idx = wire::ReadDocumentQuery(extended, c);
      if (!idx) return true;
      const StoredDocument* doc = Find(*idx);
      ex.Reply(wire::BuildMaxElementReply(extended, *idx, doc ? doc->maxElement : wire::kMaxElementCode63));
      return true;
    }
    case CatalogueSub::kCurrentFile: {
      const bool extended = Extended(CatalogueOp::kCurrentFile);
      if (!wire::Recognises(wire::LayoutOf(wire::CurrentFileRow(extended)), c)) return true;
      const std::uint16_t none = extended ? wire::kNoCurrentFile : 0;
      ex.Reply(wire::BuildCurrentFileReply(extended, selected_ != 0 ? selected_ : none));
      return true;
    }
    case CatalogueSub::kFlagInfo: {
      const bool extended = Extended(CatalogueOp::kFlagInfo);
      if (!wire::Recognises(wire::LayoutOf(*wire::DocumentQueryRow(sub, extended)), c)) return true;
      const auto idx = wire::ReadDocumentQuery(extended, c);
      if (!idx) return true;
      const StoredDocument* doc = Find(*idx);
      static const std::vector<std::uint32_t> kNone;
      const auto& values = doc ? doc->flagInfo : kNone;
      // At most what one long reply holds.
      const std::size_t fit = (wire::kLongReplyMax - wire::FlagInfoHeader(extended)) / wire::kFlagGroupSize;
      const std::size_t n = std::min(values.size(), fit);
      ex.Reply(wire::BuildFlagInfoReply(extended, *idx, doc ? 0 : 1, std::span(values.data(), n)));
      return true;
    }
    case CatalogueSub::kWorkNumLimit: {
      if (!wire::Is<wire::CommandId::kWorkNumLimit>(c)) return true;
      if (const auto limit = wire::ReadWorkNumLimit(c))
        if (StoredDocument* doc = Find(limit->idx)) doc->workNumLimit = limit->limit;
      return true;
    }
    default:
      return false;
  }
}

std::vector<StoredDocument> DocumentStore::Documents() const {
  std::lock_guard lock(sim_->Mutex());
  return documents_;
}

// The fields are stored as given: the job is not scanned for declarations, so the caller fills in
// elements and flags.
void DocumentStore::Add(StoredDocument document) {
  std::lock_guard lock(sim_->Mutex());
  lastName_ = document.name;
  documents_.push_back(std::move(document));
  SyncRegisters();
}

// The callback runs with the simulator's mutex held, and the sync after it carries a changed time
// or work number to the registers. For an unknown number it is not called.
bool DocumentStore::Edit(std::uint16_t idx, const std::function<void(StoredDocument&)>& change) {
  std::lock_guard lock(sim_->Mutex());
  StoredDocument* doc = Find(idx);
  if (doc == nullptr) return false;
  change(*doc);
  SyncRegisters();
  return true;
}

// True from an accepted name block until the end byte arrives or another name block is refused.
bool DocumentStore::DownloadOpen() const {
  std::lock_guard lock(sim_->Mutex());
  return download_.has_value();
}

std::optional<std::uint16_t> DocumentStore::Selected() const {
  std::lock_guard lock(sim_->Mutex());
  if (selected_ == 0) return std::nullopt;
  return selected_;
}

}  // namespace kx::sim
