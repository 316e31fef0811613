// The bytes each catalogue operation sends, per model: index limits, and the classic or
// extended form chosen operation by operation.
#include <gtest/gtest.h>

#include "document_fixtures.h"

namespace kx::test {
namespace {

// Makes one library call per case and compares the frame that reached the simulator, byte by byte,
// along with the returned status. The small functions ahead of the table supply out-values for
// calls that need them and drop the results, since the request is what counts here. Frames from
// starting the session and adding documents are taken away before the call. After it there must be
// exactly one frame, or none where a case expects the call to refuse its arguments.
struct RequestCase {
  const char* label;
  const char* model;
  std::function<std::uint32_t()> call;
  Bytes expected;  // empty: nothing may be sent
  // The status follows from the simulator's normal answer, not a scripted one, so it need not be
  // 0: reading page 0 gives 4 on M3 and M8, because the page holds the end of the document.
  std::uint32_t status;
};

void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.label; }

class RequestBytes : public DocumentSession, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(RequestBytes, SendsTheDocumentedBytes) {
  const RequestCase& c = GetParam();
  ASSERT_EQ(Start(c.model), 0u);
  AddDocuments(5);
  // Throws away the frames of the two steps above. Without this the count below would include them
  // and the first frame would not be the one under test.
  TakeFrames();
  // A wrong status does not end the test, so the bytes are still compared and one run shows both
  // faults.
  EXPECT_EQ(c.call(), c.status);
  const auto frames = TakeFrames();
  // No expected bytes means the call must stop before sending, as for element 10 or a null
  // out-pointer.
  if (c.expected.empty()) {
    EXPECT_TRUE(frames.empty());
  } else {
    // Must end the test on a mismatch, since the next line reads the first element of a list that
    // could be empty.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], c.expected);
  }
}

// The buffer has room for a full page of 2112 bytes, because the call succeeds and really writes
// the data.
std::uint32_t PageData(std::uint16_t idx, std::uint32_t page) {
  std::uint8_t buffer[2112];
  std::uint32_t length = 0;
  return KX_GetDocumentPageData(idx, page, buffer, &length);
}
// Passes the element number on as it is; 10 is refused by the library with status 1 before a frame
// goes out.
std::uint32_t ElementSize(std::uint16_t idx, std::uint16_t el) {
  double w = 0, h = 0;
  return KX_GetElementSize(idx, el, &w, &h);
}
std::uint32_t TargetNum(std::uint16_t idx, std::uint16_t el) {
  std::uint32_t v = 0;
  return KX_GetElementTargetNum(idx, el, &v);
}
std::uint32_t Name(std::uint16_t idx) {
  char name[96];
  return KX_GetDocumentName(idx, name);
}
std::uint32_t PageNum(std::uint16_t idx) {
  std::uint32_t pages = 0;
  return KX_GetDocumentPageNum(idx, &pages);
}
// The interesting part is the register number in the request. The time itself is dropped.
std::uint32_t Time(std::uint16_t idx) {
  std::uint32_t t = 0;
  return KX_GetDocumentTime(idx, &t);
}
std::uint32_t Flags(std::uint16_t idx) {
  std::uint8_t buffer[812];
  std::uint16_t length = 0;
  return KX_GetFileFlagInfo(idx, buffer, &length);
}
std::uint32_t MaxElement(std::uint16_t idx) {
  std::uint16_t v = 0;
  return KX_GetMaxElementIndex(idx, &v);
}
// Expected status differs by model: 0 on M3, but 2 on M8, where the extended reply can say that no
// document is current.
std::uint32_t CurFile() {
  std::uint16_t v = 0;
  return KX_GetCurFileNO(&v);
}
std::uint32_t ElementName(std::uint16_t idx, std::uint16_t el) {
  std::uint8_t name[8];
  return KX_GetElementName(idx, el, name);
}

// Numbers travel as groups of seven bits, high group first. Document 500 is 3 * 128 + 116, sent as
// 03 74, while a limit of 99 makes it 00 63; 1200 on M4 is cut to 1119, sent as 08 5F. A classic
// element query packs 3 * 256 + 5 = 773, sent as 06 05. The M9 time register is 2000 plus the
// document: 5 gives 2005 (0F 55), 500 gives 2500 (13 44), and 20000 gives 22000, above the 16383
// that two groups can hold, so nothing is sent.
const RequestCase kCases[] = {
    // Selection and deletion: one form, the limit by model code (M4 alone has 1119).
    {"SelectZeroIsOne", "M3", [] { return KX_StrtSelDocument(0); }, {0xE8, 0x03, 0x00, 0x01}, 0},
    {"SelectAboveLimitM3", "M3", [] { return KX_StrtSelDocument(500); }, {0xE8, 0x03, 0x00, 0x63}, 0},
    {"SelectLargeOnM4", "M4", [] { return KX_StrtSelDocument(500); }, {0xE8, 0x03, 0x03, 0x74}, 0},
    {"SelectAboveLimitM8", "M8", [] { return KX_StrtSelDocument(500); }, {0xE8, 0x03, 0x00, 0x63}, 0},
    {"DeleteClampedOnM4", "M4", [] { return KX_DeleteDocument(1200); }, {0xE8, 0x00, 0x08, 0x5F, 0x08, 0x5F}, 0},
    {"DeleteEx", "M3", [] { return KX_DeleteDocumentEx(7); }, {0xE8, 0x05, 0x00, 0x07, 0x00, 0x07}, 0},
    {"Delete2", "M8", [] { return KX_DeleteDocument2(0); }, {0xE8, 0x06, 0x00, 0x01, 0x00, 0x01}, 0},
    {"CalcTime", "M3", [] { return KX_CalDocumentTime(5); }, {0xE8, 0x04, 0x00, 0x05}, 0},
    // The name follows the model code even on M8, the page count the catalogue test.
    {"NameOnM8", "M8", [] { return Name(500); }, {0xE8, 0x01, 0x00, 0x63}, 0},
    {"PageNumOnM8", "M8", [] { return PageNum(500); }, {0xE5, 0x00, 0x03, 0x74}, 0},
    {"PageNumClassic", "M4", [] { return PageNum(500); }, {0xE5, 0x00, 0x63}, 0},
    {"PageDataClassic", "M3", [] { return PageData(5, 0); }, {0xE5, 0x01, 0x05, 0, 0, 0, 0, 0}, 4},
    {"PageDataExtended", "M8", [] { return PageData(5, 0); }, {0xE5, 0x01, 0x00, 0x05, 0, 0, 0, 0, 0}, 4},
    {"DataEndClassic", "M3", [] { return KX_GetDocumentDataEnd(200); }, {0xE5, 0x02, 0x63}, 0},
    {"DataEndExtended", "M8", [] { return KX_GetDocumentDataEnd(200); }, {0xE5, 0x02, 0x01, 0x48}, 0},
    {"WorkNumLimit", "M4", [] { return KX_ModifyFileWorkNumLmt(150, 3); },
     {0xDA, 0x72, 0x00, 0x63, 0, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x00, 0x03}, 0},
    {"WorkNumLimitUnsigned", "M3", [] { return KX_ModifyFileWorkNumLmt(2, 0xFFFFFFFF); },
     {0xDA, 0x72, 0x00, 0x02, 0, 0, 0, 0, 0, 0x0F, 0x7F, 0x7F, 0x7F, 0x7F}, 0},
    // Element queries: classic el * 256 + idx, extended el then idx.
    {"ElementSizeClassic", "M3", [] { return ElementSize(5, 3); }, {0xDA, 0x32, 0x06, 0x05}, 0},
    {"ElementSizeExtended", "M8", [] { return ElementSize(5, 3); }, {0xDA, 0x32, 0x03, 0x00, 0x05}, 0},
    {"ElementNameOnM4IsClassic", "M4", [] { return ElementName(5, 3); }, {0xDA, 0x31, 0x06, 0x05}, 0},
    {"TargetExtendedOnM4", "M4", [] { return TargetNum(5, 3); }, {0xDA, 0x37, 0x03, 0x00, 0x05}, 0},
    {"TargetClassicOnM8", "M8", [] { return TargetNum(5, 3); }, {0xDA, 0x37, 0x06, 0x05}, 0},
    {"ElementAboveNine", "M3", [] { return ElementName(5, 10); }, {}, 1},
    {"ElementAboveNineExtended", "M8", [] { return ElementSize(5, 10); }, {}, 1},
    {"MaxElementClassic", "M3", [] { return MaxElement(5); }, {0xDA, 0x30, 0x00, 0x05}, 4},
    {"MaxElementExtended", "M8", [] { return MaxElement(5); }, {0xDA, 0x30, 0x00, 0x00, 0x05}, 4},
    {"CurFileClassic", "M3", [] { return CurFile(); }, {0xDA, 0x35, 0x00, 0x00}, 0},
    {"CurFileExtended", "M8", [] { return CurFile(); }, {0xDA, 0x35, 0x00, 0x00, 0x00}, 2},
    {"FlagsClassic", "M3", [] { return Flags(5); }, {0xDA, 0x36, 0x00, 0x05}, 4},
    {"FlagsExtendedOnM4", "M4", [] { return Flags(5); }, {0xDA, 0x36, 0x00, 0x00, 0x05}, 4},
    // Times: register per model; the stream models use the extended register read.
    {"TimeM3", "M3", [] { return Time(5); }, {0xDA, 0x00, 0x07, 0x15}, 0},
    {"TimeM4", "M4", [] { return Time(5); }, {0xDA, 0x00, 0x24, 0x64}, 0},
    {"TimeM9", "M9", [] { return Time(5); }, {0xDA, 0x08, 0x0F, 0x55}, 0},
    {"TimeM9NotLimited", "M9", [] { return Time(500); }, {0xDA, 0x08, 0x13, 0x44}, 0},
    {"TimeM9PastAddressRange", "M9", [] { return Time(20000); }, {}, 1},
    // Selection by name: at most 8 name bytes, zeros to 11 bytes.
    {"SelectByLongName", "M3", [] { return KX_StrtSelDocumentExx("ABCDEFGHIJ"); },
     {0xE8, 0x0C, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 0x00}, 2},
    {"SelectByShortName", "M3", [] { return KX_StrtSelDocumentExx("DOC2"); },
     {0xE8, 0x0C, 'D', 'O', 'C', '2', 0, 0, 0, 0, 0}, 0},
    {"SelectByEmptyName", "M3", [] { return KX_StrtSelDocumentExx(""); }, {}, 3},
    {"SelectByMissingName", "M3", [] { return KX_StrtSelDocumentExx(nullptr); }, {}, 3},
    {"SelectEx", "M4", [] { return KX_StrtSelDocumentEx(1200); }, {0xE8, 0x09, 0x08, 0x5F}, 2},
    {"LastName", "M3", [] { char n[96]; return KX_QueryLastFileName(n); }, {0xE8, 0x0B, 0x00, 0x00}, 0},
    // The download's own commands.
    {"NameBlock", "M3", [] { return KX_StrtDownFile("A"); }, {0xE8, 0x02, 0xE7, 0x01, 0x41, 0x00}, 0},
    {"EmptyNameBlock", "M3", [] { return KX_StrtDownFile(""); }, {}, 1},
    {"MissingNameBlock", "M3", [] { return KX_StrtDownFile(nullptr); }, {}, 1},
    {"RelateFile", "M8", [] { return KX_DownRelateFile(); }, {0xD8, 0x70}, 0},
    // Missing out-pointers: nothing sent.
    {"MissingPageBuffer", "M3", [] { std::uint32_t n; return KX_GetDocumentPageData(1, 0, nullptr, &n); }, {}, 1},
    {"MissingCount", "M3", [] { return KX_GetTotalDocNum(nullptr); }, {}, 1},
    {"MissingFlagLength", "M3", [] { std::uint8_t b[812]; return KX_GetFileFlagInfo(1, b, nullptr); }, {}, 1},
};

INSTANTIATE_TEST_SUITE_P(Documents, RequestBytes, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RequestCase>& p) { return std::string(p.param.label); });

}  // namespace
}  // namespace kx::test
