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
  if (c.size() == 2 && c[0] == wire::kProcessFamily) {
    m.ProcessCode(c[1]);
  } else if (c.size() == 8 && c[0] == wire::kAxisMoveFamily && c[1] != wire::kAxisPairCode) {
    m.Jog(c[1], c[2], static_cast<std::int32_t>(wire::UnpackValue(&c[3])), 0);
  } else if (c.size() == 13 && c[0] == wire::kAxisMoveFamily && c[1] == wire::kAxisPairCode) {
    m.Jog(c[1], c[2], static_cast<std::int32_t>(wire::UnpackValue(&c[3])),
          static_cast<std::int32_t>(wire::UnpackValue(&c[8])));
  } else if (c.size() == 7 && c[0] == wire::kSpeedFamily && c[1] == wire::kEngraveSpeedSub) {
    m.SetEngraveSpeed(static_cast<std::int32_t>(wire::UnpackValue(&c[2])) / 1000.0);
  } else if (c.size() == 14 && c[0] == wire::kRegisterFamily &&
             c[1] == static_cast<std::uint8_t>(wire::RegisterOp::kWriteWide) &&
             wire::Unpack14(c[2], c[3]) == wire::kRegClock) {
    m.ClockWritten(c.subspan(4));
  } else if (JobStream::IsJobFrame(c)) {
    // The immediate power limit of laser 1 is also the power of manual lines.
    if (c.size() == 4 && c[0] == wire::kPowerFamily && c[1] == wire::kMaxPowerSubs.laser1)
      m.SetManualPower(wire::Unpack14(c[2], c[3]) * 100.0 / 16383.0);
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
