// The simulator's side of status, manual control and board I/O: the run-information
// request, the main-board and extension-board reads and writes, and a record of the
// immediate commands (process control, keys, jogging, beeper, speed, power, panel text).
// Registers (status word, axis positions, clock, warning word) are the register file's.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "simulator.h"

namespace kx::sim {

struct RunInfoState {
  std::array<std::int32_t, 3> positions{};  // micrometres
  std::uint32_t status = 0;
};

class ControlFamily final : public CommandFamily {
 public:
  bool Handle(Exchange& exchange) override;

  // What the reads answer; DA 04 changes the main-board output word line by line.
  void SetBoardInput(std::uint32_t word);
  void SetBoardOutput(std::uint32_t word);
  std::uint32_t BoardOutput() const;
  void SetExInput(std::uint32_t word);
  void SetExOutput(std::uint32_t word);
  void SetRunInfo(const RunInfoState& info);
  RunInfoState RunInfo() const;
  // The two words of the last extension output command, in the order they came.
  std::optional<std::array<std::uint32_t, 2>> ExOutputWords() const;
  // The next answer to one of this family's reads is these clear bytes instead.
  void ReplaceNextReply(Bytes clear);

  // The immediate commands received, in order, clear bytes.
  std::vector<Bytes> Commands() const;

 private:
  bool HandleRead(Exchange& exchange);
  bool HandleWrite(Exchange& exchange);
  bool IsImmediate(std::span<const std::uint8_t> c) const;

  mutable std::mutex mutex_;
  std::uint32_t boardInput_ = 0;
  std::uint32_t boardOutput_ = 0;
  std::uint32_t exInput_ = 0;
  std::uint32_t exOutput_ = 0;
  RunInfoState runInfo_;
  std::optional<std::array<std::uint32_t, 2>> exOutputWords_;
  std::optional<Bytes> nextReply_;
  std::vector<Bytes> commands_;
};

}  // namespace kx::sim
