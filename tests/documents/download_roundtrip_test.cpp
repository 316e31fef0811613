// A job downloaded into the simulator's document store and read back through the
// catalogue, for one model of each kind: classic (M3), the large catalogue by model code
// (M4) and the extended catalogue on the stream link (M8).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "document_fixtures.h"
#include "machine/job_estimate.h"

namespace kx::test {
namespace {

using wire::JobCommandId;

// Element 1 named "PARTA", target 42, elements up to 2, five flag bytes, a work-number
// limit, and enough lines to fill several pages.
JobBytes DeclaringJob(int lines) {
  // The name is spread over two words of four characters. Five letters leave three places, which
  // read back as spaces.
  const auto words = wire::TextWords("PARTA", 5);
  JobBytes job;
  // Order matters: the name index comes before the name and says which element the name belongs
  // to. The result is in clear bytes, so callers scramble it before writing it to the port.
  job.Add(JobCommandId::kElementMaxIndex, {2})
      .Add(JobCommandId::kElementNameIndex, {1})
      .Add(JobCommandId::kElementName, {words[0], words[1]})
      .Add(JobCommandId::kElementTargetNum, {1, 42})
      .FlagInfo({1, 2, 3, 4, 5})
      .Add(JobCommandId::kFileWorkNumLimit, {7})
      .Add(JobCommandId::kMoveAbs, {0, 0})
      .Lines(lines)
      .Add(JobCommandId::kLengthRegister, {800, 15, 15})
      .End();
  return job;
}

// Every page of document `idx`, joined; the last one must say so and no other.
Bytes ReadAllPages(std::uint16_t idx, std::uint32_t pages) {
  Bytes all;
  for (std::uint32_t page = 0; page < pages; ++page) {
    // A full page is 2112 bytes, so the buffer can take any page.
    std::uint8_t buffer[2112];
    std::uint32_t length = 0;
    const std::uint32_t status = KX_GetDocumentPageData(idx, page, buffer, &length);
    EXPECT_EQ(status, page + 1 == pages ? 4u : 0u) << "page " << page;
    // Any status other than 0 or 4 ends the loop, so nothing from a failed read is joined and the
    // caller's comparison fails as well.
    if (status != 0 && status != 4) break;
    all.insert(all.end(), buffer, buffer + length);
  }
  return all;
}

// The parameter is a model name. Each test gets its own session, so the document indexes it uses
// count from 1.
class DownloadRoundTrip : public DocumentSession, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override { ASSERT_EQ(Start(GetParam()), 0u); }
};

TEST_P(DownloadRoundTrip, JobFileBytesReadBackPageByPage) {
  const JobBytes job = DeclaringJob(1500);
  // The name block opens the download, and only then do the written bytes count as job data. The
  // job's end command closes it, which the DownloadOpen check confirms.
  ASSERT_EQ(KX_StrtDownFile("JOB-ONE"), 0u);
  ASSERT_EQ(WriteJob(job.Scrambled()), 0u);
  ASSERT_FALSE(Store().DownloadOpen());

  std::uint32_t count = 0;
  ASSERT_EQ(KX_GetTotalDocNum(&count), 0u);
  EXPECT_EQ(count, 1u);
  char name[96] = {};
  ASSERT_EQ(KX_GetDocumentName(1, name), 0u);
  EXPECT_STREQ(name, "JOB-ONE");
  char last[96] = {};
  ASSERT_EQ(KX_QueryLastFileName(last), 0u);
  EXPECT_STREQ(last, "JOB-ONE");

  std::uint32_t pages = 0;
  ASSERT_EQ(KX_GetDocumentPageNum(1, &pages), 0u);
  // Paging counts the name and its terminating zero ahead of the job, here 7 + 1 = 8 bytes,
  // although the pages read back hold only the job. The division rounds up: 2112 bytes make one
  // page and 2113 make two.
  const std::size_t stored = std::strlen("JOB-ONE") + 1 + job.Clear().size();
  EXPECT_EQ(pages, (stored + 2111) / 2112);
  ASSERT_GE(pages, 3u);
  EXPECT_EQ(ReadAllPages(1, pages), job.Clear());
  EXPECT_EQ(KX_GetDocumentDataEnd(1), 0u);
}

TEST_P(DownloadRoundTrip, JobBytesThatLookLikeCommandsAreStoredNotObeyed) {
  // The last frame starts with the length register write: it belongs to the job.
  const JobBytes job = DeclaringJob(20);
  const Bytes scrambled = job.Scrambled();
  // Two command bytes, two address bytes and two packed values of five bytes make 14; the end
  // command adds one more.
  const std::size_t tail = 14 + 1;  // DA 01 register write, then D7
  ASSERT_EQ(KX_StrtDownFile("TAIL"), 0u);
  // The job is cut by hand instead of through WriteJob so that the second frame starts exactly at
  // the register write. Sent outside a download, such a frame would be a command; here register
  // 800 must stay unwritten.
  ASSERT_EQ(KX_WritePort(scrambled.data(), static_cast<std::uint32_t>(scrambled.size() - tail)), 0u);
  ASSERT_EQ(KX_WritePort(scrambled.data() + scrambled.size() - tail, tail), 0u);
  const auto docs = Store().Documents();
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(docs[0].job, job.Clear());
  EXPECT_FALSE(Sim().RegisterWritten(800));
}

TEST_P(DownloadRoundTrip, ElementsAndFlagsDeclaredByTheJob) {
  ASSERT_EQ(KX_StrtDownFile("ELEMENTS"), 0u);
  ASSERT_EQ(WriteJob(DeclaringJob(10).Scrambled()), 0u);
  // The job declares no size or work count, so they are set directly in the store. Sizes are kept
  // in thousandths of the reported unit, and the negative width checks the sign: -12345 reads as
  // -12.345.
  ASSERT_TRUE(Store().Edit(1, [](sim::StoredDocument& d) {
    d.elements[1].widthUm = -12345;
    d.elements[1].heightUm = 6000;
    d.elements[1].workCount = 17;
  }));

  std::uint16_t maxIndex = 0;
  ASSERT_EQ(KX_GetMaxElementIndex(1, &maxIndex), 0u);
  EXPECT_EQ(maxIndex, 2u);
  std::uint8_t elementName[8] = {};
  ASSERT_EQ(KX_GetElementName(1, 1, elementName), 0u);
  EXPECT_EQ(Bytes(elementName, elementName + 8), (Bytes{'P', 'A', 'R', 'T', 'A', ' ', ' ', ' '}));
  double width = 0, height = 0;
  ASSERT_EQ(KX_GetElementSize(1, 1, &width, &height), 0u);
  EXPECT_DOUBLE_EQ(width, -12.345);
  EXPECT_DOUBLE_EQ(height, 6.0);
  std::uint16_t work = 0;
  ASSERT_EQ(KX_GetElementWorkNum(1, 1, &work), 0u);
  EXPECT_EQ(work, 17u);
  std::uint32_t target = 0;
  ASSERT_EQ(KX_GetElementTargetNum(1, 1, &target), 0u);
  EXPECT_EQ(target, 42u);

  std::uint8_t flags[812] = {};
  std::uint16_t length = 99;
  ASSERT_EQ(KX_GetFileFlagInfo(1, flags, &length), 0u);
  // Flag data is stored in whole four-byte words, so five bytes come back as eight with three
  // zeros at the end.
  ASSERT_EQ(length, 8u);
  EXPECT_EQ(Bytes(flags, flags + 8), (Bytes{1, 2, 3, 4, 5, 0, 0, 0}));

  // The job itself declared a limit of 7, so a 9 in the store can only come from this call.
  ASSERT_EQ(KX_ModifyFileWorkNumLmt(1, 9), 0u);
  EXPECT_EQ(Store().Documents()[0].workNumLimit, 9u);
}

TEST_P(DownloadRoundTrip, SelectTimeAndDelete) {
  for (const char* n : {"FIRST", "SECOND", "THIRD"}) {
    ASSERT_EQ(KX_StrtDownFile(n), 0u);
    ASSERT_EQ(WriteJob(JobBytes().Lines(5).End().Scrambled()), 0u);
  }
  std::uint16_t selected = 0, current = 0;
  ASSERT_EQ(KX_StrtSelDocumentEx(2), 0u);
  ASSERT_EQ(KX_GetSelDocumentIndex(&selected), 0u);
  EXPECT_EQ(selected, 2u);
  ASSERT_EQ(KX_GetCurFileNO(&current), 0u);
  EXPECT_EQ(current, 2u);
  EXPECT_EQ(KX_StrtSelDocumentExx("THIRD"), 0u);
  EXPECT_EQ(Store().Selected(), std::optional<std::uint16_t>(3));
  EXPECT_EQ(KX_StrtSelDocumentExx("FOURTH"), 2u);
  EXPECT_EQ(KX_StrtSelDocumentEx(9), 2u);  // no such document: declined

  ASSERT_EQ(KX_CalDocumentTime(1), 0u);
  std::uint32_t time = 0;
  ASSERT_EQ(KX_GetDocumentTime(1, &time), 0u);
  // The running time, in milliseconds, that the machine model gives the stored job.
  const double seconds = machine::EstimateJob(Store().Documents()[0].job).seconds;
  EXPECT_GT(seconds, 0);
  EXPECT_EQ(time, static_cast<std::uint32_t>(std::llround(seconds * 1000)));

  ASSERT_EQ(KX_DeleteDocument(1), 0u);
  std::uint32_t count = 0;
  ASSERT_EQ(KX_GetTotalDocNum(&count), 0u);
  EXPECT_EQ(count, 2u);
  char name[96] = {};
  ASSERT_EQ(KX_GetDocumentName(1, name), 0u);
  EXPECT_STREQ(name, "SECOND");
  ASSERT_EQ(KX_DeleteDocumentEx(2), 0u);  // the selected one
  ASSERT_EQ(KX_DeleteDocument2(1), 0u);
  ASSERT_EQ(KX_GetTotalDocNum(&count), 0u);
  EXPECT_EQ(count, 0u);
}

TEST_P(DownloadRoundTrip, RegistersFollowTheCatalogue) {
  AddDocuments(3);
  // The values go on the last of three documents, so the later deletion has to move them.
  ASSERT_TRUE(Store().Edit(3, [](sim::StoredDocument& d) {
    d.time = 777;
    d.workNumber = 5;
  }));
  const auto& model = Sim().Model();
  const bool stream = wire::IsStreamModel(model.boardId);
  // Document n has its registers at base + n, so the base itself is one below the first entry. For
  // document 3 the time is at 2003 on a stream model, 0x1262 on M4 and 0x393 otherwise.
  const std::uint16_t timeBase = stream ? 2000 : model.modelCode == wire::kModelM4 ? 0x125F : 0x390;
  const std::uint16_t workBase = stream ? 0 : 0x260;
  // Register 0x205 holds the number of stored documents.
  EXPECT_EQ(Sim().GetRegister(0x205), 3u);
  EXPECT_EQ(Sim().GetRegister(timeBase + 3), 777u);
  EXPECT_EQ(Sim().GetRegister(workBase + 3), 5u);
  std::uint32_t time = 0;
  ASSERT_EQ(KX_GetDocumentTime(3, &time), 0u);
  EXPECT_EQ(time, 777u);

  // Deleting the first moves the others down; the freed last place reads 0.
  ASSERT_EQ(KX_DeleteDocument(1), 0u);
  EXPECT_EQ(Sim().GetRegister(0x205), 2u);
  EXPECT_EQ(Sim().GetRegister(timeBase + 2), 777u);
  EXPECT_EQ(Sim().GetRegister(workBase + 2), 5u);
  EXPECT_EQ(Sim().GetRegister(timeBase + 3), 0u);
  EXPECT_EQ(Sim().GetRegister(workBase + 3), 0u);
}

TEST_P(DownloadRoundTrip, ANewNameBlockAbandonsAnUnfinishedDownload) {
  const JobBytes job = DeclaringJob(30);
  const Bytes scrambled = job.Scrambled();
  ASSERT_EQ(KX_StrtDownFile("ABANDONED"), 0u);
  // Forty bytes stop well before the end command, so the download stays open.
  ASSERT_EQ(KX_WritePort(scrambled.data(), 40), 0u);
  ASSERT_TRUE(Store().DownloadOpen());
  // The second name block must discard those forty bytes. If they were kept, the stored job would
  // begin with them and no longer equal the one sent.
  ASSERT_EQ(KX_StrtDownFile("KEPT"), 0u);
  ASSERT_EQ(WriteJob(scrambled), 0u);
  const auto docs = Store().Documents();
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(docs[0].name, "KEPT");
  EXPECT_EQ(docs[0].job, job.Clear());
}

TEST_P(DownloadRoundTrip, RefusedNameBlock) {
  sim::Faults faults;
  faults.refuse = 1;
  Sim().SetFaults(faults);
  // A refusal by the controller gives 2, as opposed to the 1 for a name too long to send. No
  // download may be left open after it.
  EXPECT_EQ(KX_StrtDownFile("REFUSED"), 2u);
  EXPECT_FALSE(Store().DownloadOpen());
}

INSTANTIATE_TEST_SUITE_P(Models, DownloadRoundTrip, ::testing::Values("M3", "M4", "M8"));

// Works without the fixture because each row needs its own model, and so its own simulator and
// connection.
TEST(NameBlockLimit, OneUdpFrameAtMost) {
  struct Case {
    const char* model;
    std::size_t length;
    std::uint32_t status;
    bool sent;
  };
  // UDP carries at most 1998 payload bytes: the name at most 1993. The stream link has no
  // such frame.
  const Case cases[] = {{"M3", 1993, 0, true}, {"M3", 1994, 1, false}, {"M8", 1994, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.length));
    sim::SimOptions options;
    options.model = c.model;
    sim::Simulator sim(options);
    ASSERT_TRUE(sim.Start());
    // The model is chosen before the link is opened, and the simulator is already running so that
    // its address can be used.
    ASSERT_EQ(KX_SetCardType(wire::FindModelByName(c.model)->modelCode), 0u);
    KX_SetIPPort(1, 0);
    ASSERT_EQ(KX_Open(1, 0, sim.Address().c_str()), 0u);
    // Only the name block may be counted below, so frames from opening the link are dropped.
    sim.ClearFrames();
    const std::string name(c.length, 'N');
    EXPECT_EQ(KX_StrtDownFile(name.c_str()), c.status);
    const auto frames = sim.Frames();
    // An overlong name must be refused on the host, without a frame leaving it.
    EXPECT_EQ(frames.size(), c.sent ? 1u : 0u);
    if (c.sent) {
      // The block adds five bytes to the name, which is where the limit comes from: 1998 - 5 =
      // 1993.
      EXPECT_EQ(frames[0].clear.size(), c.length + 5);
    }
    // The library keeps one connection for the whole process, so it is closed before the next row
    // opens another.
    KX_Close();
    sim.Stop();
  }
}

}  // namespace
}  // namespace kx::test
