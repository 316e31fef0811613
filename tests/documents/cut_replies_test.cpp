// Every catalogue reply of the store, cut short by one byte or lengthened by one, is
// refused with the operation's failure status; nothing is read past what arrived.
#include <gtest/gtest.h>

#include "document_fixtures.h"

namespace kx::test {
namespace {

using wire::JobCommandId;

// The failure status of the element, current-file and flag queries; the other queries in the table
// report 1 for a damaged reply.
constexpr std::uint32_t kFailed = 0xFFFFFFFF;

// One catalogue call with the status expected for an intact reply (`ok`), for one a byte short
// (`cut`) and for one a byte long (`padded`).
struct Query {
  const char* label;
  std::function<std::uint32_t()> call;
  std::uint32_t ok;
  std::uint32_t cut;
  std::uint32_t padded;
};

std::uint32_t U32(std::uint32_t(KX_CALL* f)(uint32_t*)) {
  std::uint32_t v = 0;
  return f(&v);
}

// The rows ask for document 2 and element 1, which SetUp provides. PageData expects 4 instead of 0
// because its short job fits one page, and 4 marks the last page.
const Query kQueries[] = {
    {"TotalDocNum", [] { return U32(KX_GetTotalDocNum); }, 0, 1, 1},
    {"SelDocumentIndex", [] { std::uint16_t v; return KX_GetSelDocumentIndex(&v); }, 0, 1, 1},
    {"DocumentTime", [] { std::uint32_t v; return KX_GetDocumentTime(2, &v); }, 0, 1, 1},
    {"SelectEx", [] { return KX_StrtSelDocumentEx(2); }, 0, 1, 1},
    {"SelectByName", [] { return KX_StrtSelDocumentExx("DOC2"); }, 0, 1, 1},
    {"PageNum", [] { std::uint32_t v; return KX_GetDocumentPageNum(2, &v); }, 0, 1, 1},
    {"PageData",
     [] {
       std::uint8_t b[2112];
       std::uint32_t n;
       return KX_GetDocumentPageData(2, 0, b, &n);
     },
     4, 1, 1},
    {"MaxElementIndex", [] { std::uint16_t v; return KX_GetMaxElementIndex(2, &v); }, 0, kFailed, kFailed},
    {"ElementName", [] { std::uint8_t n[8]; return KX_GetElementName(2, 1, n); }, 0, kFailed, kFailed},
    {"ElementSize", [] { double w, h; return KX_GetElementSize(2, 1, &w, &h); }, 0, kFailed, kFailed},
    {"ElementWorkNum", [] { std::uint16_t v; return KX_GetElementWorkNum(2, 1, &v); }, 0, kFailed, kFailed},
    {"ElementTargetNum", [] { std::uint32_t v; return KX_GetElementTargetNum(2, 1, &v); }, 0, kFailed, kFailed},
    {"CurFileNO", [] { std::uint16_t v; return KX_GetCurFileNO(&v); }, 0, kFailed, kFailed},
    // The flag reply's length is what its count says; a byte more is left unread.
    {"FileFlagInfo",
     [] {
       std::uint8_t b[812];
       std::uint16_t n;
       return KX_GetFileFlagInfo(2, b, &n);
     },
     0, kFailed, 0},
};

class CutReplies : public DocumentSession, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    ASSERT_EQ(Start(GetParam()), 0u);
    for (int i = 1; i <= 3; ++i) {
      sim::StoredDocument doc;
      doc.name = "DOC" + std::to_string(i);
      JobBytes job;
      job.Add(JobCommandId::kElementMaxIndex, {1}).FlagInfo({1, 2, 3, 4, 5, 6, 7}).Lines(10).End();
      doc.job = job.Clear();
      // These documents bypass the download, so the fields that a job declares are filled in from
      // its bytes before the store receives the record.
      sim::DocumentStore::ReadDeclarations(doc);
      Store().Add(doc);
    }
  }
  // Starts from fresh faults each time, so a truncation armed earlier does not linger beside the
  // padding. `set` is a plain function pointer, so only lambdas without captures can be passed.
  void Arm(void (*set)(sim::Faults&)) {
    sim::Faults faults;
    set(faults);
    Sim().SetFaults(faults);
  }
};

TEST_P(CutReplies, EveryReplyOneByteShortOrLongIsRefused) {
  for (const auto& q : kQueries) {
    SCOPED_TRACE(q.label);
    // The intact call comes first: it proves that the query works, so the failures that follow are
    // due to the fault alone.
    EXPECT_EQ(q.call(), q.ok);
    Arm([](sim::Faults& f) { f.truncateReply = 1; });
    EXPECT_EQ(q.call(), q.cut);
    Arm([](sim::Faults& f) { f.padReply = 1; });
    EXPECT_EQ(q.call(), q.padded);
    // The next row begins by expecting success, so no fault may be left armed.
    Sim().SetFaults({});
  }
}

TEST_P(CutReplies, PageWithAChangedByteFailsItsSum) {
  sim::Faults faults;
  faults.corruptReplyByte = 40;
  Sim().SetFaults(faults);
  std::uint8_t buffer[2112];
  std::uint32_t length = 12345;
  // The reply keeps its length, so only the checksum can reveal the change. It has its own status,
  // 2, and the caller's length stays as it was.
  EXPECT_EQ(KX_GetDocumentPageData(2, 0, buffer, &length), 2u);
  EXPECT_EQ(length, 12345u);
}

TEST_P(CutReplies, SilentControllerFailsEachFamilyItsOwnWay) {
  sim::Faults faults;
  // One setting has to silence all three calls below, unlike the faults armed for a single reply.
  faults.dropReply = -1;
  Sim().SetFaults(faults);
  // The start values expose what a failure does to the output: the page count and the current file
  // number are reset to 0, while the name buffer is left alone.
  std::uint32_t pages = 7;
  EXPECT_EQ(KX_GetDocumentPageNum(2, &pages), 1u);
  EXPECT_EQ(pages, 0u);
  std::uint16_t current = 7;
  EXPECT_EQ(KX_GetCurFileNO(&current), kFailed);
  EXPECT_EQ(current, 0u);
  char name[96] = "unchanged";
  EXPECT_EQ(KX_GetDocumentName(2, name), 2u);
  EXPECT_STREQ(name, "unchanged");
}

// On the stream link the flag reply is read on to the length its count states, however
// the bytes are cut up in transit.
class StreamFlagReply : public DocumentSession {};

TEST_F(StreamFlagReply, SplitReplyArrivesWhole) {
  ASSERT_EQ(Start("M8"), 0u);
  sim::StoredDocument doc;
  doc.name = "SPLIT";
  // Each word comes back high byte first, so three words give the twelve bytes 1 to 12 in order.
  doc.flagInfo = {0x01020304, 0x05060708, 0x090A0B0C};
  Store().Add(doc);
  sim::Faults faults;
  faults.splitReply = 1;
  Sim().SetFaults(faults);
  std::uint8_t buffer[812];
  std::uint16_t length = 0;
  ASSERT_EQ(KX_GetFileFlagInfo(1, buffer, &length), 0u);
  EXPECT_EQ(Bytes(buffer, buffer + length), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

// Only the models on UDP run here, where a datagram's size shows a surplus byte; a stream has no
// such boundary.
INSTANTIATE_TEST_SUITE_P(UdpModels, CutReplies, ::testing::Values("M3", "M4"));

}  // namespace
}  // namespace kx::test
