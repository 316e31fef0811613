// What the controller remembers of each stored document: when it last started and
// finished (TimeStamp32) and how often it ran. Which register holds them depends on the
// configured model; the stream models keep the work numbers behind the extended
// register commands.
#pragma once

#include <cstdint>

#include "params/controller_port.h"
#include "wire/param_records.h"
#include "wire/register_addresses.h"

namespace kx::params {

// The configured model, as the link holds it.
struct ModelView {
  std::uint32_t modelCode;
  std::uint16_t boardId;
};

inline constexpr std::uint16_t kSmallCatalogueSize = 99;
inline constexpr std::uint16_t kLargeCatalogueSize = 1119;

class DocumentRecords {
 public:
  DocumentRecords(ControllerPort& port, ModelView model) : port_(port), model_(model) {}

  // The document's start or finish time split into its six fields; the read's status
  // with the outputs untouched when it fails. The index is limited, never refused.
  std::uint16_t GetTime(wire::DocumentTime which, std::uint16_t index, wire::DateTime6& dateTime);

  // Set to 0 first, and again when the read fails. 0 or 1.
  std::uint16_t GetWorkNum(std::uint16_t index, std::uint32_t& value);
  // A negative value gives 1 and nothing is sent; else the write's status. The index is
  // limited as a read limits it.
  std::uint16_t SetWorkNum(std::uint16_t index, std::int32_t value);

  // The register (or, on the stream models, the extended address) of a document's work
  // number: index 0 gives 1, an index above the catalogue size (1119 on the large
  // catalogues, else 99) gives that size.
  std::uint16_t WorkNumAddress(std::uint16_t index) const;

 private:
  bool Stream() const;
  bool LargeCatalogue() const;
  std::uint16_t CatalogueSize() const;
  std::uint16_t WorkNumAddressOf(std::uint16_t limitedIndex) const;

  ControllerPort& port_;
  ModelView model_;
};

}  // namespace kx::params
