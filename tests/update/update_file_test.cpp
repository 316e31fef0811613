// The update file's header layout, its scrambler and the checks run on update files.
#include <gtest/gtest.h>

#include "kxlib.h"
#include "support/sim_session.h"
#include "update/update_file.h"
#include "update_fixtures.h"
#include "wire/scramble.h"

namespace kx::test {
namespace {

// Tests update files from the single scrambled byte up to the checks a caller runs on a file on
// disk. The header tests compare encoded bytes with literal offsets; the file tests take a correct
// header from HeaderFor, change what the case is about, write the file to a temporary folder and
// compare the returned status. CheckUpdRight is given the board id as an argument, so its cases
// need no link, while the last test lets KX_CheckUPDRight obtain the id from a simulated
// controller.
TEST(FileScrambleTest, ReversesEveryByteAndDiffersFromTheLinkScrambler) {
  int sameAsLink = 0;
  for (int v = 0; v < 256; ++v) {
    const auto b = static_cast<std::uint8_t>(v);
    EXPECT_EQ(wire::FileUnscrambleByte(wire::FileScrambleByte(b)), b);
    if (wire::FileScrambleByte(b) == wire::ScrambleByte(b)) ++sameAsLink;
  }
  EXPECT_EQ(sameAsLink, 0);
  // The steps: swap bits 7 and 0, exclusive-or the constant, add one.
  EXPECT_EQ(wire::FileScrambleByte(0x01), static_cast<std::uint8_t>((0x80 ^ wire::kFileScrambleKey) + 1));
  Bytes buffer = Pattern(300);
  const Bytes original = buffer;
  wire::FileScramble(buffer);
  EXPECT_NE(buffer, original);
  wire::FileUnscramble(buffer);
  EXPECT_EQ(buffer, original);
}

TEST(UpdateHeaderTest, FieldsLieAtTheirOffsetsLittleEndian) {
  wire::UpdateHeader h = wire::DefaultUpdateHeader();
  h.fileSize = 0x01020304;
  h.bodySum = 0xA1B2C3D4;
  h.imageKind = 105;
  h.boardIds[0] = 0x2F31;
  h.boardIds[99] = 0x11223344;
  h.boardIdCount = 2;
  const Bytes raw = wire::EncodeUpdateHeader(h);
  ASSERT_EQ(raw.size(), 38588u);
  struct Word {
    std::size_t offset;
    std::uint32_t value;
  };
  // Board ids start at 1320 and take four bytes each, so slot 99 lies at 1716 and ends where the
  // count begins at 1720. That fixes the list at 100 slots. The word at offset 0 is the header's
  // own size.
  for (const Word w : {Word{0, 38588}, Word{4, 0x01020304}, Word{520, 0xA1B2C3D4}, Word{548, 105},
                       Word{1320, 0x2F31}, Word{1320 + 4 * 99, 0x11223344}, Word{1720, 2}})
    EXPECT_EQ(wire::ReadLe32(raw.data() + w.offset), w.value) << "offset " << w.offset;
  // The text fields are read as C strings, so these comparisons also need a terminating zero
  // within the field.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&raw[8])), "1.00.01");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&raw[264])), "2013-10-26");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&raw[552])), "KXLC-V8.00.00");
  EXPECT_EQ(raw[1724], 0xB8);  // the GBK description begins there

  // Encoding the decoded header again must give the same bytes, which would fail if decoding
  // dropped or moved a field whose value is not zero.
  const auto back = wire::DecodeUpdateHeader(std::span<const std::uint8_t, wire::kUpdateHeaderSize>(raw.data(), raw.size()));
  EXPECT_EQ(wire::EncodeUpdateHeader(back), raw);
}

// The field holds 256 bytes: of 300 characters the first 255 are kept, and index 255 stays zero so
// the text remains terminated.
TEST(UpdateHeaderTest, TextIsCutToTheFieldLessOneByte) {
  wire::UpdateHeader h{};
  wire::SetHeaderText(h.versionText, std::string(300, 'x'));
  EXPECT_EQ(h.versionText[254], 'x');
  EXPECT_EQ(h.versionText[255], '\0');
}

struct ValidityCase {
  const char* name;
  std::size_t bodySize;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  void (*edit)(wire::UpdateHeader&);
  std::optional<std::size_t> cutTo;  // write only this many bytes of the file
  std::uint16_t expected;
};

void PrintTo(const ValidityCase& c, std::ostream* os) { *os << c.name; }

// Status 2 stands for a header that is cut short, gives a wrong header size or counts boards
// outside 1 to 50; 3 is a wrong file size and 4 a wrong body sum. The count stops at 50 here
// although the header has 100 slots, and CheckUpdRight below accepts all 100.
const ValidityCase kValidityCases[] = {
    {"HeaderOnly", 0, [](wire::UpdateHeader&) {}, std::nullopt, 0},
    {"WithBody", 3000, [](wire::UpdateHeader&) {}, std::nullopt, 0},
    {"FiftyBoards", 10, [](wire::UpdateHeader& h) { h.boardIdCount = 50; }, std::nullopt, 0},
    {"FiftyOneBoards", 0, [](wire::UpdateHeader& h) { h.boardIdCount = 51; }, std::nullopt, 2},
    {"NoBoards", 0, [](wire::UpdateHeader& h) { h.boardIdCount = 0; }, std::nullopt, 2},
    {"WrongHeaderSize", 10, [](wire::UpdateHeader& h) { h.headerSize = 38587; }, std::nullopt, 2},
    {"WrongFileSize", 10, [](wire::UpdateHeader& h) { h.fileSize += 1; }, std::nullopt, 3},
    {"WrongSum", 10, [](wire::UpdateHeader& h) { h.bodySum += 1; }, std::nullopt, 4},
    {"ShorterThanHeader", 0, [](wire::UpdateHeader&) {}, 38587, 2},
    {"Empty", 0, [](wire::UpdateHeader&) {}, 0, 2},
};

class IsValidUpdFileTest : public ::testing::TestWithParam<ValidityCase> {};

TEST_P(IsValidUpdFileTest, GivesTheStatusOfTheFirstFailingCheck) {
  const ValidityCase& c = GetParam();
  TempDir dir;
  const Bytes body = Pattern(c.bodySize);
  wire::UpdateHeader h = HeaderFor(body, 1);
  // The edit comes after HeaderFor has filled in size and sum, so a changed field stays wrong;
  // nothing recomputes it before the file is written.
  c.edit(h);
  Bytes file = FileScrambled(ClearUpdateFile(h, body));
  // The cut shortens the finished file, while its header still states the full length.
  if (c.cutTo) file.resize(*c.cutTo);
  const std::string path = dir.File("image.upd");
  WriteBytes(path, file);
  EXPECT_EQ(KX_IsValidUPDFile(path.c_str()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IsValidUpdFileTest, ::testing::ValuesIn(kValidityCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(IsValidUpdFileTest, BodySumIsTheSumOfTheBodyBytes) {
  TempDir dir;
  const Bytes body = {0x01, 0x02, 0x03};
  wire::UpdateHeader h = HeaderFor(body, 1);
  // 1 + 2 + 3 gives 6. Asserting the literal keeps the test from merely comparing the library's
  // sum with itself.
  ASSERT_EQ(h.bodySum, 6u);
  WriteUpdateFile(dir.File("a.upd"), h, body);
  EXPECT_EQ(KX_IsValidUPDFile(dir.File("a.upd").c_str()), 0);
  // Stored without the file scrambler, the same bytes are no update file.
  WriteBytes(dir.File("b.upd"), ClearUpdateFile(h, body));
  // Only a nonzero status is required, so the test does not depend on which check trips first over
  // unscrambled bytes.
  EXPECT_NE(KX_IsValidUPDFile(dir.File("b.upd").c_str()), 0);
}

// A file that cannot be opened and a null path both give 1. An empty file that does open gives 2,
// as the table above shows.
TEST(IsValidUpdFileTest, MissingFileOrPathGivesOne) {
  TempDir dir;
  EXPECT_EQ(KX_IsValidUPDFile(dir.File("none.upd").c_str()), 1);
  EXPECT_EQ(KX_IsValidUPDFile(nullptr), 1);
}

struct RightCase {
  const char* name;
  std::optional<std::uint16_t> boardId;
  std::uint32_t count;
  std::size_t listedAt;  // slot that holds 0x2F31
  std::size_t bodySize;
  std::uint16_t expected;
};

void PrintTo(const RightCase& c, std::ostream* os) { *os << c.name; }

// A count of 5 covers slots 0 to 4, so a match in slot 5 is ignored. A count of 101 is refused
// even though slot 0 matches. A file with no body gives 1 whatever boards it lists, and a missing
// board id gives 65535.
const RightCase kRightCases[] = {
    {"FirstSlot", 0x2F31, 1, 0, 1, 0},
    {"HundredthSlot", 0x2F31, 100, 99, 1, 0},
    {"BeyondTheCount", 0x2F31, 5, 5, 1, 2},
    {"OtherBoard", 0x2E40, 3, 0, 1, 2},
    {"CountZero", 0x2F31, 0, 0, 1, 2},
    {"CountAboveHundred", 0x2F31, 101, 0, 1, 2},
    {"HeaderOnlyFile", 0x2F31, 1, 0, 0, 1},
    {"NoBoardId", std::nullopt, 1, 0, 1, 65535},
};

class CheckUpdateListsBoardTest : public ::testing::TestWithParam<RightCase> {};

TEST_P(CheckUpdateListsBoardTest, ComparesTheBoardWithTheListedIds) {
  const RightCase& c = GetParam();
  TempDir dir;
  const Bytes body = Pattern(c.bodySize);
  wire::UpdateHeader h = HeaderFor(body, 1, 0x1111);
  h.boardIds.fill(0x1111);
  h.boardIds[c.listedAt] = 0x2F31;
  h.boardIdCount = c.count;
  WriteUpdateFile(dir.File("u.upd"), h, body);
  EXPECT_EQ(update::CheckUpdateListsBoard(dir.File("u.upd"), c.boardId), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckUpdateListsBoardTest, ::testing::ValuesIn(kRightCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(CheckUpdateListsBoardTest, ShortOrMissingFileGivesOne) {
  TempDir dir;
  WriteBytes(dir.File("short.upd"), Pattern(2000));
  EXPECT_EQ(update::CheckUpdateListsBoard(dir.File("short.upd"), 0x2F31), 1);
  EXPECT_EQ(update::CheckUpdateListsBoard(dir.File("none.upd"), 0x2F31), 1);
}

class CheckUpdateListsBoardLinkTest : public SimSession {};

TEST_F(CheckUpdateListsBoardLinkTest, AsksTheConnectedControllerForItsBoardId) {
  ASSERT_EQ(StartSim(), 0u);
  TempDir dir;
  const Bytes body = Pattern(16);
  WriteUpdateFile(dir.File("m3.upd"), HeaderFor(body, 1, 0x2F31), body);
  WriteUpdateFile(dir.File("m1.upd"), HeaderFor(body, 1, 0x2E40), body);
  EXPECT_EQ(KX_CheckUPDRight(dir.File("m3.upd").c_str()), 0);
  EXPECT_EQ(KX_CheckUPDRight(dir.File("m1.upd").c_str()), 2);
  KX_Close();
  EXPECT_EQ(KX_CheckUPDRight(dir.File("m3.upd").c_str()), 65535);
}

}  // namespace
}  // namespace kx::test
