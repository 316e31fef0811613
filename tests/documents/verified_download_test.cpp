// KX_DownloadJobFile against the simulator's document store: a job stored and proven on
// every catalogue dialect, a copy that differs deleted and sent again, and the calls that
// must fail leaving nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "download_fixtures.h"

namespace kx::test {
namespace {

// Downloads a generated job of about thirty kilobytes into the simulator and checks the status,
// the stored documents, the frames on the wire and the progress reports. The progress callback
// doubles as a hook: it runs inside the download, so a test can alter the stored copy or switch on
// a fault between two frames. A second, table-driven suite covers calls that fail before any job
// byte leaves. There the situation is arranged first and the frame log cleared afterwards, so that
// the log holds the download's own traffic and nothing else.
class VerifiedDownloadTest : public DocumentSession, public ::testing::WithParamInterface<const char*> {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
  // session.
  void SetUp() override { ASSERT_EQ(Start(GetParam()), 0u); }

  std::uint32_t Download(const std::string& path, const char* name, std::uint32_t attempts) {
    return KX_DownloadJobFile(path.c_str(), name, attempts, &ProgressLog::Callback, &log_);
  }
  // The job frames the controller received after the last name block, up to the end.
  std::vector<Bytes> JobFrames() {
    const auto all = Sim().Frames();
    // Searching from the back picks the last attempt when a job was sent more than once.
    const auto block = std::find_if(all.rbegin(), all.rend(), [](const auto& f) { return wire::IsNameBlock(f.clear); });
    std::vector<Bytes> frames;
    // The base of a reverse iterator is the element after the one found, so the loop starts at the
    // first frame behind the name block. Without a name block it would start at the first frame of
    // the log.
    for (auto it = block.base(); it != all.end(); ++it) {
      frames.push_back(it->clear);
      // The end command is kept as the last frame; the read-back requests that follow it are left
      // out.
      if (it->clear == Bytes{wire::kJobEndByte}) break;
    }
    return frames;
  }

  TempDir dir_;
  ProgressLog log_;
};

TEST_P(VerifiedDownloadTest, ThirtyKilobytesAreStoredAndProven) {
  const JobBytes job = ThirtyKilobyteJob();
  // The frame count below rests on this size: fifteen frames of 1998 bytes hold 29970, so more
  // than 30000 bytes need a sixteenth, and the end command makes 17.
  ASSERT_GT(job.Clear().size(), 30000u);
  // The file holds the scrambled form, while the store and the frame log are compared with the
  // clear form.
  const std::string path = WriteFile(dir_, "job.u", job.Scrambled());

  ASSERT_EQ(Download(path, "SHOP-WIFI", 5), KX_DOWNLOAD_STORED);

  const auto docs = Store().Documents();
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(docs[0].name, "SHOP-WIFI");
  EXPECT_TRUE(docs[0].job == job.Clear()) << "the stored document is not the file";
  EXPECT_FALSE(Store().DownloadOpen());

  // Frames of whole commands, each as long as one datagram allows, the end command alone.
  const auto frames = JobFrames();
  ASSERT_EQ(frames.size(), 17u);
  Bytes joined;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const Bytes& f = frames[i];
    EXPECT_LE(f.size(), 1998u);
    // Leaves out the last two frames: the end command, and the job frame before it, which holds
    // whatever remains. A full frame may still stop up to seven bytes short of 1998, because a
    // command that does not fit moves whole to the next frame.
    if (i + 2 < frames.size()) {
      EXPECT_GT(f.size(), 1990u) << "frame " << i << " could have carried more";
    }
    ASSERT_FALSE(f.empty());
    // Command bytes have the top bit set and their data bytes do not, so a first byte below 0x80
    // would belong to a command begun in the frame before.
    EXPECT_GE(f.front(), 0x80) << "a frame starts inside a command";
    joined.insert(joined.end(), f.begin(), f.end());
  }
  EXPECT_EQ(frames.back(), Bytes{wire::kJobEndByte});
  // Joined in order, the frames must give the job again, which rules out lost, repeated and
  // swapped pieces.
  EXPECT_TRUE(joined == job.Clear());

  // Progress: 0 of 17, then one more for each frame taken.
  ASSERT_EQ(log_.calls.size(), 18u);
  for (std::uint32_t i = 0; i < log_.calls.size(); ++i)
    EXPECT_EQ(log_.calls[i], std::make_pair(i, 17u)) << "call " << i;

  // The read-back asked for every page of the document.
  const std::size_t pages = (std::strlen("SHOP-WIFI") + 1 + job.Clear().size() + 2111) / 2112;
  std::size_t pageRequests = 0;
  for (const auto& f : Sim().Frames())
    if (f.clear.size() >= 2 && f.clear[0] == wire::kPageFamily && f.clear[1] == 0x01) ++pageRequests;
  // The document is the name, a zero and the job, rounded up to whole pages: 9 + 1 + 30001 bytes
  // would make 15. Equality also means that no page was asked for twice.
  EXPECT_EQ(pageRequests, pages);
}

TEST_P(VerifiedDownloadTest, ACopyThatDiffersIsDeletedAndSentAgain) {
  const JobBytes job = ThirtyKilobyteJob();
  const std::string path = WriteFile(dir_, "job.u", job.Scrambled());
  // The first copy gains a byte once it is stored.
  log_.onCall = [&](std::uint32_t sent, std::uint32_t total) {
    // sent == total is reported when the last frame has been taken but the copy has not yet been
    // read back, so the edit lands between the two. Starts() == 1 spoils the first attempt and
    // lets the second through. Documents count from 1, so the size is the number of the newest.
    if (log_.Starts() == 1 && sent == total)
      Store().Edit(static_cast<std::uint16_t>(Store().Documents().size()),
                   [](sim::StoredDocument& d) { d.job.insert(d.job.begin() + 100, 0x01); });
  };

  ASSERT_EQ(Download(path, "AGAIN", 5), KX_DOWNLOAD_STORED);
  EXPECT_EQ(log_.Starts(), 2u) << "progress starts at 0 with each attempt";
  const auto docs = Store().Documents();
  ASSERT_EQ(docs.size(), 1u) << "the copy that differed was not deleted";
  EXPECT_TRUE(docs[0].job == job.Clear());
}

TEST_P(VerifiedDownloadTest, ACopyThatDiffersEveryTimeIsNeverCalledGood) {
  const JobBytes job = ThirtyKilobyteJob();
  const std::string path = WriteFile(dir_, "job.u", job.Scrambled());
  sim::StoredDocument other;
  other.name = "KEEP";
  other.job = JobBytes().Add(wire::JobCommandId::kStartProcess, {}).End().Clear();
  // Stored before the download, so it is document 1 and the download's copies come after it.
  // Deleting by a wrong number would hit it.
  Store().Add(other);
  // Every copy loses a byte once it is stored.
  log_.onCall = [&](std::uint32_t sent, std::uint32_t total) {
    // With no condition on the attempt, each copy is spoilt and all three attempts are used up.
    if (sent == total)
      Store().Edit(static_cast<std::uint16_t>(Store().Documents().size()),
                   [](sim::StoredDocument& d) { d.job.erase(d.job.begin() + 2000); });
  };

  EXPECT_EQ(Download(path, "NEVER", 3), KX_DOWNLOAD_COPY_DIFFERED);
  EXPECT_EQ(log_.Starts(), 3u);
  const auto docs = Store().Documents();
  ASSERT_EQ(docs.size(), 1u) << "a copy that differed was left behind";
  EXPECT_EQ(docs[0].name, "KEEP") << "a document that was not the download's was deleted";
}

TEST_P(VerifiedDownloadTest, AFrameRefusedMidwayEndsTheDownloadAndLeavesNothing) {
  const std::string path = WriteFile(dir_, "job.u", ThirtyKilobyteJob().Scrambled());
  log_.onCall = [&](std::uint32_t sent, std::uint32_t) {
    // The name and five frames have been accepted by now, so the refusal meets a download that is
    // already open on the controller.
    if (sent == 5) {
      sim::Faults faults;
      faults.refuse = 1;
      Sim().SetFaults(faults);
    }
  };
  EXPECT_EQ(Download(path, "HALF", 5), KX_DOWNLOAD_REFUSED);
  EXPECT_EQ(log_.Starts(), 1u) << "a refusal is the controller's answer, not a reason to try again";
  EXPECT_TRUE(Store().Documents().empty());
  EXPECT_FALSE(Store().DownloadOpen());
}

INSTANTIATE_TEST_SUITE_P(Models, VerifiedDownloadTest, ::testing::Values("M3", "M4", "M8"));

// Calls that fail before or at the name: their status, no document, no download open,
// and no job byte sent.
enum class Arrange { kNothing, kRefuseAfterCount, kFullStore, kCloseLink };

struct FailingCase {
  const char* label;
  // A function rather than a string, because the folder does not exist until the test runs.
  std::function<std::string(const TempDir&)> path;
  Arrange arrange;
  const char* name;
  std::uint32_t attempts;
  std::uint32_t status;
};

void PrintTo(const FailingCase& c, std::ostream* os) { *os << c.label; }

std::string JobFile(const TempDir& dir) { return WriteFile(dir, "job.u", ThirtyKilobyteJob().Scrambled()); }

// LinkScramble works in place; taking the bytes by value leaves the caller's clear job unchanged.
Bytes Scrambled(Bytes clear) {
  wire::LinkScramble(clear);
  return clear;
}

const FailingCase kFailingCases[] = {
    {"NameRefused", JobFile, Arrange::kRefuseAfterCount, "REFUSED", 5, KX_DOWNLOAD_REFUSED},
    {"FullStore", JobFile, Arrange::kFullStore, "FULL", 5, KX_DOWNLOAD_REFUSED},
    {"NotAJob", [](const TempDir& d) { return WriteFile(d, "text.u", {'h', 'e', 'l', 'l', 'o'}); }, Arrange::kNothing,
     "TEXT", 5, KX_DOWNLOAD_NOT_A_JOB},
    {"EndCommandInside",
     [](const TempDir& d) {
       // The job keeps its own end command as the last byte, so looking at the end of the file
       // would not reveal the early one at offset 500.
       Bytes clear = ThirtyKilobyteJob().Clear();
       clear.insert(clear.begin() + 500, wire::kJobEndByte);
       return WriteFile(d, "early-end.u", Scrambled(clear));
     },
     Arrange::kNothing, "EARLY", 5, KX_DOWNLOAD_NOT_A_JOB},
    {"EmptyFile", [](const TempDir& d) { return WriteFile(d, "empty.u", {}); }, Arrange::kNothing, "EMPTY", 5,
     KX_DOWNLOAD_NOT_A_JOB},
    {"MissingFile", [](const TempDir& d) { return d.File("absent.u"); }, Arrange::kNothing, "ABSENT", 5,
     KX_DOWNLOAD_UNREADABLE},
    {"Folder", [](const TempDir& d) { return d.Path(); }, Arrange::kNothing, "FOLDER", 5, KX_DOWNLOAD_UNREADABLE},
    {"EmptyName", JobFile, Arrange::kNothing, "", 5, KX_DOWNLOAD_BAD_ARGUMENT},
    {"NoName", JobFile, Arrange::kNothing, nullptr, 5, KX_DOWNLOAD_BAD_ARGUMENT},
    {"NoAttempts", JobFile, Arrange::kNothing, "NONE", 0, KX_DOWNLOAD_BAD_ARGUMENT},
    {"NoLink", JobFile, Arrange::kCloseLink, "CLOSED", 5, KX_DOWNLOAD_LINK_FAILED},
};

class FailingDownload : public DocumentSession, public ::testing::WithParamInterface<FailingCase> {};

TEST_P(FailingDownload, LeavesNothingBehind) {
  const FailingCase& c = GetParam();
  ASSERT_EQ(Start("M3"), 0u);
  TempDir dir;
  const std::string path = c.path(dir);
  switch (c.arrange) {
    case Arrange::kNothing:
      break;
    case Arrange::kRefuseAfterCount: {
      sim::Faults faults;
      faults.refuseAfterFrames = 1;  // the catalogue count is answered, then nothing is taken
      Sim().SetFaults(faults);
      break;
    }
    case Arrange::kFullStore:
      // Fills the store, so the controller is the one to refuse: the name is still sent and turned
      // down.
      AddDocuments(99);
      break;
    case Arrange::kCloseLink:
      KX_Close();
      break;
  }
  // Drops the frames of Start and of the arrangement, since the counts below are about the
  // download alone.
  Sim().ClearFrames();

  EXPECT_EQ(KX_DownloadJobFile(path.c_str(), c.name, c.attempts, nullptr, nullptr), c.status);

  const auto docs = Store().Documents();
  EXPECT_EQ(docs.size(), c.arrange == Arrange::kFullStore ? 99u : 0u);
  for (const auto& d : docs) EXPECT_NE(d.name, "FULL");
  EXPECT_FALSE(Store().DownloadOpen());
  const auto frames = Sim().Frames();
  if (c.status == KX_DOWNLOAD_REFUSED) {
    // The catalogue count and the refused name, nothing after them.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(wire::IsNameBlock(frames[1].clear));
  } else {
    // These failures must be found before the first request, so not even the catalogue count may
    // appear.
    EXPECT_TRUE(frames.empty()) << "something was sent";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FailingDownload, ::testing::ValuesIn(kFailingCases),
                         [](const ::testing::TestParamInfo<FailingCase>& p) { return std::string(p.param.label); });

}  // namespace
}  // namespace kx::test
