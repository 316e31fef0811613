// Moving a whole parameter record between the library and the controller. The step
// sequences are derived from the field tables' step numbers; each step is one register
// read or write. A sequence stops at its first failing step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "params/field_table.h"
#include "params/para_records.h"
#include "params/register_port.h"

namespace kx::params {

enum class StepKind : std::uint8_t {
  kReadValue,   // upload: one register into one field
  kReadFlags,   // upload: a FlagWord into its fields; download: the read of a read-change-write
  kWriteValue,  // download: one field into one register
  kWriteFlags,  // download: the fields into their FlagWord (after kReadFlags, or from zero)
  kReadBack,    // download: read a register to rewrite it unchanged
  kWriteBack,   // download: write back what kReadBack read
};

struct TransferStep {
  StepKind kind = StepKind::kReadValue;
  std::uint16_t address = 0;
  const RegisterRule* rule = nullptr;
  const FlagLayout* layout = nullptr;
  bool mergesRead = false;  // kWriteFlags: starts from the word the step before read
  std::vector<const FieldRow*> rows;
};

struct TransferPlan {
  std::vector<TransferStep> upload;
  std::vector<TransferStep> download;
  // Inconsistencies of the table (gaps, steps that mix registers); empty for a sound table.
  std::vector<std::string> problems;
};

TransferPlan BuildPlan(const FieldTable& table);

// The held value a FlagWord field gives on upload, and the integer a held value puts
// into its field on download (both by the row's target).
double TakeField(const Target& t, std::uint32_t field);
std::int64_t PutValue(const Target& t, double held);

// The plan of a table, built once.
const TransferPlan& PlanOf(Record record);

// The status of a sequence that stopped at `failedStep`: the number of steps completed.
// Step 0 would give 0, the value of success, so its failure is reported as 0xFFFF.
inline constexpr std::uint16_t kFirstStepFailed = 0xFFFF;
constexpr std::uint16_t StepCode(std::size_t failedStep) {
  return failedStep == 0 ? kFirstStepFailed : static_cast<std::uint16_t>(failedStep);
}

// 0 when every step succeeded, else StepCode of the failing step.
std::uint16_t Upload(RegisterPort& port, ParameterRecords& records, Record record);
std::uint16_t Download(RegisterPort& port, ParameterRecords& records, Record record);

}  // namespace kx::params
