/*
 * Runs manual moves and jobs as a chain of timed segments against a model clock derived from the
 * wall clock. Host commands, observers and the worker thread all go through Run, which completes
 * segments that are due, takes the next step, begins it and publishes the result to the registers.
 * The thread sleeps until the current segment ends, so motion goes on when nobody calls.
 * Everything shares state under the simulator's mutex: settings, observers and the thread take it
 * themselves, while host commands expect it held. Positions are kept as exact doubles and rounded
 * to micrometres for the trace and the registers.
 */
#include "moving_machine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "handlers/control_family.h"
#include "handlers/document_store.h"
#include "handlers/service_records.h"
#include "machine/job_estimate.h"
#include "wire/control_commands.h"
#include "wire/register_addresses.h"
#include "wire/param_records.h"

namespace kx::sim {

namespace {

using machine::kAxisCount;
using machine::Position;
using machine::Step;
using machine::StepKind;

// As a horizon this makes every segment due, so Run goes on until no step is left.
constexpr double kForever = std::numeric_limits<double>::infinity();
// A held key moves its axis this far (micrometres) unless released first.
constexpr double kKeyTravel = 1e9;

// What each panel key does while held, by its place in the key tables (0..12).
struct KeyAction {
  int axis;  // -1: no motion
  int direction;
};
constexpr KeyAction kKeyActions[13] = {
    {0, -1}, {0, 1}, {1, -1}, {1, 1}, {2, -1}, {2, 1}, {3, -1}, {3, 1},
    {-1, 0},  // the ninth key moves nothing
    {4, -1}, {4, 1}, {5, -1}, {5, 1},
};

// The index stands for the key in both the down and the up table, so both must list the keys in
// the same order as kKeyActions.
std::optional<std::size_t> KeyIndex(const wire::KeyTable& table, std::uint8_t code) {
  const auto it = std::find(table.codes.begin(), table.codes.end(), code);
  if (it == table.codes.end()) return std::nullopt;
  return static_cast<std::size_t>(it - table.codes.begin());
}

struct Homing {
  wire::ProcessCode code;
  std::size_t axis;  // X homes with Y
};
constexpr Homing kHomings[] = {{wire::ProcessCode::kHomeXY, 0},
                               {wire::ProcessCode::kHomeZ, 2},
                               {wire::ProcessCode::kHomeU, 3},
                               {wire::ProcessCode::kHomeA, 4},
                               {wire::ProcessCode::kHomeB, 5}};

// Halves away from zero, saturated.
std::int32_t Micrometres(double um) {
  // Written as a negated comparison so that NaN lands here too: NaN gives 0, anything too large
  // gives the highest value.
  if (!(um < 2147483647.0)) return um != um ? 0 : 2147483647;
  if (um <= -2147483648.0) return -2147483647 - 1;
  // The cast cuts toward zero, so half a unit is added away from zero first: 2.5 becomes 3 and
  // -2.5 becomes -3.
  return static_cast<std::int32_t>(um < 0 ? um - 0.5 : um + 0.5);
}

// Minutes since 2000-01-01 00:00 and back.
std::int64_t MinutesOf(const wire::ClockFields& f) {
  using namespace std::chrono;
  const unsigned month = std::clamp<unsigned>(f.month, 1, 12);
  // Day 31 passes even in a short month. The conversion to sys_days then rolls over: 30 February
  // 2023 counts as 2 March.
  const unsigned day = std::clamp<unsigned>(f.day, 1, 31);
  const sys_days date{year{2000 + static_cast<int>(f.year % 100)} / std::chrono::month{month} / std::chrono::day{day}};
  const sys_days epoch{year{2000} / 1 / 1};
  // 2000-01-02 01:05 gives 1 * 1440 + 60 + 5 = 1505. Hours and minutes out of range are held at 23
  // and 59.
  return (date - epoch).count() * 1440LL + std::min<unsigned>(f.hour, 23) * 60LL + std::min<unsigned>(f.minute, 59);
}

// Splits whole days from the minutes within the day: 1505 is day 1 and minute 65, so 2 January
// 01:05. The year keeps two digits, and the second is passed through.
wire::DateTime6 DateTimeOfMinutes(std::int64_t minutes, unsigned second) {
  using namespace std::chrono;
  const sys_days day = sys_days{year{2000} / 1 / 1} + days{minutes / 1440};
  const year_month_day ymd{day};
  const auto inDay = minutes % 1440;
  return {static_cast<std::uint16_t>(static_cast<int>(ymd.year()) % 100), static_cast<std::uint16_t>(unsigned(ymd.month())),
          static_cast<std::uint16_t>(unsigned(ymd.day())),         static_cast<std::uint16_t>(inDay / 60),
          static_cast<std::uint16_t>(inDay % 60),                  static_cast<std::uint16_t>(second)};
}

}  // namespace

// A dwell gets a line although the head stays put, so job delays show in the file; motion on the
// other axes alone does not.
bool HasTraceLine(const TraceSegment& t) { return t.dwell || t.from[0] != t.to[0] || t.from[1] != t.to[1]; }

std::string TraceLine(const TraceSegment& t) {
  char line[160];
  // Coordinates are stored in micrometres, so 12500 prints as 12.500.
  std::snprintf(line, sizeof line, "%.6f %.3f,%.3f %.3f,%.3f %.2f %d\n", t.start, t.from[0] / 1000.0,
                t.from[1] / 1000.0, t.to[0] / 1000.0, t.to[1] / 1000.0, static_cast<double>(t.power), t.layer);
  return line;
}

MovingMachine::MovingMachine(Simulator& sim)
    : sim_(sim), control_(&sim.Family<ControlFamily>()), store_(&sim.Family<DocumentStore>()),
      clock_(&platform::SystemClock()) {
  // Ties model time 0 to this wall time; ModelNow measures from the pair of anchors.
  anchorWallMs_ = clock_->NowMs();
}

MovingMachine::~MovingMachine() {
  {
    // Set under the mutex so that Loop cannot miss it between testing quit_ and starting to wait.
    std::lock_guard lock(sim_.Mutex());
    quit_ = true;
  }
  wake_.notify_all();
  // Joined with the mutex released, because Loop must take it again to leave its wait. The trace
  // file is closed after that, when the thread can no longer write to it.
  if (thread_.joinable()) thread_.join();
  CloseTrace();
}

// A null traceFile_ means tracing to a file is off, so calling this with no file open does
// nothing.
void MovingMachine::CloseTrace() {
  if (traceFile_ != nullptr) (void)std::fclose(traceFile_);  // a trace cut short is all that is lost
  traceFile_ = nullptr;
}

bool MovingMachine::Configure(const machine::MachineConfig& config) {
  if (!machine::IsValid(config)) return false;
  std::lock_guard lock(sim_.Mutex());
  // The segment under way keeps the plan it was given; Begin uses the new settings from the next
  // step on.
  config_ = config;
  return true;
}

machine::MachineConfig MovingMachine::Config() const {
  std::lock_guard lock(sim_.Mutex());
  return config_;
}

bool MovingMachine::SetTimeScale(double scale) {
  if (!std::isfinite(scale) || scale < 0) return false;
  {
    std::lock_guard lock(sim_.Mutex());
    // The present is read with the old scale and becomes the new anchor. Otherwise the time
    // already elapsed would be counted again at the new scale: 10 s at scale 1 would jump to 100 s
    // at scale 0.1.
    const double now = ModelNow();
    anchorModel_ = now;
    anchorWallMs_ = clock_->NowMs();
    scale_ = scale;
    Run(Horizon());
  }
  // The thread's current wait was worked out with the old scale, so it is woken to compute a new
  // one.
  wake_.notify_all();
  return true;
}

double MovingMachine::TimeScale() const {
  std::lock_guard lock(sim_.Mutex());
  return scale_;
}

void MovingMachine::SetClock(const platform::Clock& clock) {
  std::lock_guard lock(sim_.Mutex());
  // Model time is read from the old clock before the switch, so it does not jump when the two
  // clocks differ. The pointer alone is kept: the clock must outlive its use here.
  anchorModel_ = ModelNow();
  clock_ = &clock;
  anchorWallMs_ = clock_->NowMs();
}

bool MovingMachine::SetTraceFile(const std::string& path) {
  std::lock_guard lock(sim_.Mutex());
  // The previous file is closed first, so a failed open leaves tracing to a file off.
  CloseTrace();
  if (path.empty()) return true;
  // Mode "w" empties an existing file; segments completed earlier are not written to it.
  traceFile_ = std::fopen(path.c_str(), "w");
  return traceFile_ != nullptr;
}

// ---- Time -------------------------------------------------------------------------------

double MovingMachine::ModelNow() const {
  // At scale 0 wall time has no bearing on the model, so the present is where the last segment
  // ended.
  if (scale_ <= 0) return cursor_;
  // The scale is wall seconds per model second, hence the division: 500 ms at scale 0.01 is 50
  // model seconds.
  return anchorModel_ + static_cast<double>(clock_->NowMs() - anchorWallMs_) / 1000.0 / scale_;
}

double MovingMachine::Horizon() const { return scale_ <= 0 ? kForever : ModelNow(); }

std::int64_t MovingMachine::WallAt(double model) const {
  // The inverse of ModelNow, rounded up so that the thread does not wake just before the segment's
  // end.
  return anchorWallMs_ + static_cast<std::int64_t>(std::ceil((model - anchorModel_) * scale_ * 1000.0));
}

// ---- Running ----------------------------------------------------------------------------

void MovingMachine::Advance() {
  std::lock_guard lock(sim_.Mutex());
  Run(Horizon());
}

// Completes and begins segments until one ends after `until`. While paused the loop is skipped,
// but the state is still published.
void MovingMachine::Run(double until) {
  while (!paused_) {
    if (current_) {
      const double end = current_->start + current_->segment.duration;
      // Not finished yet: it stays current, and PositionNow works out where the head is along it.
      if (end > until) break;
      Complete(end, current_->segment.to);
      continue;
    }
    bool fromJob = false;
    const Step* step = NextStep(fromJob);
    if (!step) {
      // A stored document ends with its bytes, whether or not it has the end command.
      if (job_ == JobKind::kDocument) FinishRun(cursor_, false);
      // A direct job stays open here and waits for more bytes. The flag tells the next step to
      // start at the present, since the time in between was spent standing still.
      starved_ = true;
      break;
    }
    // Steps that follow on start exactly where the last one ended, however late Run is called. If
    // a segment ended at 2.0 and Run comes at 2.3, the next one starts at 2.0, or at 2.3 if the
    // machine had run out of steps.
    const double start = starved_ && scale_ > 0 ? std::max(cursor_, ModelNow()) : cursor_;
    starved_ = false;
    Begin(*step, fromJob, start);
  }
  // An infinite horizon is no usable time for a position or a clock, so cursor_ stands in for it.
  Publish(until == kForever ? cursor_ : until);
  // A reader of the trace file sees every segment once the machine is at rest.
  if (traceUnflushed_ && Idle()) {
    traceUnflushed_ = false;
    if (traceFile_ != nullptr && std::fflush(traceFile_) != 0) CloseTrace();
  }
  // A thread is needed only when a segment has to end at a later wall time.
  if (current_ && scale_ > 0 && !paused_) EnsureThread();
  changed_.notify_all();
}

const Step* MovingMachine::NextStep(bool& fromJob) {
  if (pendingManual_) {
    // Copied out before the reset, because the caller is given a pointer to the step.
    manualStep_ = *pendingManual_;
    pendingManual_.reset();
    fromJob = false;
    return &manualStep_;
  }
  if (job_ == JobKind::kNone) return nullptr;
  // Reached by direct jobs, as StartDocument has already begun its run. Positions the host wrote
  // to the registers since the last motion become the job's starting point.
  if (!jobStarted_) {
    AdoptRegisters();
    interpreter_.SetPosition(position_);
  }
  const Step* step = interpreter_.Next();
  fromJob = step != nullptr;
  return step;
}

void MovingMachine::Begin(const Step& step, bool fromJob, double start) {
  cursor_ = std::max(cursor_, start);
  worked_ = true;
  // A direct job counts as a run from its first step, not from its first bytes.
  if (fromJob && !jobStarted_) StartRun(start);
  // The end command takes no time and never becomes a segment.
  if (step.kind == StepKind::kEnd) {
    FinishRun(start, false);
    return;
  }
  current_ = Active{};
  Active& a = *current_;
  machine::Plan(position_, step, config_, a.segment);
  if (!fromJob) a.segment.layer = -1;
  a.start = a.traceStart = start;
  a.job = fromJob;
}

// Closes the current segment at `end` in position `to`, which lies short of the planned target
// when the motion was cut. It records the trace, counts the work and moves position_ on.
void MovingMachine::Complete(double end, const Position& to) {
  const Active& a = *current_;
  const machine::Segment& s = a.segment;
  // Pauses are not counted, since Unpause has moved a.start on by their length.
  const double seconds = std::max(0.0, end - a.start);
  // Segments follow on one another: where this one began is where the last one ended,
  // already rounded (the segment starts at position_).
  TracePoint rounded{};
  for (std::size_t i = 0; i < kAxisCount; ++i) rounded[i] = Micrometres(to[i]);
  // A step with neither duration nor movement leaves no trace.
  if (seconds > 0 || to != s.from) {
    TraceSegment t;
    t.start = a.traceStart;
    t.end = end;
    t.from = positionUm_;
    t.to = rounded;
    t.line = s.line;
    t.power = s.line ? static_cast<float>(s.power) : 0.0f;
    t.layer = static_cast<std::int16_t>(std::clamp(s.layer, -1, 32767));
    t.dwell = s.kind == StepKind::kDwell;
    // A trace file that cannot be written is given up; the trace in memory goes on.
    if (traceFile_ != nullptr && HasTraceLine(t)) {
      traceUnflushed_ = true;
      if (std::fputs(TraceLine(t).c_str(), traceFile_) < 0) CloseTrace();
    }
    trace_.push_back(t);
  }
  // Manual motion does not count towards the work times.
  if (a.job) AddWork(seconds, s.line);
  // `to` may refer into current_ (Run passes the segment's own target), so it must be copied
  // before the reset below.
  position_ = to;
  positionUm_ = rounded;
  cursor_ = std::max(cursor_, end);
  current_.reset();
}

void MovingMachine::CutCurrent(double at) {
  if (!current_) return;
  // The cut is held within the segment: one that began at 4.0 and lasts 2.0 ends at 4.5 if cut at
  // 4.5, and at 6.0 if cut at 7.0.
  const double t = std::clamp(at - current_->start, 0.0, current_->segment.duration);
  Complete(current_->start + t, machine::PositionAt(current_->segment, t));
}

Position MovingMachine::PositionNow(double now) const {
  if (!current_) return position_;
  // While paused, the head is shown where it stood at the moment of the pause.
  const double t = (paused_ ? pausedAt_ : now) - current_->start;
  return machine::PositionAt(current_->segment, std::max(0.0, t));
}

void MovingMachine::AdoptRegisters() {
  // During a segment position_ is its starting point and must not change.
  if (current_) return;
  for (std::size_t i = 0; i < kAxisCount; ++i) {
    const auto v = static_cast<std::int32_t>(sim_.GetRegister(wire::kAxisPositionRegisters[i]));
    // A register that still holds the published value was not touched by the host. Taking it
    // anyway would lose the fraction: 1000.4 is published as 1000.
    if (!published_ || v != publishedPosition_[i]) {
      position_[i] = v;
      positionUm_[i] = v;
    }
  }
}

// Replaces any motion under way with this step, starting from where the head is now. While paused,
// the step stays pending until the pause is lifted.
void MovingMachine::StartManual(const Step& step) {
  const double now = ModelNow();
  if (current_)
    CutCurrent(now);
  else
    AdoptRegisters();
  pendingManual_ = step;
  starved_ = true;
  Run(Horizon());
}

// ---- Commands ---------------------------------------------------------------------------

void MovingMachine::ProcessCode(std::uint8_t code) {
  // Brings the machine up to the present first, so that the command meets the current segment and
  // not one that is already over.
  Run(Horizon());
  const double now = ModelNow();
  switch (static_cast<wire::ProcessCode>(code)) {
    case wire::ProcessCode::kStop: Stop(now); return;
    case wire::ProcessCode::kPause: Pause(now); return;
    case wire::ProcessCode::kRestore: Resume(now); return;
    case wire::ProcessCode::kFocusZ: Home(2, config_.focusZ * 1000.0); return;
    default: break;
  }
  for (const auto& h : kHomings)
    if (static_cast<std::uint8_t>(h.code) == code) return Home(h.axis, 0);
  if (const auto down = KeyIndex(wire::kKeyDownTable, code)) {
    const KeyAction action = kKeyActions[*down];
    if (action.axis < 0 || !ManualAllowed()) return;
    AdoptRegisters();
    Step step;
    // The other axes are given their present position as target, so they stand still.
    step.target = PositionNow(now);
    step.target[static_cast<std::size_t>(action.axis)] += action.direction * kKeyTravel;
    StartManual(step);
    heldKey_ = *down;
    return;
  }
  if (const auto up = KeyIndex(wire::kKeyUpTable, code)) {
    // Releasing a key counts only if it is the one last pressed. After pressing a second key,
    // letting go of the first must not stop the second one's motion.
    if (heldKey_ == *up && current_ && !current_->job) {
      CutCurrent(now);
      Run(Horizon());
    }
    if (heldKey_ == *up) heldKey_.reset();
  }
}

// The target is in micrometres. Does nothing while a job is running.
void MovingMachine::Home(std::size_t axis, double target) {
  if (!ManualAllowed()) return;
  AdoptRegisters();
  Step step;
  step.target = PositionNow(ModelNow());
  step.target[axis] = target;
  if (axis == 0) step.target[1] = 0;  // X and Y home together
  // Forgotten so that a key released later does not cut the homing short.
  heldKey_.reset();
  StartManual(step);
}

void MovingMachine::Jog(std::uint8_t axisCode, std::uint8_t mode, std::int32_t first, std::int32_t second) {
  Run(Horizon());
  if (!ManualAllowed() || mode > wire::kHighestMoveMode) return;
  AdoptRegisters();
  // Modes 0 and 1 are absolute, 2 and 3 relative to the present position; 1 and 3 move with the
  // laser on.
  const bool relative = mode >= 2;
  Step step;
  step.target = PositionNow(ModelNow());
  const auto apply = [&](std::size_t axis, std::int32_t v) {
    // With the axis at 5000, a relative -2000 gives 3000. An axis caught in motion counts from
    // where it is now, not from its earlier target.
    step.target[axis] = relative ? step.target[axis] + v : v;
  };
  if (axisCode == wire::kAxisPairCode) {
    apply(0, first);
    apply(1, second);
  } else if (axisCode < kAxisCount) {
    apply(axisCode, first);
  } else {
    return;
  }
  step.line = mode == 1 || mode == 3;
  if (step.line) {
    // Falls back to the configured cutting speed until a positive engraving speed has been set.
    step.speed = engraveSpeed_ > 0 ? engraveSpeed_ : config_.cutSpeed;
    step.power = manualPower_;
  }
  heldKey_.reset();
  StartManual(step);
}

void MovingMachine::FeedDirectJob(std::span<const std::uint8_t> clear) {
  if (job_ == JobKind::kDocument) return;  // busy with a stored document
  // The first bytes open the job; later calls add to it until an end command or a stop closes it.
  if (job_ == JobKind::kNone) {
    job_ = JobKind::kDirect;
    jobStarted_ = false;
    interpreter_.Reset(position_, config_);
  }
  interpreter_.Feed(clear);
  Run(Horizon());
}

void MovingMachine::StartDocument(std::uint16_t index, const Bytes& job) {
  Run(Horizon());
  if (jobStarted_) return;  // a job is running: the board ignores the start
  AdoptRegisters();
  job_ = JobKind::kDocument;
  document_ = index;
  jobStarted_ = false;
  // A manual motion under way is allowed to finish, so the job is interpreted from where that
  // motion will end.
  interpreter_.Reset(current_ ? current_->segment.to : position_, config_);
  interpreter_.Feed(job);
  const double now = ModelNow();
  // The run begins at once, before its first step, so the log and the job status bit show it even
  // while a manual motion finishes.
  StartRun(current_ ? now : std::max(cursor_, now));
  starved_ = true;
  Run(Horizon());
}

void MovingMachine::Stop(double now) {
  // Dropped first, or the Run at the end would begin it.
  pendingManual_.reset();
  heldKey_.reset();
  // Must come before the cut: it takes the paused time out of the segment, so the head stops where
  // it stood and not further along.
  Unpause(now);
  CutCurrent(now);
  if (job_ != JobKind::kNone) {
    if (jobStarted_)
      FinishRun(std::max(cursor_, now), true);
    else
      job_ = JobKind::kNone;
  }
  interpreter_.Drop();
  starved_ = true;
  Run(Horizon());
}

void MovingMachine::Pause(double now) {
  // A second pause is ignored so that pausedAt_ keeps the time of the first.
  if (paused_ || (!jobStarted_ && !current_)) return;
  paused_ = true;
  pausedAt_ = now;
  Run(Horizon());
}

// The paused time is taken out of the segment under way: it carries on where it stood.
void MovingMachine::Unpause(double now) {
  if (!paused_) return;
  // A segment begun at 10, paused at 12 and resumed at 20 gets 8 added to its start. At 20 it is
  // then 2 seconds in, as it was at the pause.
  const double held = std::max(0.0, now - pausedAt_);
  if (current_) current_->start += held;
  cursor_ = std::max(cursor_, pausedAt_);
  paused_ = false;
  // A step that begins after the pause starts at the present, not back at cursor_.
  starved_ = true;
}

void MovingMachine::Resume(double now) {
  if (!paused_) return;
  Unpause(now);
  Run(Horizon());
}

void MovingMachine::ClockWritten(std::span<const std::uint8_t> wide) {
  if (wide.size() < wire::kWideValueSize) return;
  std::array<std::uint8_t, wire::kWideValueSize> ten{};
  std::copy_n(wide.begin(), ten.size(), ten.begin());
  clockBaseMinutes_ = MinutesOf(wire::DecodeClock(ten));
  clockSetAt_ = ModelNow();
  clockSet_ = true;
  // Marks the host's value as already published, so PublishClock leaves the register alone until
  // the minute changes.
  publishedMinute_ = clockBaseMinutes_;
}

std::uint32_t MovingMachine::RunningTimeMs(const Bytes& job) const {
  const double ms = std::round(machine::EstimateJob(job, config_).seconds * 1000.0);
  // Held at the highest 32-bit value instead of wrapping round.
  return ms >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(ms);
}

// ---- Runs, counters, log ----------------------------------------------------------------

void MovingMachine::StartRun(double at) {
  jobStarted_ = true;
  worked_ = true;
  runSeconds_ = 0;
  ++runs_;
  sim_.SetRegister(wire::kRegTotalWorkNum, sim_.GetRegister(wire::kRegTotalWorkNum) + 1);
  // Makes the next flush write the new run's time, even though no work has been added yet.
  countersDirty_ = true;
  WriteLog(kLogJobStart, at);
  if (job_ == JobKind::kDocument) {
    store_->Edit(document_, [](StoredDocument& d) { ++d.workNumber; });
    SetDocumentTime(sim_, wire::DocumentTime::kStart, document_, DateTimeAt(at));
  }
}

void MovingMachine::FinishRun(double at, bool stopped) {
  // The run's time and the totals reach the registers before the end is logged.
  FlushCounters();
  if (jobStarted_) {
    WriteLog(stopped ? kLogJobStopped : kLogJobEnd, at);
    // Needs job_ and document_ as they were during the run, so job_ is cleared afterwards.
    if (job_ == JobKind::kDocument) SetDocumentTime(sim_, wire::DocumentTime::kFinish, document_, DateTimeAt(at));
  }
  job_ = JobKind::kNone;
  jobStarted_ = false;
  cursor_ = std::max(cursor_, at);
  if (traceFile_ != nullptr && std::fflush(traceFile_) != 0) CloseTrace();
}

// Kept here and written to the registers when the machine reports (see FlushCounters).
void MovingMachine::AddWork(double seconds, bool laser) {
  runSeconds_ += seconds;
  workCarry_ += seconds;
  if (laser) laserCarry_ += seconds;
  countersDirty_ = true;
}

// Totals in whole seconds (the fractions carried on), the current run's time in
// milliseconds.
void MovingMachine::FlushCounters() {
  if (!countersDirty_) return;
  countersDirty_ = false;
  sim_.SetRegister(wire::kRegPreWorkTime, static_cast<std::uint32_t>(std::llround(runSeconds_ * 1000.0)));
  const auto addWhole = [&](double& carry, std::initializer_list<std::uint16_t> registers) {
    // A carry of 2.7 adds 2 to the registers and leaves 0.7 for later; below 1 nothing is written.
    const double whole = std::floor(carry);
    if (whole < 1) return;
    carry -= whole;
    for (const auto r : registers) sim_.SetRegister(r, sim_.GetRegister(r) + static_cast<std::uint32_t>(whole));
  };
  addWhole(workCarry_, {wire::kRegTotalWorkTime});
  addWhole(laserCarry_, {wire::kRegTotalLaserWorkTime, wire::kRegWorkTimeLaser1});
}

wire::DateTime6 MovingMachine::DateTimeAt(double now) const {
  // Until the host sets the clock, the time is whatever the register holds, and it does not
  // advance.
  if (!clockSet_) {
    const auto f = wire::DecodeClock(sim_.GetWideRegister(wire::kRegClock));
    return {f.year, f.month, f.day, f.hour, f.minute, 0};
  }
  const auto elapsed = static_cast<std::int64_t>(std::floor(std::max(0.0, now - clockSetAt_)));
  // 130 seconds after the clock was set, this gives the base time plus 2 minutes, second 10.
  return DateTimeOfMinutes(clockBaseMinutes_ + elapsed / 60, static_cast<unsigned>(elapsed % 60));
}

void MovingMachine::WriteLog(std::int32_t event, double now) {
  // The high half counts the entries, the low half is the slot of the newest. The slots form a
  // ring, so a full log overwrites its oldest entry.
  const std::uint32_t index = sim_.GetRegister(wire::kRegLogIndex);
  const std::uint32_t count = index >> 16;
  // An empty log starts at slot 0. From 0x00030002 the next slot is 3 and the register becomes
  // 0x00040003, provided kLogEntries is above 3.
  const std::uint16_t next = count == 0 ? 0 : static_cast<std::uint16_t>(((index & 0xFFFF) + 1) % wire::kLogEntries);
  SetLogEntry(sim_, next, DateTimeAt(now), event);
  const std::uint32_t written = std::min<std::uint32_t>(count + 1, wire::kLogEntries);
  sim_.SetRegister(wire::kRegLogIndex, (written << 16) | next);
}

// ---- What the board reports -------------------------------------------------------------

void MovingMachine::Publish(double now) {
  // The clock and the counters come before the early returns below, as they change even when
  // position and status do not.
  PublishClock(now);
  FlushCounters();
  const Position p = PositionNow(now);
  std::array<std::int32_t, kAxisCount> um{};
  for (std::size_t i = 0; i < kAxisCount; ++i) um[i] = Micrometres(p[i]);
  const std::uint32_t bits = (current_ && !paused_ ? kStatusMoving : 0) |
                             (jobStarted_ ? kStatusJob : 0) | (paused_ ? kStatusPaused : 0);
  // Until the machine first works, the registers are whatever the host or a test set.
  if (!published_ && !worked_) return;
  // With nothing new, no register is written, so a position the host has set at rest stays there
  // for AdoptRegisters to find.
  if (published_ && um == publishedPosition_ && bits == publishedBits_) return;
  for (std::size_t i = 0; i < kAxisCount; ++i)
    if (!published_ || um[i] != publishedPosition_[i])
      sim_.SetRegister(wire::kAxisPositionRegisters[i], static_cast<std::uint32_t>(um[i]));
  const std::uint32_t mask = kStatusMoving | kStatusJob | kStatusPaused;
  // The other status bits are kept as they are.
  sim_.SetRegister(wire::kRegMachineStatus, (sim_.GetRegister(wire::kRegMachineStatus) & ~mask) | bits);
  RunInfoState info = control_->RunInfo();
  info.positions = {um[0], um[1], um[2]};
  info.status = (info.status & ~mask) | bits;
  control_->SetRunInfo(info);
  // AdoptRegisters compares against these values to tell the host's writes from its own.
  publishedPosition_ = um;
  publishedBits_ = bits;
  published_ = true;
}

void MovingMachine::PublishClock(double now) {
  if (!clockSet_) return;
  const auto elapsed = static_cast<std::int64_t>(std::floor(std::max(0.0, now - clockSetAt_)));
  const std::int64_t minute = clockBaseMinutes_ + elapsed / 60;
  // The register is written once per minute change, not on each call.
  if (minute == publishedMinute_) return;
  publishedMinute_ = minute;
  const auto dt = DateTimeOfMinutes(minute, 0);
  sim_.SetWideRegister(wire::kRegClock, wire::EncodeClock({dt[0], dt[1], dt[2], dt[3], dt[4]}));
}

// ---- Observers and the thread -----------------------------------------------------------

bool MovingMachine::Idle() const { return !current_ && !pendingManual_ && job_ == JobKind::kNone; }

std::vector<TraceSegment> MovingMachine::Trace() {
  std::lock_guard lock(sim_.Mutex());
  Run(Horizon());
  // Returns a copy. The segment under way is missing from it until it is completed or cut.
  return trace_;
}

void MovingMachine::ClearTrace() {
  std::lock_guard lock(sim_.Mutex());
  // Does not run the machine first: a segment still current is recorded later, with its start from
  // before the clearing. The trace file is left alone.
  trace_.clear();
}

MachineState MovingMachine::State() {
  std::lock_guard lock(sim_.Mutex());
  Run(Horizon());
  const double now = scale_ <= 0 ? cursor_ : ModelNow();
  return MachineState{PositionNow(now), current_ && !paused_, jobStarted_, paused_, now, runs_};
}

bool MovingMachine::WaitIdle(int timeoutMs) {
  std::unique_lock lock(sim_.Mutex());
  Run(Horizon());
  // The wait releases the mutex, so the thread can run meanwhile. A paused machine or a direct job
  // without its end command is not idle, and the call then lasts until the timeout.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return Idle(); });
}

void MovingMachine::EnsureThread() {
  // Started when first needed and then kept until the destructor. Callers hold the mutex, so no
  // second thread can be created.
  if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
  // A new segment may end sooner than the one the thread is waiting for, so it must work out its
  // wait again.
  wake_.notify_all();
}

// Holds the mutex except while waiting, as Run requires. An early wake does no harm: Run finds
// nothing due and the wait is computed afresh.
void MovingMachine::Loop() {
  std::unique_lock lock(sim_.Mutex());
  while (!quit_) {
    if (current_ && !paused_ && scale_ > 0) {
      const std::int64_t wait = WallAt(current_->start + current_->segment.duration) - clock_->NowMs();
      // At least a millisecond: the segment's end may lie a rounding past the clock's.
      wake_.wait_for(lock, std::chrono::milliseconds(std::max<std::int64_t>(wait, 1)));
    } else {
      // With nothing timed under way, it sleeps until EnsureThread, SetTimeScale or the destructor
      // wakes it.
      wake_.wait(lock);
    }
    if (quit_) break;
    Run(Horizon());
  }
}

}  // namespace kx::sim
