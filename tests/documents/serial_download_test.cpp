// The document store over a serial line (a pseudo-terminal): no acknowledgements, one
// read per reply, and the long page reply in its two pieces.
#include <gtest/gtest.h>

#include "document_fixtures.h"
#include "serial/serial_fixture.h"

namespace kx::test {
namespace {

// Downloads a job over a serial line and reads it back through the catalogue calls, once per
// model. The fixture sets the model in the simulator and the matching card type in the library
// before it opens the line, so both ends use the same forms. The test then checks name, pages,
// flags and element data through the library, and the work number limit in the simulator's own
// store.
class SerialDocuments : public SerialLinkTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    SerialLinkTest::SetUp();
    // A skip in the base class ends just its own SetUp, so this one has to notice it and stop too.
    if (IsSkipped()) return;
    const auto* model = wire::FindModelByName(GetParam());
    sim_.SetModel(*model);
    ASSERT_EQ(KX_SetCardType(model->modelCode), 0u);
    OpenLine();
  }
  sim::DocumentStore& Store() { return sim_.Family<sim::DocumentStore>(); }
};

TEST_P(SerialDocuments, DownloadAndReadBack) {
  JobBytes job;
  job.Add(wire::JobCommandId::kElementMaxIndex, {3})
      .FlagInfo({1, 2, 3, 4})
      .Lines(700)
      .Add(wire::JobCommandId::kLengthRegister, {800, 15, 15})
      .End();
  ASSERT_EQ(KX_StrtDownFile("SERIAL"), 0u);
  ASSERT_EQ(WriteJob(job.Scrambled(), 1000), 0u);

  std::uint32_t count = 0;
  ASSERT_EQ(KX_GetTotalDocNum(&count), 0u);
  ASSERT_EQ(count, 1u);
  char name[96] = {};
  ASSERT_EQ(KX_GetDocumentName(1, name), 0u);
  EXPECT_STREQ(name, "SERIAL");

  std::uint32_t pages = 0;
  ASSERT_EQ(KX_GetDocumentPageNum(1, &pages), 0u);
  ASSERT_EQ(pages, 2u);
  Bytes all;
  for (std::uint32_t page = 0; page < pages; ++page) {
    std::uint8_t buffer[2112];
    std::uint32_t length = 0;
    // Every page but the last returns 0; the last one holds the end byte and returns 4.
    ASSERT_EQ(KX_GetDocumentPageData(1, page, buffer, &length), page + 1 == pages ? 4u : 0u);
    all.insert(all.end(), buffer, buffer + length);
  }
  // The job went out scrambled, yet the pages must join up to the clear bytes.
  EXPECT_EQ(all, job.Clear());

  std::uint16_t maxIndex = 0;
  ASSERT_EQ(KX_GetMaxElementIndex(1, &maxIndex), 0u);
  EXPECT_EQ(maxIndex, 3u);
  std::uint8_t flags[812];
  std::uint16_t length = 0;
  ASSERT_EQ(KX_GetFileFlagInfo(1, flags, &length), 0u);
  EXPECT_EQ(Bytes(flags, flags + length), (Bytes{1, 2, 3, 4}));
  // Both start at 1, so the width of 0 shows that the call wrote it.
  double w = 1, h = 1;
  ASSERT_EQ(KX_GetElementSize(1, 2, &w, &h), 0u);
  EXPECT_EQ(w, 0.0);

  // The limit command is 14 bytes long and must reach the store whole.
  ASSERT_EQ(KX_ModifyFileWorkNumLmt(1, 321), 0u);
  std::uint16_t current = 0;
  // With no document current the extended reply gives 2, while the classic form still gives 0.
  EXPECT_EQ(KX_GetCurFileNO(&current), wire::HasExtendedCatalogue(sim_.Model().boardId) ? 2u : 0u);
  EXPECT_EQ(Store().Documents()[0].workNumLimit, 321u);
}

INSTANTIATE_TEST_SUITE_P(Models, SerialDocuments, ::testing::Values("M3", "M8"));

}  // namespace
}  // namespace kx::test
