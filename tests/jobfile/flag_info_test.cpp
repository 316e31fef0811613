// Reading flag information back from a job file.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "job_file_fixtures.h"
#include "wire/job_commands.h"

namespace kx::test {
namespace {

// Builds small job files around a flag-information command and checks what KX_UFile_GetFlagInfo
// reads from them. Bytes go either through the real encoder or through a raw builder whose stated
// length may contradict its words; JobWithAt then places the command at a chosen offset in a file
// of a chosen size. The table test writes each file, calls the reader with patterned buffers, and
// checks the delivered bytes on success and untouched buffers on failure.
Bytes FlagInfo(const Bytes& data) {
  Bytes out(wire::FlagInfoCommandLength(data.size()));
  out.resize(wire::EncodeFlagInfo(data, out));
  return out;
}

// A flag-information command with an arbitrary stated length and `words` words after it.
Bytes RawFlagInfo(std::uint32_t statedLength, std::size_t words) {
  // The stated length is taken as given: 15 with one word describes a command that runs past its
  // own data.
  Bytes out = Cat({{0xF1, 0x05}, P14(statedLength)});
  for (std::size_t w = 0; w < words; ++w) {
    // Word w consists of four equal bytes w + 1, the same bytes that Words(count) expects. Even
    // the 101st word, 0x65656565, stays positive as a 32-bit integer.
    const Bytes word = P35(static_cast<std::int32_t>(0x01010101u * static_cast<std::uint32_t>(w + 1)));
    out.insert(out.end(), word.begin(), word.end());
  }
  return out;
}

// D8 00, one-byte filler commands up to `at`, the command, filler, and D7 as byte
// `total` - 1 (or right after the command when total is 0).
Bytes JobWithAt(const Bytes& command, std::size_t at, std::size_t total = 0) {
  Bytes job = kStart;
  while (job.size() < at) job.push_back(0xF0);
  // The command starts exactly at `at` as long as `at` is not below the two bytes of kStart; a
  // smaller value puts it right behind them.
  job.insert(job.end(), command.begin(), command.end());
  while (job.size() + 1 < total) job.push_back(0xF0);
  job.push_back(0xD7);
  return job;
}

struct FlagCase {
  const char* name;
  Bytes job;
  std::uint16_t status;
  Bytes expected;  // the host's bytes on status 0
};

Bytes Words(std::size_t count) {
  Bytes out;
  for (std::size_t w = 0; w < count; ++w)
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(w + 1));
  return out;
}

// The offsets sit on the edges of the search. In a file of 1000 bytes a command at 899 is found
// and one at 900 is not, while a very short file is searched whole. A hundred words take 4 + 500
// bytes: at offset 2 they fit the window, at 600 they would end at 1104 and are refused. A 101st
// word would need 404 bytes, more than the host's 400.
std::vector<FlagCase> FlagCases() {
  // Five bytes do not fill two words, so they come back as eight, with three zeros as padding.
  const Bytes five = {1, 2, 3, 4, 5};
  return {
      {"FiveBytesNearTheStart", JobWithAt(FlagInfo(five), 2, 300), 0, {1, 2, 3, 4, 5, 0, 0, 0}},
      {"ShortFileIsSearchedWhole", JobWithAt(FlagInfo(five), 2), 0, {1, 2, 3, 4, 5, 0, 0, 0}},
      {"LastPlaceBeforeTheMargin", JobWithAt(RawFlagInfo(5, 1), 899, 1000), 0, Words(1)},
      {"WithinTheMarginOfTheEnd", JobWithAt(RawFlagInfo(5, 1), 900, 1000), 4, {}},
      {"StartsAt950Of1000", JobWithAt(RawFlagInfo(5, 1), 950, 1000), 4, {}},
      {"HundredWords", JobWithAt(RawFlagInfo(500, 100), 2, 1024), 0, Words(100)},
      {"MoreThanHundredWords", JobWithAt(RawFlagInfo(505, 101), 2, 1024), 4, {}},
      {"LengthZero", JobWithAt(RawFlagInfo(0, 0), 2, 300), 4, {}},
      {"LengthNotMultipleOfFive", JobWithAt(RawFlagInfo(7, 2), 2, 300), 4, {}},
      {"ReachesPastTheFileEnd", JobWithAt(RawFlagInfo(15, 1), 2), 4, {}},
      {"ReachesPastTheWindow", JobWithAt(RawFlagInfo(500, 100), 600, 2000), 4, {}},
      {"BeyondTheWindow", JobWithAt(FlagInfo(five), 1100, 1500), 4, {}},
      {"NoFlagInformation", JobWithAt({0xF1, 0x08, 0x07}, 2, 300), 4, {}},
      {"LengthBytesMissing", Bytes{0xD8, 0x00, 0xF1, 0x05, 0xD7}, 4, {}},
      // 00 F0 would read as 240, but F0 is the next command: the command has no length.
      {"LengthByteIsACommand", JobWithAt({0xF1, 0x05, 0x00}, 2, 300), 4, {}},
  };
}

class FlagInfoTest : public ::testing::TestWithParam<FlagCase> {
 protected:
  TempDir dir_;
};

TEST_P(FlagInfoTest, GivesTheHostsBytes) {
  const auto& c = GetParam();
  const std::string path = dir_.File("job.u");
  WriteJob(path, c.job);
  // Exactly the documented 400 bytes, on the heap, so any write beyond is caught.
  auto buffer = std::make_unique<std::uint8_t[]>(400);
  std::memset(buffer.get(), 0xEE, 400);
  std::uint16_t count = 0xBEEF;
  ASSERT_EQ(KX_UFile_GetFlagInfo(path.c_str(), buffer.get(), &count), c.status);
  if (c.status != 0) {
    // A failing call must leave both the count and the buffer as they were.
    EXPECT_EQ(count, 0xBEEF);
    for (int i = 0; i < 400; ++i) ASSERT_EQ(buffer[i], 0xEE) << i;
    return;
  }
  // Fatal on purpose: the next line reads `count` bytes from the buffer, so a wrong count must
  // stop the test first.
  ASSERT_EQ(count, c.expected.size());
  EXPECT_EQ(Bytes(buffer.get(), buffer.get() + count), c.expected);
  for (std::size_t i = count; i < 400; ++i) ASSERT_EQ(buffer[i], 0xEE) << i;
}

INSTANTIATE_TEST_SUITE_P(Files, FlagInfoTest, ::testing::ValuesIn(FlagCases()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(FlagInfoFailureTest, MissingArgumentsUnreadableAndForeignFiles) {
  TempDir dir;
  const std::string job = dir.File("job.u");
  // A valid file, so each status 1 from it below is due to the missing argument; the successful
  // read at the end confirms it.
  WriteJob(job, JobWithAt(FlagInfo({9}), 2));
  const std::string other = dir.File("other.u");
  // Readable, but it does not begin with D8 00, which must give 2 and not the 1 of an unreadable
  // file.
  WriteJob(other, {0xE6, 0x01, 0xD7});
  std::uint8_t buffer[400];
  std::uint16_t count = 0;
  EXPECT_EQ(KX_UFile_GetFlagInfo(nullptr, buffer, &count), 1);
  EXPECT_EQ(KX_UFile_GetFlagInfo(job.c_str(), nullptr, &count), 1);
  EXPECT_EQ(KX_UFile_GetFlagInfo(job.c_str(), buffer, nullptr), 1);
  EXPECT_EQ(KX_UFile_GetFlagInfo(dir.File("missing.u").c_str(), buffer, &count), 1);
  EXPECT_EQ(KX_UFile_GetFlagInfo(other.c_str(), buffer, &count), 2);
  ASSERT_EQ(KX_UFile_GetFlagInfo(job.c_str(), buffer, &count), 0);
  // The single byte 9 is delivered as one whole word.
  EXPECT_EQ(count, 4);
  EXPECT_EQ(buffer[0], 9);
}

}  // namespace
}  // namespace kx::test
