/*
 * Moves a whole parameter record between the library and the controller. BuildPlan turns a field
 * table into two ordered lists of register steps, with rows that share a step number gathered in
 * one step, and PlanOf keeps the finished plans. Upload and Download walk their list through a
 * RegisterPort and stop at the first failure, answering with a code made from the step's index.
 * Inconsistent tables don't throw here: they leave problem texts in the plan.
 */
#include "params/transfer.h"

#include <map>

#include "params/accessors.h"

namespace kx::params {
namespace {

std::string Hex(unsigned v) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  // The loop body runs before the test so that 0 still yields a digit, "0x0".
  do {
    s.insert(s.begin(), digits[v % 16]);
    v /= 16;
  } while (v != 0);
  return "0x" + s;
}

// Collects steps by number; rows that share a step must name the same register.
class StepCollector {
 public:
  StepCollector(const char* direction, std::vector<std::string>& problems)
      : direction_(direction), problems_(problems) {}

  // The first call for a number fixes the step's register and rule; later calls just append their
  // row. A mismatch is reported, yet the row still joins the step. A null row makes a step that
  // carries no field.
  void Add(int number, const TransferStep& step, const FieldRow* row) {
    auto [it, fresh] = steps_.try_emplace(number, step);
    TransferStep& at = it->second;
    if (!fresh && (at.kind != step.kind || at.address != step.address || at.layout != step.layout ||
                   at.mergesRead != step.mergesRead))
      problems_.push_back(std::string(direction_) + " step " + std::to_string(number) + " mixes registers " +
                          Hex(at.address) + " and " + Hex(step.address));
    if (row != nullptr) at.rows.push_back(row);
  }

  // The map is ordered by number, so its last key is the highest step so far.
  int Next() const { return steps_.empty() ? 0 : steps_.rbegin()->first + 1; }

  std::vector<TransferStep> Take(std::size_t expected) {
    std::vector<TransferStep> out;
    int want = 0;
    for (auto& [number, step] : steps_) {
      // Numbers 0, 1, 3 report step 2 as missing. A wider gap names just its first number, since
      // counting resumes after the step found.
      if (number != want)
        problems_.push_back(std::string(direction_) + " step " + std::to_string(want) + " is missing");
      want = number + 1;
      // The steps are moved out, so Take must be the last call on a collector.
      out.push_back(std::move(step));
    }
    if (out.size() != expected)
      problems_.push_back(std::string(direction_) + " has " + std::to_string(out.size()) + " steps, not " +
                          std::to_string(expected));
    return out;
  }

 private:
  const char* direction_;
  std::vector<std::string>& problems_;
  std::map<int, TransferStep> steps_;
};

TransferStep Step(StepKind kind, const Target& t, bool mergesRead = false) {
  TransferStep s;
  s.kind = kind;
  s.address = t.address;
  s.rule = t.rule;
  s.layout = t.layout;
  s.mergesRead = mergesRead;
  return s;
}

}  // namespace

// Turns a field read from a flag word into the value to hold. Under kAtMost, a field above the
// limit becomes 0 rather than the limit: with a limit of 5, 7 gives 0 and 5 stays 5.
double TakeField(const Target& t, std::uint32_t field) {
  switch (t.take) {
    case Take::kAsRead:
      return field;
    case Take::kIsOne:
      return field == 1 ? 1 : 0;
    case Take::kNonzero:
      return field != 0 ? 1 : 0;
    case Take::kAtMost:
      return field > t.takeLimit ? 0 : field;
  }
  return 0;
}

std::int64_t PutValue(const Target& t, double held) {
  if (t.put == Put::kOneIfNonzero) return held != 0 ? 1 : 0;
  return ToInt32(held);
}

TransferPlan BuildPlan(const FieldTable& table) {
  TransferPlan plan;
  StepCollector up("upload", plan.problems);
  StepCollector down("download", plan.problems);
  for (const FieldRow& row : table.rows) {
    const Target& t = row.target;
    if (t.kind == TargetKind::kView) continue;  // travels with the field it views
    const bool flags = t.kind == TargetKind::kFlagField;
    if (row.uploadStep != kNoStep)
      up.Add(row.uploadStep, Step(flags ? StepKind::kReadFlags : StepKind::kReadValue, t), &row);
    if (row.downloadStep == kNoStep) continue;
    if (!flags) {
      down.Add(row.downloadStep, Step(StepKind::kWriteValue, t), &row);
    } else if (t.merge == Merge::kReadChangeWrite) {
      // A read-change-write takes two consecutive numbers, n for the read and n + 1 for the write.
      // The row hangs on the write alone, and rows that share the word add the same pair again
      // without creating new steps.
      down.Add(row.downloadStep, Step(StepKind::kReadFlags, t), nullptr);
      down.Add(row.downloadStep + 1, Step(StepKind::kWriteFlags, t, true), &row);
    } else {
      down.Add(row.downloadStep, Step(StepKind::kWriteFlags, t), &row);
    }
  }
  // Must follow the row loop, because Next continues from the highest download step: after step 9,
  // the first address is read at 10 and written back at 11, the second uses 12 and 13.
  for (const std::uint16_t address : table.closingRewrite) {
    const int at = down.Next();
    TransferStep read;
    read.kind = StepKind::kReadBack;
    read.address = address;
    TransferStep write;
    write.kind = StepKind::kWriteBack;
    write.address = address;
    down.Add(at, read, nullptr);
    down.Add(at + 1, write, nullptr);
  }
  plan.upload = up.Take(table.uploadSteps);
  plan.download = down.Take(table.downloadSteps);
  return plan;
}

const TransferPlan& PlanOf(Record record) {
  // Both plans are built on the first call, whichever record is asked for, and the returned
  // reference stays valid until program exit.
  static const TransferPlan user = BuildPlan(UserFieldTable());
  static const TransferPlan vendor = BuildPlan(VendorFieldTable());
  return record == Record::kUser ? user : vendor;
}

// Values are stored step by step, so a failure leaves the record partly updated: steps before the
// failing one hold new values, the rest their old ones.
std::uint16_t Upload(RegisterPort& port, ParameterRecords& records, Record record) {
  const auto& steps = PlanOf(record).upload;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const TransferStep& step = steps[i];
    if (step.kind == StepKind::kReadFlags) {
      FieldList fields;
      if (ReadFlags(port, step.address, *step.layout, fields) != 0) return StepCode(i);
      for (const FieldRow* row : step.rows) records.Store(*row, TakeField(row->target, fields[row->target.field]));
    } else {
      double value = 0;
      if (ReadValue(port, step.address, *step.rule, value) != 0) return StepCode(i);
      // Rows on one step receive the same decoded value, and Store narrows it to each row's own
      // held type.
      for (const FieldRow* row : step.rows) records.Store(*row, value);
    }
  }
  return 0;
}

// The records are not changed. A failure ends the walk, so registers written by earlier steps keep
// their new values and the closing rewrites are not reached.
std::uint16_t Download(RegisterPort& port, ParameterRecords& records, Record record) {
  const auto& steps = PlanOf(record).download;
  FieldList readWord;        // the word a read-change-write read at the step before
  std::uint32_t readRaw = 0;  // the register a rewrite read at the step before
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const TransferStep& step = steps[i];
    std::uint16_t status = 0;
    switch (step.kind) {
      case StepKind::kWriteValue: {
        // One register takes one value, that of the row added first, which is the earliest in the
        // table.
        const FieldRow& row = *step.rows.front();
        status = WriteValue(port, step.address, *step.rule, records.Held(row));
        break;
      }
      case StepKind::kReadFlags:
        status = ReadFlags(port, step.address, *step.layout, readWord);
        break;
      case StepKind::kWriteFlags: {
        // When merging, the fields start from the word read one step earlier, so those no row
        // names go back as they were read.
        FieldList fields = step.mergesRead ? readWord : FieldList{};
        for (const FieldRow* row : step.rows)
          PutField(*step.layout, fields, row->target.field, PutValue(row->target, records.Held(*row)));
        status = WriteFlags(port, step.address, *step.layout, fields);
        break;
      }
      case StepKind::kReadBack:
        status = port.Read(step.address, readRaw);
        break;
      // BuildPlan puts this step straight after the read of the same address, so the register gets
      // back exactly what it held.
      case StepKind::kWriteBack:
        status = port.Write(step.address, readRaw);
        break;
      // BuildPlan puts this kind in upload lists only; the case keeps the switch complete.
      case StepKind::kReadValue:
        break;
    }
    if (status != 0) return StepCode(i);
  }
  return 0;
}

}  // namespace kx::params
