#include "handlers/machine_family.h"

#include "handlers/job_stream.h"
#include "wire/control_commands.h"
#include "wire/job_commands.h"
#include "wire/packing.h"

namespace kx::sim {

MachineFamily::MachineFamily(Simulator& sim) : machine_(std::make_unique<MovingMachine>(sim)) {}

bool MachineFamily::Handle(Exchange& exchange) {
  (void)exchange;
  return false;
}

bool MachineFamily::Intercept(Exchange& ex) {
  if (!machine_) return false;
  MovingMachine& m = *machine_;
  const auto c = ex.Clear();
  using wire::CommandId;
  // Every two-byte D8 command reaches the machine; it ignores the codes it does not know.
  if (wire::Is<CommandId::kProcess>(c) || wire::Is<CommandId::kRelateFile>(c)) {
    m.ProcessCode(c[1]);
  } else if (wire::Is<CommandId::kAxisMove>(c)) {
    m.Jog(c[1], c[2], static_cast<std::int32_t>(wire::UnpackValue(&c[3])), 0);
  } else if (wire::Is<CommandId::kAxisMovePair>(c)) {
    m.Jog(c[1], c[2], static_cast<std::int32_t>(wire::UnpackValue(&c[3])),
          static_cast<std::int32_t>(wire::UnpackValue(&c[8])));
  } else if (wire::Is<CommandId::kEngraveSpeed>(c)) {
    m.SetEngraveSpeed(static_cast<std::int32_t>(wire::UnpackValue(&c[2])) / 1000.0);
  } else if (wire::Is<CommandId::kRegisterWriteWide>(c) && wire::Unpack14(c[2], c[3]) == wire::kRegClock) {
    m.ClockWritten(c.subspan(4));
  } else if (JobStream::IsJobFrame(c)) {
    // The immediate power limit of laser 1 is also the power of manual lines.
    if (wire::Is<CommandId::kMaxPower1>(c)) m.SetManualPower(wire::Unpack14(c[2], c[3]) * 100.0 / 16383.0);
    m.FeedDirectJob(c);
  } else {
    m.Advance();
  }
  return false;
}

void MachineFamily::Start(std::uint16_t idx, const StoredDocument& document) {
  if (machine_) machine_->StartDocument(idx, document.job);
}

std::uint32_t MachineFamily::RunningTime(const StoredDocument& document) {
  return machine_ ? machine_->RunningTimeMs(document.job) : static_cast<std::uint32_t>(document.job.size());
}

}  // namespace kx::sim
