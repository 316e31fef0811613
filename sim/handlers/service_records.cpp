/*
 * Each helper encodes a record with the wire builders and puts it in a plain or wide register
 * without marking that register as written.
 */
#include "handlers/service_records.h"

namespace kx::sim {

void SetLogRecord(Simulator& sim, std::uint16_t index, const wire::LogRecord& record) {
  if (index >= wire::kLogEntries) return;
  sim.SetWideRegister(static_cast<std::uint16_t>(wire::kLogFirstRegister + index), wire::LogRecordBytes(record));
}

void SetLogEntry(Simulator& sim, std::uint16_t index, const wire::DateTime6& dateTime, std::int32_t event) {
  SetLogRecord(sim, index, wire::BuildLogRecord(dateTime, event));
}

void SetDocumentTime(Simulator& sim, wire::DocumentTime which, std::uint16_t index, const wire::DateTime6& dateTime) {
  // The address follows the model at the time of the call; a later SetModel does not move the
  // record.
  const std::uint16_t address = wire::TimeRecordRegister(which, sim.Model().modelCode, index);
  sim.SetRegister(address, wire::BuildTimeStamp32(dateTime));
}

}  // namespace kx::sim
