#include "jobfile/job_converter.h"

#include <algorithm>
#include <array>
#include <utility>

#include "jobfile/job_file_format.h"
#include "platform/files.h"
#include "wire/job_commands.h"
#include "wire/packing.h"
#include "wire/scramble.h"

namespace kx::jobfile {
namespace {

using wire::JobCommandId;
using wire::LayoutOf;

// Selects the branch of ConvertJobCommand that builds the replacement. The two power kinds differ
// in where the power stands: first argument, or second behind the layer.
enum class Conversion : std::uint8_t { kPower, kLayerPower, kAxisMove, kRefPoint };

struct ConversionRow {
  JobCommandId from;  // a base form; a shorter command is copied unchanged
  Conversion how;
  JobCommandId to;        // the extended form (of a single axis, for the axis moves)
  // Read only in the axis-move branch; the other rows fill it with kCount.
  JobCommandId toPair;    // the axis moves of X and Y together
  // Both lasers share one extended command, so the number that the base command byte implied has
  // to travel in the new sub-command.
  std::uint16_t laser;    // of the power forms
};

constexpr ConversionRow kConversions[] = {
    {JobCommandId::kAxisMove, Conversion::kAxisMove, JobCommandId::kAxisMove, JobCommandId::kAxisMoveXY, 0},
    {JobCommandId::kAxisLine, Conversion::kAxisMove, JobCommandId::kAxisLine, JobCommandId::kAxisLineXY, 0},
    {JobCommandId::kMinPower1, Conversion::kPower, JobCommandId::kMinPowerEx, JobCommandId::kCount, 1},
    {JobCommandId::kMinPower2, Conversion::kPower, JobCommandId::kMinPowerEx, JobCommandId::kCount, 2},
    {JobCommandId::kMaxPower1, Conversion::kPower, JobCommandId::kMaxPowerEx, JobCommandId::kCount, 1},
    {JobCommandId::kMaxPower2, Conversion::kPower, JobCommandId::kMaxPowerEx, JobCommandId::kCount, 2},
    {JobCommandId::kThroughPower1, Conversion::kPower, JobCommandId::kThroughPowerEx, JobCommandId::kCount, 1},
    {JobCommandId::kThroughPower2, Conversion::kPower, JobCommandId::kThroughPowerEx, JobCommandId::kCount, 2},
    {JobCommandId::kLayerMinPower1, Conversion::kLayerPower, JobCommandId::kLayerMinPowerEx, JobCommandId::kCount, 1},
    {JobCommandId::kLayerMinPower2, Conversion::kLayerPower, JobCommandId::kLayerMinPowerEx, JobCommandId::kCount, 2},
    {JobCommandId::kLayerMaxPower1, Conversion::kLayerPower, JobCommandId::kLayerMaxPowerEx, JobCommandId::kCount, 1},
    {JobCommandId::kLayerMaxPower2, Conversion::kLayerPower, JobCommandId::kLayerMaxPowerEx, JobCommandId::kCount, 2},
    {JobCommandId::kRefPointMode10, Conversion::kRefPoint, JobCommandId::kRefPointExtra, JobCommandId::kCount, 0},
    {JobCommandId::kRefPointMode11, Conversion::kRefPoint, JobCommandId::kRefPointExtra, JobCommandId::kCount, 0},
    {JobCommandId::kRefPointMode12, Conversion::kRefPoint, JobCommandId::kRefPointExtra, JobCommandId::kCount, 0},
};

// The units each conversion reads its base form by and writes its extended form by, known
// while compiling: a file converts command by command. Checked against the table's rows.
constexpr wire::JobUnit kPowerUnit = wire::JobUnit::kPower;
constexpr wire::JobUnit kLayerPowerExUnit = wire::JobUnit::kPowerClamped;
constexpr wire::JobUnit kAxisUnit = wire::JobUnit::kMicronNearest;

constexpr bool AllArgumentsIn(JobCommandId id, wire::JobUnit unit) {
  const wire::JobCommandLayout& layout = LayoutOf(id);
  for (std::size_t i = 0; i < layout.argCount; ++i)
    if (layout.args[i].unit != unit) return false;
  return true;
}

constexpr bool ConversionsHaveTheirUnits() {
  for (const auto& row : kConversions) {
    switch (row.how) {
      case Conversion::kPower:
        if (!AllArgumentsIn(row.from, kPowerUnit) || !AllArgumentsIn(row.to, kPowerUnit)) return false;
        break;
      case Conversion::kLayerPower:
        if (wire::UnitOf(row.from, 0) != wire::JobUnit::kRaw || wire::UnitOf(row.to, 0) != wire::JobUnit::kRaw ||
            wire::UnitOf(row.from, 1) != kPowerUnit || wire::UnitOf(row.to, 1) != kLayerPowerExUnit)
          return false;
        break;
      case Conversion::kAxisMove:
        if (!AllArgumentsIn(row.from, kAxisUnit) || !AllArgumentsIn(row.to, kAxisUnit) ||
            !AllArgumentsIn(row.toPair, kAxisUnit))
          return false;
        break;
      case Conversion::kRefPoint: break;
    }
  }
  return AllArgumentsIn(JobCommandId::kAxisMovePair, kAxisUnit) &&
         AllArgumentsIn(JobCommandId::kAxisLinePair, kAxisUnit);
}
static_assert(ConversionsHaveTheirUnits());

// A carried integer read back by one unit and written again by another, as a host's value
// would go.
template <wire::JobUnit From, wire::JobUnit To>
constexpr std::int64_t Reconverted(std::int64_t carried) {
  return wire::ToCarried<To>(wire::ToHost<From>(carried));
}

// The extended codes of the base axis codes 0, 1, 3, 4 (axes 1 to 4); code 2 is X and Y.
constexpr std::int16_t kExtendedAxisCode[] = {0x00, 0x01, -1, 0x02, 0x03};
// Has to agree with the -1 entry of kExtendedAxisCode: this code selects the longer pair layout,
// and the -1 entry then uses the second value decoded through it.
constexpr std::uint8_t kPairCode = 2;
// What follows a reference-point command in the extended form.
constexpr std::int64_t kRefPointExtraValue = 0x3220;

// Expects at least one byte, as c[0] is read unchecked; ConvertJobCommand keeps empty commands
// away. Null means that the command has no conversion.
const ConversionRow* FindConversion(std::span<const std::uint8_t> c) {
  for (const auto& row : kConversions) {
    const wire::JobCommandLayout& layout = LayoutOf(row.from);
    if (layout.command != c[0]) continue;
    if (!layout.hasSub || (c.size() > 1 && (c[1] & layout.subMask) == (layout.sub & layout.subMask)))
      return &row;
  }
  return nullptr;
}

}  // namespace

void ConvertJobCommand(std::span<const std::uint8_t> c, ClearByteSink& out) {
  const ConversionRow* row = c.empty() ? nullptr : FindConversion(c);
  const wire::JobCommandLayout* layout = row ? &LayoutOf(row->from) : nullptr;
  if (row != nullptr && row->how == Conversion::kAxisMove && c.size() > 1 && c[1] == kPairCode)
    layout = &LayoutOf(row->from == JobCommandId::kAxisMove ? JobCommandId::kAxisMovePair
                                                        : JobCommandId::kAxisLinePair);
  if (row == nullptr || c.size() < layout->length) {
    out.Put(c);
    return;
  }
  const auto a = wire::DecodeJobArgs(*layout, c);
  switch (row->how) {
    case Conversion::kAxisMove: {
      const std::uint8_t code = c[1];
      if (code >= std::size(kExtendedAxisCode)) break;
      const auto axis = [&](std::size_t i) { return Reconverted<kAxisUnit, kAxisUnit>(a[i]); };
      if (kExtendedAxisCode[code] < 0) {
        out.Put(wire::EncodeJobCommand(row->toPair, {axis(0), axis(1)}).View());
      } else {
        const auto sub = static_cast<std::uint8_t>(kExtendedAxisCode[code]);
        out.Put(wire::EncodeJobCommand(row->to, {axis(0)}, sub).View());
      }
      return;
    }
    case Conversion::kPower:
      out.Put(wire::EncodeJobCommand(row->to, {Reconverted<kPowerUnit, kPowerUnit>(a[0])},
                                     wire::LaserNibble(row->laser))
                  .View());
      return;
    case Conversion::kLayerPower:
      out.Put(wire::EncodeJobCommand(row->to, {a[0], Reconverted<kPowerUnit, kLayerPowerExUnit>(a[1])},
                                     wire::LaserNibble(row->laser))
                  .View());
      return;
    case Conversion::kRefPoint:
      out.Put(c);
      out.Put(wire::EncodeJobCommand(row->to, {kRefPointExtraValue}).View());
      return;
  }
  out.Put(c);
}

// Bytes ahead of the first command byte are dropped, as are those between flag information and the
// next command. When false is returned, earlier commands are already in `out`, so the caller has
// to discard what it received.
bool ConvertJobCommands(std::span<const std::uint8_t> clear, ClearByteSink& out) {
  const std::size_t n = clear.size();
  std::size_t i = 0;
  while (i < n && !IsCommandByte(clear[i])) ++i;
  while (i < n) {
    const wire::JobCommandLayout& flagInfo = LayoutOf(JobCommandId::kFlagInfo);
    if (clear[i] == flagInfo.command && i + 1 < n && clear[i + 1] == flagInfo.sub) {
      // Its length bytes must be there and be data bytes, its data within the file.
      if (i + kFlagInfoHeadBytes > n || IsCommandByte(clear[i + 2]) || IsCommandByte(clear[i + 3]))
        return false;
      // The end of flag information comes from its length field, not from a search for the next
      // command byte.
      const std::size_t length = wire::Unpack14(clear[i + 2], clear[i + 3]);
      // The head was found to lie within n, so the subtraction cannot wrap. A length of zero
      // counts as malformed too.
      if (length == 0 || length % kFlagInfoBytesPerWord != 0 || length > n - i - kFlagInfoHeadBytes) return false;
      out.Put(clear.subspan(i, kFlagInfoHeadBytes + length));
      i += kFlagInfoHeadBytes + length;
      while (i < n && !IsCommandByte(clear[i])) ++i;
      continue;
    }
    // The end must lie beyond i, or the loop would not advance.
    const std::size_t end = CommandEnd(clear, i);
    ConvertJobCommand(clear.subspan(i, end - i), out);
    i = end;
  }
  return true;
}

std::uint16_t ConvertJobFile(const std::string& source, const std::string& target,
                             const std::function<void()>& onValidSource,
                             const JobTargetFactory& createTarget) {
  platform::InputFile file;
  if (!file.Open(source)) return kSourceCannotOpen;
  if (JudgeJobFile(file) != kJobFile) return kSourceNotJobFile;
  // An empty function would throw if called. The callback runs before the data is read, so the
  // conversion can still end with status 3, 4 or 5 after it.
  if (onValidSource) onValidSource();
  auto data = file.ReadRest();
  // The source is fully in memory and closed before the target is created, which is what allows
  // both to be the same file.
  file.Close();
  if (!data) return kSourceCannotRead;
  wire::LinkUnscramble(*data);

  // The target is written beside its place and put there whole, so a stopped conversion
  // leaves nothing behind, not even when the target names the source itself.
  auto targetFile = createTarget(platform::ResolveLinks(target));
  if (!targetFile) return kTargetNotWritten;
  ScrambledFileOutput output(std::move(targetFile));
  if (!ConvertJobCommands(*data, output)) {
    // Commands before the malformed one have already been put into the output, so it must not be
    // closed as a finished file.
    output.Abandon();
    return kMalformedFlagInfo;
  }
  // No result of the single puts is looked at during the walk, so a failure to write is reported
  // here.
  return output.Close() ? kConverted : kTargetNotWritten;
}

}  // namespace kx::jobfile
