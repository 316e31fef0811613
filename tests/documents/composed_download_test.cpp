// A job composed by the library itself reaches the document store: straight down the link
// in direct mode, and as a job file whose bytes go through KX_WritePort. Both documents
// read back equal to the job file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "document_fixtures.h"

namespace kx::test {
namespace {

// One job, composed by the exported functions into whichever sink KX_StrtWFile chose.
void ComposeJob(const char* path) {
  ASSERT_EQ(KX_StrtWFile(path), 0u);
  ASSERT_EQ(KX_wSetElementMaxIndex(1), 0u);
  ASSERT_EQ(KX_wSetElementNameIndex(0), 0u);
  ASSERT_EQ(KX_wSetElementName("LID", 3), 0u);
  ASSERT_EQ(KX_wSetElementTargetNum(0, 12), 0u);
  const std::uint8_t flags[] = {9, 8, 7, 6, 5, 4};
  ASSERT_EQ(KX_wSetFlagInfo(flags, sizeof flags), 0u);
  ASSERT_EQ(KX_wMoveTo(0, 0), 0u);
  // About 5000 bytes of lines: several direct batches and three pages.
  for (int i = 1; i <= 1000; ++i) ASSERT_EQ(KX_wLineTo(i * 0.01, (i % 7) * 0.5), 0u);
  ASSERT_EQ(KX_wSetFileEnd(), 0u);
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes ReadDocument(std::uint16_t idx) {
  std::uint32_t pages = 0;
  EXPECT_EQ(KX_GetDocumentPageNum(idx, &pages), 0u);
  Bytes all;
  for (std::uint32_t page = 0; page < pages; ++page) {
    std::uint8_t buffer[2112];
    std::uint32_t length = 0;
    EXPECT_EQ(KX_GetDocumentPageData(idx, page, buffer, &length), page + 1 == pages ? 4u : 0u);
    all.insert(all.end(), buffer, buffer + length);
  }
  return all;
}

class ComposedDownload : public DocumentSession, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override { ASSERT_EQ(Start(GetParam()), 0u); }
  TempDir dir_;
};

TEST_P(ComposedDownload, DirectModeAndJobFileGiveTheSameDocument) {
  const std::string path = dir_.File("job.bin");
  ComposeJob(path.c_str());
  const Bytes file = ReadFile(path);
  Bytes clear = file;
  wire::LinkUnscramble(clear);
  ASSERT_GT(clear.size(), 4000u);
  ASSERT_EQ(clear.back(), wire::kJobEndByte);

  // Direct mode: the frames after the name block carry exactly the file's bytes, each
  // batch at most 1000 bytes and made of whole commands.
  ASSERT_EQ(KX_StrtDownFile("DIRECT"), 0u);
  TakeFrames();
  ComposeJob(nullptr);
  Bytes sent;
  const auto frames = TakeFrames();
  ASSERT_GT(frames.size(), 4u);
  for (const auto& f : frames) {
    EXPECT_LE(f.size(), 1000u);
    EXPECT_TRUE(wire::IsJobCommandByte(f.front()));
    sent.insert(sent.end(), f.begin(), f.end());
  }
  EXPECT_EQ(sent, clear);

  ASSERT_EQ(KX_StrtDownFile("FROMFILE"), 0u);
  ASSERT_EQ(WriteJob(file), 0u);

  std::uint32_t count = 0;
  ASSERT_EQ(KX_GetTotalDocNum(&count), 0u);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(ReadDocument(1), clear);
  EXPECT_EQ(ReadDocument(2), clear);

  // What the composed job declared is what the catalogue reports.
  std::uint8_t name[8] = {};
  ASSERT_EQ(KX_GetElementName(1, 0, name), 0u);
  EXPECT_EQ(Bytes(name, name + 8), (Bytes{'L', 'I', 'D', ' ', ' ', ' ', ' ', ' '}));
  std::uint16_t maxIndex = 0;
  ASSERT_EQ(KX_GetMaxElementIndex(2, &maxIndex), 0u);
  EXPECT_EQ(maxIndex, 1u);
  std::uint32_t target = 0;
  ASSERT_EQ(KX_GetElementTargetNum(2, 0, &target), 0u);
  EXPECT_EQ(target, 12u);
  std::uint8_t flags[812];
  std::uint16_t length = 0;
  ASSERT_EQ(KX_GetFileFlagInfo(1, flags, &length), 0u);
  EXPECT_EQ(Bytes(flags, flags + length), (Bytes{9, 8, 7, 6, 5, 4, 0, 0}));
}

TEST_P(ComposedDownload, ARefusedBatchIsNotStoredAndItsResendIs) {
  ASSERT_EQ(KX_StrtDownFile("RETRIED"), 0u);
  TakeFrames();
  ASSERT_EQ(KX_StrtWFile(nullptr), 0u);
  ASSERT_EQ(KX_wMoveTo(0, 0), 0u);
  int failures = 0;
  for (int i = 1; i <= 1000; ++i) {
    // Once two batches are down, the controller refuses the next one.
    if (failures == 0 && Sim().Frames().size() == 2) {
      sim::Faults faults;
      faults.refuse = 1;
      Sim().SetFaults(faults);
    }
    if (KX_wLineTo(i * 0.01, (i % 7) * 0.5) != 0) ++failures;
  }
  ASSERT_EQ(KX_wSetFileEnd(), 0u);
  EXPECT_EQ(failures, 1);

  // The third frame was refused; the composer sent the same batch again next.
  const auto frames = TakeFrames();
  ASSERT_GT(frames.size(), 4u);
  EXPECT_EQ(frames[2], frames[3]);
  Bytes accepted;
  for (std::size_t i = 0; i < frames.size(); ++i)
    if (i != 2) accepted.insert(accepted.end(), frames[i].begin(), frames[i].end());
  EXPECT_EQ(ReadDocument(1), accepted);
}

INSTANTIATE_TEST_SUITE_P(Models, ComposedDownload, ::testing::Values("M3", "M4", "M8"));

}  // namespace
}  // namespace kx::test
