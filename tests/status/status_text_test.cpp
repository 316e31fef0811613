// KX_StatusText: each function's documented statuses as text, and a row for every
// function the header exports.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "kxlib.h"

namespace {

struct Case {
  const char* function;
  std::uint32_t status;
  const char* text;
};

// The function's own meaning wins over the shared ones; 0 is "success" unless the
// function says more; a value the function never gives is unknown.
const Case kCases[] = {
    {"KX_Open", KX_STATUS_OK, "opened"},
    {"KX_Open", 2, "the controller is of another model (the link was closed again)"},
    {"KX_StopProcess", KX_STATUS_OK, "success"},
    {"KX_StopProcess", KX_STATUS_REFUSED, "the controller refused the frame"},
    {"KX_StopProcess", KX_STATUS_SHORT_SEND, "a short network send"},
    {"KX_StopProcess", KX_STATUS_PARAM_REFUSED, "unknown status"},
    {"KX_KeyDown", 2, "a key outside 16..28 (nothing sent), or the controller refused the frame"},
    {"KX_KeyDown", 4, "a short network send"},
    {"KX_wLineTo", 1,
     "a refused argument (nothing written), or a failed write: no open job file, a failed file write, or a "
     "failed batch down the link"},
    {"KX_wLineTo", 2, "unknown status"},
    {"KX_GetTotalDocNum", 1,
     "a missing out-pointer, or the read failed (no link, no acknowledgement or no valid reply)"},
    {"KX_StrtSelDocumentExx", KX_STATUS_EXCHANGE_FAILED_16, "the send failed"},
    {"KX_StrtSelDocumentEx", KX_STATUS_EXCHANGE_FAILED, "the send failed"},
    {"KX_StrtSelDocumentEx", KX_STATUS_EXCHANGE_FAILED_16, "unknown status"},
    {"KX_HMILock", 0, "the panel is locked"},
    {"KX_HMILock", 2, "the panel is not locked"},
    {"KX_GetDocumentPageData", 4, "the last page"},
    {"KX_GetFileFlagInfo", KX_STATUS_EXCHANGE_FAILED, "the send failed, or the reply was missing, wrong or cut short"},
    {"KX_SetMachinePara", KX_STATUS_PARAM_REFUSED,
     "an identifier that names no parameter, or a value the parameter refuses (unchanged)"},
    {"KX_UploadUserPara", 1, "the step of this number failed (the fields of earlier steps were refreshed)"},
    {"KX_UploadUserPara", 61, "the step of this number failed (the fields of earlier steps were refreshed)"},
    {"KX_UploadUserPara", 62, "unknown status"},
    {"KX_UploadUserPara", 0xFFFF, "the first step failed"},
    {"KX_IsValidUFile", 0xFFFF, "the file cannot be opened, or not even its first and last byte read"},
    {"KX_UFile_OudToOuE", 5, "the source holds a malformed flag-information command"},
    {"KX_Close", 1, "unknown status"},
    {"KX_NoSuchFunction", 0, "unknown status"},
    {"kx_open", 0, "unknown status"},
    {"", 1, "unknown status"},
};

TEST(StatusText, GivesEachFunctionsOwnMeaning) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.function) + " " + std::to_string(c.status));
    const char* text = KX_StatusText(c.function, c.status);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, c.text);
  }
}

TEST(StatusText, MissingNameIsUnknownAndTextsAreStatic) {
  EXPECT_STREQ(KX_StatusText(nullptr, 0), "unknown status");
  // The same pointer twice: a static text, nothing the caller frees.
  EXPECT_EQ(KX_StatusText("KX_Open", 1), KX_StatusText("KX_Open", 1));
}

// Every function of the header has a row: for a function without one even 0 would be
// "unknown status". A new function fails here until its statuses are added.
TEST(StatusText, CoversEveryExportedFunction) {
  std::ifstream header(KX_PUBLIC_HEADER);
  ASSERT_TRUE(header) << KX_PUBLIC_HEADER;
  const std::string text{std::istreambuf_iterator<char>(header), std::istreambuf_iterator<char>()};
  const std::regex declaration(R"(\bKX_CALL\s+(KX_\w+)\s*\()");
  std::vector<std::string> missing;
  int functions = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), declaration); it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[1];
    ++functions;
    if (std::string(KX_StatusText(name.c_str(), 0)) == "unknown status") missing.push_back(name);
  }
  EXPECT_GT(functions, 200) << "the header's declarations were not found";
  for (const auto& name : missing) ADD_FAILURE() << name << " has no row in the status table";
}

}  // namespace
