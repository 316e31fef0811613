// The simulated machine over time: it runs the machine model's steps on a clock, so that
// manual motion and jobs take the time they would take on a board, and it keeps what a
// board reports in step with them: the status register, the axis positions, the run
// information, the counters, the log, the document times and the controller clock. A
// time scale runs it faster (0: every step at once); the path is kept as a trace.
//
// Status bits it owns (register 0x200 and the run-information word; others are left as
// they are): bit 0 the axes are moving (or a job delay runs), bit 1 a job is running,
// bit 2 the job is paused.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "machine/job_interpreter.h"
#include "machine/machine_config.h"
#include "machine/motion_plan.h"
#include "platform/clock.h"
#include "simulator.h"
#include "wire/param_records.h"

namespace kx::sim {

// Micrometres on each axis, rounded.
using TracePoint = std::array<std::int32_t, machine::kAxisCount>;

struct TraceSegment {
  double start = 0, end = 0;  // model seconds since the simulator began
  TracePoint from{}, to{};
  bool line = false;               // the laser was on
  float power = 0;     // percent, while the laser was on
  std::int16_t layer = -1;  // -1: manual motion
  bool dwell = false;       // the head stood still (a job delay)
};

// One line of the trace file (and of the control protocol's trace): start time in model
// seconds, from and to as X,Y in millimetres, laser power in percent (0 when off), layer
// (-1 for manual motion), ending in '\n'. Segments that move neither X nor Y have none.
bool HasTraceLine(const TraceSegment& segment);
std::string TraceLine(const TraceSegment& segment);

struct MachineState {
  machine::Position position{};  // micrometres, now
  bool moving = false;
  bool jobRunning = false;
  bool paused = false;
  double modelSeconds = 0;
  std::uint32_t runs = 0;  // jobs begun since the simulator started
};

// Status bits the machine owns.
inline constexpr std::uint32_t kStatusMoving = 1u << 0;
inline constexpr std::uint32_t kStatusJob = 1u << 1;
inline constexpr std::uint32_t kStatusPaused = 1u << 2;

// Log events written at a job's start and end.
inline constexpr std::int32_t kLogJobStart = 1;
inline constexpr std::int32_t kLogJobEnd = 2;
inline constexpr std::int32_t kLogJobStopped = 3;

class ControlFamily;
class DocumentStore;

class MovingMachine {
 public:
  // The simulator's control family and document store must be installed already.
  explicit MovingMachine(Simulator& sim);
  ~MovingMachine();
  MovingMachine(const MovingMachine&) = delete;
  MovingMachine& operator=(const MovingMachine&) = delete;

  // Settings; each takes the simulator's lock.
  bool Configure(const machine::MachineConfig& config);  // false for an invalid one
  machine::MachineConfig Config() const;
  // Wall seconds per model second: 1 real time, 0.01 a hundred times faster, 0 at once.
  bool SetTimeScale(double scale);
  double TimeScale() const;
  // The wall clock (the system's unless a test injects one; Advance() then follows it).
  void SetClock(const platform::Clock& clock);
  // Appends one line per segment to `path` from now on ("" stops); false when it cannot
  // be created.
  bool SetTraceFile(const std::string& path);

  // The host's commands (called by the machine's command family with the lock held).
  void ProcessCode(std::uint8_t code);  // D8 xx: stop, pause, resume, homing, focus, keys
  void Jog(std::uint8_t axisCode, std::uint8_t mode, std::int32_t first, std::int32_t second);
  void SetEngraveSpeed(double mmPerSecond) { engraveSpeed_ = mmPerSecond; }
  void SetManualPower(double percent) { manualPower_ = percent; }
  void FeedDirectJob(std::span<const std::uint8_t> clear);
  void StartDocument(std::uint16_t index, const Bytes& job);
  void ClockWritten(std::span<const std::uint8_t> wide);
  std::uint32_t RunningTimeMs(const Bytes& job) const;

  // Observers; each brings the machine up to the present first.
  std::vector<TraceSegment> Trace();
  void ClearTrace();
  MachineState State();
  // Waits until no motion and no job is left, or the timeout; true when idle.
  bool WaitIdle(int timeoutMs);
  void Advance();

 private:
  struct Active {
    machine::Segment segment;
    double start = 0;       // moved on by the time it was paused
    double traceStart = 0;  // when it really began
    bool job = false;
  };
  enum class JobKind { kNone, kDirect, kDocument };

  double ModelNow() const;
  double Horizon() const;  // how far the machine may run: now, or everything at scale 0
  std::int64_t WallAt(double model) const;
  void Run(double until);
  const machine::Step* NextStep(bool& fromJob);
  void Begin(const machine::Step& step, bool fromJob, double start);
  void Complete(double end, const machine::Position& to);
  void CutCurrent(double at);
  void StartManual(const machine::Step& step);
  bool ManualAllowed() const { return !jobStarted_; }
  void AdoptRegisters();
  machine::Position PositionNow(double now) const;
  void StartRun(double at);
  void FinishRun(double at, bool stopped);
  void AddWork(double seconds, bool laser);
  void FlushCounters();
  void Publish(double now);
  void PublishClock(double now);
  wire::DateTime6 DateTimeAt(double now) const;
  void WriteLog(std::int32_t event, double now);
  bool Idle() const;
  void EnsureThread();
  void Loop();
  void Stop(double now);
  void Pause(double now);
  void Resume(double now);
  void Unpause(double now);
  void Home(std::size_t axis, double target);
  void CloseTrace();

  Simulator& sim_;
  // Found once: the thread never walks the simulator's list of families.
  ControlFamily* control_;
  DocumentStore* store_;
  machine::MachineConfig config_;
  double scale_ = 1;
  const platform::Clock* clock_;
  std::int64_t anchorWallMs_ = 0;
  double anchorModel_ = 0;
  double cursor_ = 0;  // where the last segment ended (the model's present at scale 0)
  bool starved_ = true;
  bool paused_ = false;
  double pausedAt_ = 0;
  std::optional<Active> current_;
  std::optional<machine::Step> pendingManual_;
  machine::Step manualStep_;  // the manual step being begun
  std::optional<std::size_t> heldKey_;
  double engraveSpeed_ = 0;
  double manualPower_ = 100;
  machine::Position position_{};  // at rest, or where the current segment began
  TracePoint positionUm_{};       // position_ rounded, for the trace

  JobKind job_ = JobKind::kNone;
  bool jobStarted_ = false;
  std::uint16_t document_ = 0;
  machine::JobInterpreter interpreter_;
  double runSeconds_ = 0;
  std::uint32_t runs_ = 0;
  double workCarry_ = 0, laserCarry_ = 0;
  bool countersDirty_ = false;

  bool worked_ = false;  // the machine has moved or run a job
  bool published_ = false;
  std::array<std::int32_t, machine::kAxisCount> publishedPosition_{};
  std::uint32_t publishedBits_ = 0;
  bool clockSet_ = false;
  std::int64_t clockBaseMinutes_ = 0;  // minutes since 2000-01-01 when it was set
  double clockSetAt_ = 0;
  std::int64_t publishedMinute_ = -1;

  std::vector<TraceSegment> trace_;
  std::FILE* traceFile_ = nullptr;
  bool traceUnflushed_ = false;

  std::condition_variable_any wake_;
  std::condition_variable_any changed_;
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace kx::sim
