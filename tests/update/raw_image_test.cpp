// Raw image files: the extension, size class and ".HEX" checks, and the stored form.
#include <gtest/gtest.h>

#include <filesystem>

#include "kxlib.h"
#include "support/sim_session.h"
#include "update/raw_image.h"
#include "update_fixtures.h"

namespace kx::test {
namespace {

struct ValidCase {
  const char* name;
  const char* file;
  std::size_t size;
  std::uint16_t sizeClass;
  std::uint16_t expected;
};

void PrintTo(const ValidCase& c, std::ostream* os) { *os << c.name; }

// The limits double with the class: 262144, 524288 and 1048576 bytes for 0, 1 and 2, each limit
// itself still accepted. A file too large gives 2, while a wrong extension or an unknown class
// gives 1. An empty file passes, as there is no lower limit here.
const ValidCase kValidCases[] = {
    {"BinAtLimit", "fw.bin", 262144, 0, 0},
    {"BinAboveLimit", "fw.bin", 262145, 0, 2},
    {"UpdUpperCase", "FW.UPD", 524288, 1, 0},
    {"UpdAboveClassOne", "fw.Upd", 524289, 1, 2},
    {"BinClassTwo", "fw.bIn", 1048576, 2, 0},
    {"Empty", "fw.bin", 0, 0, 0},
    {"NoDot", "firmware", 10, 0, 1},
    {"OtherExtension", "fw.txt", 10, 0, 1},
    {"DotInFolderOnly", "v1.2/firmware", 10, 0, 1},
    {"ClassThree", "fw.bin", 10, 3, 1},
};

class IsUpdateFileValidTest : public ::testing::TestWithParam<ValidCase> {};

TEST_P(IsUpdateFileValidTest, JudgesExtensionClassAndSize) {
  const ValidCase& c = GetParam();
  TempDir dir;
  // A case may name a folder too, as "v1.2/firmware" does, and the file cannot be written until
  // that folder exists. For the other cases the folder is already there, which create_directories
  // accepts.
  std::filesystem::create_directories(std::filesystem::path(dir.File(c.file)).parent_path());
  WriteBytes(dir.File(c.file), Bytes(c.size, 0x5A));
  EXPECT_EQ(KX_IsUpdateFileValid(dir.File(c.file).c_str(), c.sizeClass), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IsUpdateFileValidTest, ::testing::ValuesIn(kValidCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(IsUpdateFileValidTest, MissingFileGivesTwo) {
  TempDir dir;
  EXPECT_EQ(KX_IsUpdateFileValid(dir.File("none.bin").c_str(), 0), 2);
  EXPECT_EQ(KX_IsUpdateFileValid(dir.File("none.hex").c_str(), 0), 2);
  // This file is missing as well but gives 1, so a wrong extension takes precedence over a failed
  // open.
  EXPECT_EQ(KX_IsUpdateFileValid(dir.File("none.txt").c_str(), 0), 1);
}

// The names pass the extension check, so the 2 comes from the folder itself. Each accepted
// extension is tried, since ".hex" files are judged by their contents and the others by size.
TEST(IsUpdateFileValidTest, AFolderNamedLikeAnImageCannotBeOpened) {
  TempDir dir;
  for (const char* name : {"x.bin", "x.hex", "x.upd"}) {
    std::filesystem::create_directory(dir.File(name));
    EXPECT_EQ(KX_IsUpdateFileValid(dir.File(name).c_str(), 0), 2) << name;
  }
}

// Builds a 16-byte lead, then the given number of digit pairs in both letter cases, with a newline
// after every 16 pairs. The default tail keeps digits out of the last two bytes, where a digit
// that starts a pair makes the check fail.
Bytes HexFile(std::size_t pairs, const std::string& tail = "\r\n") {
  Bytes file(16, ':');
  static const char digits[] = "0123456789ABCDEFabcdef";
  for (std::size_t i = 0; i < pairs; ++i) {
    file.push_back(static_cast<std::uint8_t>(digits[i % 22]));
    file.push_back(static_cast<std::uint8_t>(digits[(i * 5 + 3) % 22]));
    if (i % 16 == 15) file.push_back('\n');
  }
  file.insert(file.end(), tail.begin(), tail.end());
  return file;
}

// The limit is the exact number of pairs wanted: one fewer and one more are both refused with 1.
struct HexCase {
  const char* name;
  Bytes file;
  std::uint32_t limit;
  std::uint16_t expected;
};

void PrintTo(const HexCase& c, std::ostream* os) { *os << c.name; }

Bytes Text(const std::string& lead, const std::string& rest) {
  Bytes out(lead.begin(), lead.end());
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// As long as the skipped lead and free of digits, so the pairs counted can come only from the text
// after it.
const std::string kLead(16, '#');

class HexPairsTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexPairsTest, CountsDigitPairsAfterTheLead) {
  EXPECT_EQ(update::CheckHexPairs(GetParam().file, GetParam().limit), GetParam().expected);
}

// A digit that starts a pair needs at least two bytes after it. In "AB\r\n" the A has three and
// the pair counts. In "\nAB" it has one, and the result is 1 although the pair is whole. A file no
// longer than the lead holds zero pairs, which matches a limit of 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexPairsTest,
    ::testing::Values(HexCase{"Exact", HexFile(40), 40, 0}, HexCase{"OneShort", HexFile(39), 40, 1},
                      HexCase{"OneOver", HexFile(41), 40, 1},
                      // The lead is never read, digits or not.
                      HexCase{"DigitsInLead", Text("0123456789ABCDEF", "AB\r\n"), 1, 0},
                      // A digit's partner is taken whatever it is; a non-digit partner counts nothing.
                      HexCase{"BrokenPair", Text(kLead, "A BC\r\n"), 1, 0},
                      // Pairs do not overlap: "1AB2" is two pairs, not three.
                      HexCase{"NoOverlap", Text(kLead, "1AB2\r\n"), 2, 0},
                      HexCase{"DigitLast", Text(kLead, "AB\r\nC"), 1, 1},
                      HexCase{"DigitSecondLast", Text(kLead, "AB\r\nC\n"), 1, 1},
                      HexCase{"PairAtTheVeryEnd", Text(kLead, "\nAB"), 1, 1},
                      HexCase{"LeadOnly", Bytes(16, '0'), 0, 0}, HexCase{"Shorter", Bytes(5, 'F'), 0, 0}),
    [](const auto& tp) { return std::string(tp.param.name); });

// Class 0 wants 262144 pairs, so 262143 fail. The good file fails under class 1, which wants
// 524288. Unlike a binary file of the wrong size, a wrong pair count gives 1, not 2.
TEST(IsUpdateFileValidTest, HexFileMustHoldOnePairPerImageByte) {
  TempDir dir;
  WriteBytes(dir.File("good.HEX"), HexFile(262144));
  WriteBytes(dir.File("short.hex"), HexFile(262143));
  EXPECT_EQ(KX_IsUpdateFileValid(dir.File("good.HEX").c_str(), 0), 0);
  EXPECT_EQ(KX_IsUpdateFileValid(dir.File("good.HEX").c_str(), 1), 1);
  EXPECT_EQ(KX_IsUpdateFileValid(dir.File("short.hex").c_str(), 0), 1);
}

// The tag overwrites the start of the pattern, so n must be at least the tag's length. Untagged
// images keep the pattern there and differ from tagged ones in nothing else.
Bytes RawImage(std::size_t n, bool tagged = true) {
  Bytes raw = Pattern(n, 11);
  if (tagged) std::copy(wire::kRawImageTag.begin(), wire::kRawImageTag.end(), raw.begin());
  return raw;
}

struct SaveCase {
  const char* name;
  std::size_t size;
  bool tagged;
  std::uint16_t sizeClass;
  std::uint16_t expected;
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

// The size must be above 102400 and at most the class's limit. An unknown class is accepted here
// with a limit of 524288, whereas KX_IsUpdateFileValid refuses one, so the two functions need
// separate expectations.
const SaveCase kSaveCases[] = {
    {"Smallest", 102401, true, 0, 0},
    {"TooSmall", 102400, true, 0, 1},
    {"Untagged", 102401, false, 0, 1},
    {"ClassZeroLimit", 262144, true, 0, 0},
    {"AboveClassZero", 262145, true, 0, 1},
    {"ClassTwoLimit", 1048576, true, 2, 0},
    {"AboveClassTwo", 1048577, true, 2, 1},
    {"UnknownClassMeansHalfMiB", 524288, true, 9, 0},
    {"AboveUnknownClass", 524289, true, 9, 1},
};

class SaveUpdFileTest : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveUpdFileTest, StoresTheWordAndTheScrambledImageOrNothing) {
  const SaveCase& c = GetParam();
  TempDir dir;
  const Bytes raw = RawImage(c.size, c.tagged);
  WriteBytes(dir.File("raw.bin"), raw);
  const std::string target = dir.File("stored.upd");
  ASSERT_EQ(KX_SaveUPDFile(c.sizeClass, dir.File("raw.bin").c_str(), target.c_str(), 0xCAFE0102), c.expected);
  if (c.expected != 0) {
    // A refused image must not leave a target behind, not even an empty one.
    EXPECT_FALSE(platform::FileExists(target));
    return;
  }
  auto stored = platform::ReadWholeFile(target);
  ASSERT_TRUE(stored);
  // The word takes four bytes in front of the image, so 102401 bytes are stored as 102405.
  ASSERT_EQ(stored->size(), c.size + 4);
  EXPECT_EQ(wire::ReadLe32(stored->data()), 0xCAFE0102u);
  // The word is stored in clear and the scrambling starts with the image, so the first four bytes
  // have to be cut off before unscrambling.
  Bytes image(stored->begin() + 4, stored->end());
  wire::FileUnscramble(image);
  EXPECT_EQ(image, raw);
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveUpdFileTest, ::testing::ValuesIn(kSaveCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

// All three failures give 1: a missing source, a target in a folder that does not exist, and a
// null source path. The missing source must not create the target either.
TEST(SaveUpdFileTest, FailsWithoutSourceOrWritableTarget) {
  TempDir dir;
  WriteBytes(dir.File("raw.bin"), RawImage(102401));
  EXPECT_EQ(KX_SaveUPDFile(0, dir.File("none.bin").c_str(), dir.File("out").c_str(), 1), 1);
  EXPECT_FALSE(platform::FileExists(dir.File("out")));
  EXPECT_EQ(KX_SaveUPDFile(0, dir.File("raw.bin").c_str(), dir.File("no/such/folder/out").c_str(), 1), 1);
  EXPECT_EQ(KX_SaveUPDFile(0, nullptr, dir.File("out").c_str(), 1), 1);
}

}  // namespace
}  // namespace kx::test
