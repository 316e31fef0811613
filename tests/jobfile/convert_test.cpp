// Converting a job file from the base command forms to the extended ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "job_file_fixtures.h"
#include "jobfile/job_converter.h"
#include "jobfile/job_file_reader.h"
#include "wire/job_commands.h"

namespace kx::test {
namespace {

using jobfile::ClearByteSink;

// Checks the conversion at two levels: single commands passed straight to the converter, and whole
// files passed through the library call or the converter's file function. Single commands are
// gathered in a sink that keeps the bytes in memory. File tests write a source into a temporary
// folder, convert it, read the target back and count the files left behind. A target that fails on
// demand covers write errors at each block. Some tests also look at the list of loaded items,
// which a conversion empties once its source proves valid.
class CollectingSink final : public ClearByteSink {
 public:
  // Appends, so the result is whole even if the converter delivers one command in several calls,
  // such as a reference point command followed by its added bytes.
  void Put(std::span<const std::uint8_t> clear) override { bytes.insert(bytes.end(), clear.begin(), clear.end()); }
  Bytes bytes;
};

// Copies the command into a heap block of just its size. A vector could have spare capacity behind
// its last byte, where a memory checker might miss a read past the end.
Bytes Convert(const Bytes& command) {
  auto exact = std::make_unique<std::uint8_t[]>(command.size());
  std::copy(command.begin(), command.end(), exact.get());
  CollectingSink sink;
  jobfile::ConvertJobCommand(std::span<const std::uint8_t>(exact.get(), command.size()), sink);
  return sink.bytes;
}

// A case whose source and converted bytes are equal states that this command must pass through
// unchanged.
struct ConversionCase {
  const char* name;
  Bytes source;
  Bytes converted;
};

// Most conversions keep the length and change the code bytes, but a reference point command grows
// from 2 to 6 bytes. Axis codes 3 and 4 move down to 2 and 3, because code 2 with two values
// becomes a command of its own: 80 02 turns into 82 00 and A0 02 into A2 00. Power 2051 comes back
// as 2050, since the trip through the percentage lands just below 2051 and the fraction is cut
// off.
std::vector<ConversionCase> ConversionCases() {
  const Bytes v = P35(123456);
  const Bytes w = P35(-98765);
  return {
      {"MinPower1", {0xC6, 0x01, 0x3F, 0x7F}, {0xC0, 0x00, 0x3F, 0x7F}},
      {"MinPower2", {0xC6, 0x21, 0x7F, 0x7F}, {0xC0, 0x01, 0x7F, 0x7F}},
      {"MaxPower1", {0xC6, 0x02, 0x00, 0x00}, {0xC0, 0x10, 0x00, 0x00}},
      {"MaxPower2", {0xC6, 0x22, 0x01, 0x23}, {0xC0, 0x11, 0x01, 0x23}},
      {"ThroughPower1", {0xC6, 0x50, 0x40, 0x00}, {0xC0, 0x20, 0x40, 0x00}},
      {"ThroughPower2", {0xC6, 0x51, 0x3F, 0x7F}, {0xC0, 0x21, 0x3F, 0x7F}},
      // Through the percentage and back in double precision, truncated.
      {"PowerGoesThroughPercent", Cat({{0xC6, 0x01}, P14(2051)}), Cat({{0xC0, 0x00}, P14(2050)})},
      {"LayerMinPower1", {0xC6, 0x31, 0x05, 0x7F, 0x7F}, {0xC1, 0x00, 0x05, 0x7F, 0x7F}},
      {"LayerMinPower2", {0xC6, 0x41, 0x06, 0x3F, 0x7F}, {0xC1, 0x01, 0x06, 0x3F, 0x7F}},
      {"LayerMaxPower1", {0xC6, 0x32, 0x07, 0x00, 0x00}, {0xC1, 0x10, 0x07, 0x00, 0x00}},
      {"LayerMaxPower2", {0xC6, 0x42, 0x05, 0x7F, 0x7F}, {0xC1, 0x11, 0x05, 0x7F, 0x7F}},
      {"RefPoint10", {0xD8, 0x10}, {0xD8, 0x10, 0xCA, 0x30, 0x32, 0x20}},
      {"RefPoint11", {0xD8, 0x11}, {0xD8, 0x11, 0xCA, 0x30, 0x32, 0x20}},
      {"RefPoint12", {0xD8, 0x12}, {0xD8, 0x12, 0xCA, 0x30, 0x32, 0x20}},
      {"AxisCode0", Cat({{0x80, 0x00}, v}), Cat({{0x80, 0x00}, v})},
      {"AxisCode1", Cat({{0x80, 0x01}, w}), Cat({{0x80, 0x01}, w})},
      {"AxisCode3", Cat({{0x80, 0x03}, v}), Cat({{0x80, 0x02}, v})},
      {"AxisCode4", Cat({{0x80, 0x04}, w}), Cat({{0x80, 0x03}, w})},
      {"AxisLineCode3", Cat({{0xA0, 0x03}, v}), Cat({{0xA0, 0x02}, v})},
      {"AxisPair", Cat({{0x80, 0x02}, v, w}), Cat({{0x82, 0x00}, v, w})},
      {"AxisLinePair", Cat({{0xA0, 0x02}, w, v}), Cat({{0xA2, 0x00}, w, v})},
      {"AxisLargestValues", Cat({{0x80, 0x03}, P35(2147483647)}), Cat({{0x80, 0x02}, P35(2147483647)})},
      {"AxisSmallestValue", Cat({{0x80, 0x04}, P35(-2147483647 - 1)}), Cat({{0x80, 0x03}, P35(-2147483647 - 1)})},
      {"AxisAbsoluteFormUnchanged", Cat({{0x80, 0x08}, v}), Cat({{0x80, 0x08}, v})},
      {"AxisCode5Unchanged", Cat({{0x80, 0x05}, v}), Cat({{0x80, 0x05}, v})},
      {"AxisPairWithOneValueUnchanged", Cat({{0x80, 0x02}, v}), Cat({{0x80, 0x02}, v})},
      {"StartProcessUnchanged", {0xD8, 0x00}, {0xD8, 0x00}},
      {"MoveUnchanged", Cat({{0x88}, v, w}), Cat({{0x88}, v, w})},
      {"ImmediatePowerUnchanged", {0xC7, 0x3F, 0x7F}, {0xC7, 0x3F, 0x7F}},
      {"ExtendedFormUnchanged", {0xC0, 0x00, 0x3F, 0x7F}, {0xC0, 0x00, 0x3F, 0x7F}},
      {"OtherPowerSubUnchanged", {0xC6, 0x10, 0x00, 0x00, 0x00, 0x00, 0x01}, {0xC6, 0x10, 0x00, 0x00, 0x00, 0x00, 0x01}},
      {"EndUnchanged", {0xD7}, {0xD7}},
  };
}

class ConvertCommandTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConvertCommandTest, WritesTheExtendedForm) {
  EXPECT_EQ(Convert(GetParam().source), GetParam().converted);
}

// A command cut short of what its conversion reads is copied as it stands; the command
// sits in a heap block of its exact size, so a read past its end is caught.
TEST_P(ConvertCommandTest, TruncatedCommandIsCopiedUnchanged) {
  const Bytes& source = GetParam().source;
  // Tries each shorter length from one byte up: C6 01 3F 7F is cut to 1, 2 and 3 bytes. The
  // single-byte end command has no shorter form, so its loop does not run.
  for (std::size_t n = 1; n < source.size(); ++n) {
    const Bytes cut(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_EQ(Convert(cut), cut) << n << " bytes";
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, ConvertCommandTest, ::testing::ValuesIn(ConversionCases()),
                         [](const auto& p) { return std::string(p.param.name); });

// Sizes the buffer for the encoded form first, then lets the encoder fill it and trims it to the
// length the encoder returns. The encoder runs before the resize, since its result is the
// argument.
Bytes FlagInfo(const Bytes& data) {
  Bytes out(wire::FlagInfoCommandLength(data.size()));
  out.resize(wire::EncodeFlagInfo(data, out));
  return out;
}

class ConvertFileTest : public ::testing::Test {
 protected:
  // Writes the given clear bytes as a job file in the temporary folder and returns its path, so a
  // call can be used directly as the source argument.
  std::string Job(const char* name, const Bytes& clear) {
    const std::string path = dir_.File(name);
    WriteJob(path, clear);
    return path;
  }
  // Counts the entries directly inside the folder. Tests compare it with the number of files they
  // expect, so a leftover work file would show up even under an unknown name.
  std::size_t FilesInDir() const {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_.Path())) ++n;
    return n;
  }
  TempDir dir_;
};

// Mixes commands that grow, keep their length or pass through, so a wrong length for any one of
// them would shift all that follow. The result must also be accepted by the library's own check
// and load.
TEST_F(ConvertFileTest, ConvertsCommandByCommandAndCopiesFlagInformation) {
  const Bytes flags = FlagInfo({1, 2, 3, 4, 5});
  const Bytes source = Cat({kStart, {0xD8, 0x12}, {0xC6, 0x01, 0x3F, 0x7F}, flags, {0xC6, 0x42, 0x05, 0x7F, 0x7F},
                             Cat({{0x80, 0x03}, P35(1000)}), kEnd});
  const Bytes expected = Cat({kStart, {0xD8, 0x12, 0xCA, 0x30, 0x32, 0x20}, {0xC0, 0x00, 0x3F, 0x7F}, flags,
                               {0xC1, 0x11, 0x05, 0x7F, 0x7F}, Cat({{0x80, 0x02}, P35(1000)}), kEnd});
  const std::string target = dir_.File("out.u");
  ASSERT_EQ(KX_UFile_OudToOuE(Job("in.u", source).c_str(), target.c_str()), 0);
  EXPECT_EQ(ReadJob(target), expected);
  EXPECT_EQ(KX_IsValidUFile(target.c_str()), 0);
  EXPECT_EQ(KX_UFile_Load(target.c_str()), 0);
}

// The data bytes of flag information are copied, never cut as commands, and the command
// right after it is converted as usual.
TEST_F(ConvertFileTest, FlagInformationIsCopiedByteForByte) {
  // The data looks like a power command and a reference point command. If it were cut into
  // commands, 0xC6 0x01 would be rewritten and the bytes would no longer match.
  const Bytes flags = FlagInfo({0xC6, 0x01, 0x3F, 0x7F, 0xD8, 0x12, 0xFF});
  const Bytes source = Cat({kStart, flags, {0xD8, 0x10}, kEnd});
  const std::string target = dir_.File("out.u");
  ASSERT_EQ(KX_UFile_OudToOuE(Job("in.u", source).c_str(), target.c_str()), 0);
  EXPECT_EQ(ReadJob(target), Cat({kStart, flags, {0xD8, 0x10, 0xCA, 0x30, 0x32, 0x20}, kEnd}));
}

// Flag information longer than the sink's block still goes through whole.
TEST_F(ConvertFileTest, LongFlagInformationIsCopiedWhole) {
  // 16380 is the largest multiple of five that fits the 14-bit length, whose top value is 16383.
  // The command is put together by hand to reach exactly that size.
  const Bytes flags = Cat({{0xF1, 0x05}, P14(16380), Bytes(16380, 0x11)});
  const Bytes source = Cat({kStart, flags, kEnd});
  const std::string target = dir_.File("out.u");
  ASSERT_EQ(KX_UFile_OudToOuE(Job("in.u", source).c_str(), target.c_str()), 0);
  EXPECT_EQ(ReadJob(target), source);
}

// Holds just the damaged flag command; the test puts a good command before it and the end after
// it.
struct MalformedCase {
  const char* name;
  Bytes flagCommand;
};

// Takes the temporary folder and helpers from ConvertFileTest and adds the parameter, so the
// damaged commands run through the same file path as the good ones.
class MalformedFlagInfoTest : public ConvertFileTest, public ::testing::WithParamInterface<MalformedCase> {};

// A conversion that has to stop is no success, and leaves no target behind; a file that
// was there keeps its contents.
TEST_P(MalformedFlagInfoTest, GivesFiveAndNoTarget) {
  // The power command in front is valid and gets converted first, so the stop comes when there may
  // already be output to throw away.
  const Bytes source = Cat({kStart, {0xC6, 0x01, 0x3F, 0x7F}, GetParam().flagCommand, kEnd});
  const std::string input = Job("in.u", source);
  const std::string fresh = dir_.File("fresh.u");
  EXPECT_EQ(KX_UFile_OudToOuE(input.c_str(), fresh.c_str()), 5);
  EXPECT_FALSE(std::filesystem::exists(fresh));
  // The old contents differ from anything this source could give, so the comparison below can tell
  // an untouched file from a rewritten one.
  const std::string existing = Job("existing.u", {0xD8, 0x00, 0xD7});
  EXPECT_EQ(KX_UFile_OudToOuE(input.c_str(), existing.c_str()), 5);
  EXPECT_EQ(ReadJob(existing), (Bytes{0xD8, 0x00, 0xD7}));
  // Converting a file onto itself never loses it.
  EXPECT_EQ(KX_UFile_OudToOuE(input.c_str(), input.c_str()), 5);
  EXPECT_EQ(ReadJob(input), source);
  // The source and existing.u are the two files; neither fresh.u nor a work file may remain.
  EXPECT_EQ(FilesInDir(), 2u);
}

// Each case breaks a different rule: a length of 0, a length of 7 that is no multiple of five, a
// length of 500 that is a multiple but has 10 data bytes behind it, and no length at all.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedFlagInfoTest,
    ::testing::Values(MalformedCase{"LengthZero", Cat({{0xF1, 0x05}, P14(0)})},
                      MalformedCase{"LengthNotMultipleOfFive", Cat({{0xF1, 0x05}, P14(7), Bytes(7, 0x01)})},
                      MalformedCase{"RunsPastTheEnd", Cat({{0xF1, 0x05}, P14(500), Bytes(10, 0x01)})},
                      MalformedCase{"NoLength", Bytes{0xF1, 0x05}}),
    [](const auto& p) { return std::string(p.param.name); });

// Source and target share a path, so the source must be read to its end before the result takes
// its place. A single file afterwards shows that nothing extra is left.
TEST_F(ConvertFileTest, ConvertingOntoTheSourceReplacesIt) {
  const std::string path = Job("in.u", Cat({kStart, {0xD8, 0x11}, kEnd}));
  ASSERT_EQ(KX_UFile_OudToOuE(path.c_str(), path.c_str()), 0);
  EXPECT_EQ(ReadJob(path), Cat({kStart, {0xD8, 0x11, 0xCA, 0x30, 0x32, 0x20}, kEnd}));
  EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(ConvertFileTest, StatusesAndWhatTheyDoToTheList) {
  // Start, one command and end load as three items, the number checked below.
  const std::string good = Job("good.u", Cat({kStart, {0xE7, 0x00}, kEnd}));
  ASSERT_EQ(KX_UFile_Load(good.c_str()), 0);
  const std::string target = dir_.File("out.u");
  EXPECT_EQ(KX_UFile_OudToOuE(dir_.File("missing.u").c_str(), target.c_str()), 1);
  EXPECT_EQ(KX_UFile_OudToOuE(nullptr, target.c_str()), 1);
  // This file can be read but does not begin with kStart, which gives 2 instead of the 1 for a
  // source that cannot be opened.
  EXPECT_EQ(KX_UFile_OudToOuE(Job("other.u", {0xE6, 0x01, 0xD7}).c_str(), target.c_str()), 2);
  EXPECT_EQ(AllItems().size(), 3u) << "statuses 1 and 2 keep the items";
  // Here the source is valid and the target is not. The items are gone afterwards although the
  // conversion failed, so the checks that need a filled list have to come before this call.
  EXPECT_EQ(KX_UFile_OudToOuE(good.c_str(), dir_.File("no/such/folder.u").c_str()), 4);
  EXPECT_EQ(KX_UFile_OudToOuE(good.c_str(), nullptr), 4);
  EXPECT_TRUE(AllItems().empty()) << "a valid source empties the items";
  // Loads the items again; the list is already empty at this point, and without this the last
  // check would pass whatever the conversion did.
  ASSERT_EQ(KX_UFile_Load(good.c_str()), 0);
  ASSERT_EQ(KX_UFile_OudToOuE(good.c_str(), target.c_str()), 0);
  EXPECT_TRUE(AllItems().empty());
}

// A target whose writes fail after a given number of blocks.
class FailingTarget final : public jobfile::JobTargetFile {
 public:
  FailingTarget(int failAt, int* writes, bool* committed) : failAt_(failAt), writes_(writes), committed_(committed) {}
  // Counts the failing call too, and compares the count from before it: with failAt 2 the third
  // write fails. A failAt of -1 matches no count, so every write succeeds.
  bool Write(std::span<const std::uint8_t>) override { return (*writes_)++ != failAt_; }
  // Reports through committed whether a real target would have put its file in place. That holds
  // just when Discard was not called before.
  bool Close() override {
    *committed_ = !discarded_;
    return !discarded_;
  }
  void Discard() override { discarded_ = true; }

 private:
  int failAt_;
  // The counters live in the test and not here, because the converter is given the target and the
  // test still reads them after the conversion has returned.
  int* writes_;
  bool* committed_;
  bool discarded_ = false;
};

// Every write that fails, wherever it comes, gives 4 and puts no file in place.
TEST_F(ConvertFileTest, WriteFailureAtEveryBlockGivesFour) {
  Bytes clear = kStart;
  // 12000 commands of 4 bytes make 48000 bytes, enough for several writes; the check for at least
  // four blocks below guards against a source too small to test anything but the first and last.
  for (int i = 0; i < 12000; ++i) clear.insert(clear.end(), {0xC6, 0x01, 0x3F, 0x7F});
  clear.push_back(0xD7);
  const std::string source = Job("big.u", clear);
  int blocks = 0;
  bool committed = false;
  // A first run without a failure counts the writes, so the loop covers every block without
  // knowing the block size.
  ASSERT_EQ(jobfile::ConvertJobFile(source, dir_.File("out.u"), nullptr,
                                    [&](const std::string&) { return std::make_unique<FailingTarget>(-1, &blocks, &committed); }),
            0);
  ASSERT_TRUE(committed);
  ASSERT_GE(blocks, 4);
  // Runs from the first write to the last one counted, including the final write that carries the
  // remaining bytes.
  for (int failAt = 0; failAt < blocks; ++failAt) {
    int writes = 0;
    // Cleared for each round; the successful first run left it true, and the check below would
    // otherwise read that old value.
    committed = false;
    EXPECT_EQ(jobfile::ConvertJobFile(source, dir_.File("out.u"), nullptr,
                                      [&](const std::string&) {
                                        return std::make_unique<FailingTarget>(failAt, &writes, &committed);
                                      }),
              4)
        << "failing write " << failAt;
    EXPECT_FALSE(committed) << "failing write " << failAt;
  }
}

}  // namespace
}  // namespace kx::test
