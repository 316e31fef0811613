// The simulator as a document store: downloads become numbered documents with pages,
// elements and flag information, and every catalogue request is answered in the dialect
// the simulator's model uses for it. Between a name block and the end command every frame
// is job data, whatever it starts with; a new name block abandons an unfinished download.
// Deleting a document moves the later ones down a place.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "simulator.h"
#include "wire/document_commands.h"

namespace kx::sim {

struct StoredElement {
  std::array<std::uint8_t, 8> name{};
  std::int32_t widthUm = 0;
  std::int32_t heightUm = 0;
  std::uint32_t workCount = 0;
  std::uint32_t targetCount = 0;
};

struct StoredDocument {
  std::string name;
  Bytes job;  // clear job bytes, the end command included
  std::array<StoredElement, 10> elements{};
  std::uint8_t maxElement = 62;  // 62: the job declared no elements
  std::vector<std::uint32_t> flagInfo;
  std::uint32_t workNumLimit = 0;
  std::uint32_t workNumber = 0;
  std::uint32_t time = 0;

  // What the pages hold: the name, a zero, the job bytes.
  Bytes Stored() const;
  std::uint32_t PageCount() const;
};

// What a machine behind the store does with a document: runs it once it is selected for
// work, and tells its running time when asked to work it out.
class DocumentRunner {
 public:
  virtual ~DocumentRunner() = default;
  virtual void Start(std::uint16_t idx, const StoredDocument& document) = 0;
  virtual std::uint32_t RunningTime(const StoredDocument& document) = 0;
};

class DocumentStore final : public CommandFamily {
 public:
  DocumentStore() = default;
  explicit DocumentStore(Simulator& sim) : sim_(&sim) {}

  bool Intercept(Exchange& exchange) override;
  bool Handle(Exchange& exchange) override;

  // For tests; each call takes the simulator's lock.
  std::vector<StoredDocument> Documents() const;
  // Appends a document (index = count after the call) as if it had been downloaded.
  void Add(StoredDocument document);
  // Changes document `idx` (1-based); false when there is none.
  bool Edit(std::uint16_t idx, const std::function<void(StoredDocument&)>& change);
  bool DownloadOpen() const;
  // The document selected for work, if any.
  std::optional<std::uint16_t> Selected() const;

  // Without a runner a selected document is only selected, and its running time is one
  // unit per job byte.
  void SetRunner(DocumentRunner* runner) { runner_ = runner; }

  // The job commands that declare elements, flag information and the work-number limit.
  static void ReadDeclarations(StoredDocument& document);

 private:
  struct Download {
    std::string name;
    Bytes job;
  };

  bool HandleDocumentCommand(Exchange& ex);
  bool HandlePageCommand(Exchange& ex);
  bool HandleCatalogueQuery(Exchange& ex);
  void TakeJobBytes(std::span<const std::uint8_t> bytes);
  StoredDocument* Find(std::uint16_t idx);
  bool Extended(wire::CatalogueOp op) const;
  std::uint16_t Capacity() const;
  void Remove(std::uint16_t idx);
  // Keeps the document count, selection, times and work numbers in the registers.
  void SyncRegisters();

  void Select(std::uint16_t idx);

  Simulator* sim_ = nullptr;
  DocumentRunner* runner_ = nullptr;
  std::vector<StoredDocument> documents_;
  std::optional<Download> download_;
  std::string lastName_;
  std::uint16_t selected_ = 0;
  std::size_t registeredCount_ = 0;
};

}  // namespace kx::sim
