#include "params/document_records.h"

#include "wire/model_table.h"

namespace kx::params {
namespace {

std::uint16_t Limited(std::uint16_t index, std::uint16_t last) {
  if (index == 0) return 1;
  return index > last ? last : index;
}

}  // namespace

bool DocumentRecords::Stream() const { return wire::IsStreamModel(model_.boardId); }
bool DocumentRecords::LargeCatalogue() const { return wire::HasExtendedCatalogue(model_.boardId); }

std::uint16_t DocumentRecords::GetTime(wire::DocumentTime which, std::uint16_t index, wire::DateTime6& dateTime) {
  std::uint32_t word = 0;
  const std::uint16_t address = wire::TimeRecordRegister(which, model_.modelCode, index);
  if (const std::uint16_t status = port_.Read(address, word); status != 0) return status;
  dateTime = wire::SplitTimeStamp32(word);
  return 0;
}

std::uint16_t DocumentRecords::WorkNumAddressOf(std::uint16_t limitedIndex) const {
  // The stream models take the index itself as the extended address.
  if (Stream()) return limitedIndex;
  return static_cast<std::uint16_t>((LargeCatalogue() ? wire::kRegWorkNumBaseLarge : wire::kRegWorkNumBase) + limitedIndex);
}

std::uint16_t DocumentRecords::CatalogueSize() const {
  return LargeCatalogue() ? kLargeCatalogueSize : kSmallCatalogueSize;
}

std::uint16_t DocumentRecords::WorkNumAddress(std::uint16_t index) const {
  // Reads and writes share one limit: a write limited to 99 on a large catalogue would
  // overwrite the count of document 99 in place of the document asked for.
  return WorkNumAddressOf(Limited(index, CatalogueSize()));
}

std::uint16_t DocumentRecords::GetWorkNum(std::uint16_t index, std::uint32_t& value) {
  value = 0;
  const std::uint16_t address = WorkNumAddress(index);
  const std::uint16_t status = Stream() ? port_.ReadExtended(address, value) : port_.Read(address, value);
  if (status == 0) return 0;
  value = 0;
  return 1;
}

std::uint16_t DocumentRecords::SetWorkNum(std::uint16_t index, std::int32_t value) {
  if (value < 0) return 1;
  const std::uint16_t address = WorkNumAddress(index);
  const auto raw = static_cast<std::uint32_t>(value);
  return Stream() ? port_.WriteExtended(address, raw) : port_.Write(address, raw);
}

}  // namespace kx::params
