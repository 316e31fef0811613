// Reads a job command by command, as the controller runs it, and turns it into the steps
// the machine makes: moves and lines (with their speed, laser power and layer), delays and
// the end. Settings (speeds, powers, layer, delays, array repeats) change what the later
// steps are. Array bodies are repeated at their spacings once the array's end is read.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "machine/machine_config.h"
#include "wire/job_commands.h"

namespace kx::machine {

// Micrometres on each axis.
using Position = std::array<double, kAxisCount>;

enum class StepKind : std::uint8_t { kMotion, kDwell, kEnd };

struct Step {
  StepKind kind = StepKind::kMotion;
  Position target{};   // kMotion: where every axis ends up
  bool line = false;   // the laser is on
  double speed = 0;    // mm/s; 0: as fast as the axes go
  double power = 0;    // percent, while the laser is on
  double seconds = 0;  // kDwell
  int layer = 0;
};

class JobInterpreter {
 public:
  // A new job with the head at `position`; earlier settings and bytes are forgotten.
  void Reset(const Position& position, const MachineConfig& config);
  // Appends clear job bytes made of whole commands.
  void Feed(std::span<const std::uint8_t> bytes);
  // The next step, or null until more bytes are fed; valid until the next call.
  const Step* Next();
  // True once the end command has been read.
  bool Ended() const { return ended_; }
  // Forgets the bytes not yet read (a stopped job).
  void Drop();
  // Where the head is before the job's first motion (the job may be fed before the
  // machine comes to rest).
  void SetPosition(const Position& position) { commanded_ = position; }

 private:
  struct ArrayReplay {
    std::shared_ptr<const std::vector<std::uint8_t>> body;
    int columns = 1, rows = 1;
    double spacingX = 0, spacingY = 0;  // micrometres
    int copy = 1;                       // copy 0 was run as it was read
    std::size_t at = 0;
  };

  bool ReadCommand(std::span<const std::uint8_t>& command, bool& replayed);
  void Execute(std::span<const std::uint8_t> command);
  bool ExecuteMotion(std::span<const std::uint8_t> command);
  void Motion(const Position& target, bool line);
  void CopyOffset();
  int AxisOfCode(unsigned code, bool oneValue);
  double LineSpeed() const;
  double LinePower() const;

  MachineConfig config_;
  std::vector<std::uint8_t> input_;
  std::size_t at_ = 0;
  std::optional<ArrayReplay> replay_;
  std::optional<std::vector<std::uint8_t>> capture_;  // the body of the array being read
  // The steps of the command being run (a line may bring a delay before it).
  std::array<Step, 4> out_{};
  std::size_t outHead_ = 0, outCount_ = 0;
  void Emit(const Step& step) { Slot() = step; }
  Step& Slot() { return out_[(outHead_ + outCount_++) % out_.size()]; }
  Position commanded_{};
  double offsetX_ = 0, offsetY_ = 0;  // of the array copy being run
  int layer_ = 0;
  std::array<double, 128> layerSpeed_{};
  std::array<double, 128> layerPower_{};
  double jobPower_ = -1;
  double travelSpeed_ = 0;
  double forcedSpeed_ = 0;
  double onDelay_ = 0, offDelay_ = 0;  // s
  bool laserOn_ = false;
  double lastPower_ = 0;
  bool extendedAxes_ = false;
  int arrayColumns_ = 1, arrayRows_ = 1;
  double arraySpacingX_ = 0, arraySpacingY_ = 0;
  bool ended_ = false;
};

}  // namespace kx::machine
