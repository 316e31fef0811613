/*
 * Moves job documents to and from the controller and lists what it holds. Sending opens a named
 * document and writes the job in frames cut at command boundaries; reading collects pages until
 * one is marked as the last. Both show their progress, and a failed library call throws, which
 * abandons the rest of the transfer. Documents are addressed by an index that starts at 1.
 */
#include "documents.h"

#include <algorithm>
#include <cstring>

#include "failure.h"
#include "kxlib.h"
#include "progress.h"

namespace kxctl {

namespace {

// The composer's batch size: whole commands, acknowledged frame by frame.
constexpr std::size_t kFrameLimit = 1000;
constexpr std::uint32_t kPageBytes = 2112;
// A page status, not a failure: the page that carries it is the last one and still holds data.
constexpr std::uint32_t kPageEnd = 4;

std::string DocumentName(std::uint16_t index) {
  char name[96] = {};
  Check("KX_GetDocumentName", KX_GetDocumentName(index, name));
  // The bounded length copes with a name that fills the buffer without a terminating zero.
  return std::string(name, strnlen(name, sizeof name));
}

}  // namespace

std::size_t SendJobFile(const Bytes& scrambled, const std::string& name) {
  if (name.empty()) throw UsageError("a document needs a name");
  Check("KX_StrtDownFile", KX_StrtDownFile(name.c_str()));
  const auto frames = FramesAtCommands(scrambled, kFrameLimit);
  Progress bar("sending " + name);
  std::size_t sent = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    Check("KX_WritePort", KX_WritePort(frames[i].data(), static_cast<std::uint32_t>(frames[i].size())));
    sent += frames[i].size();
    // Progress counts bytes, since frames differ in size.
    bar.Update(sent, scrambled.size());
  }
  return frames.size();
}

Bytes PullDocument(std::uint16_t index) {
  std::uint32_t pages = 0;
  Check("KX_GetDocumentPageNum", KX_GetDocumentPageNum(index, &pages));
  Bytes clear;
  Progress bar("reading document " + std::to_string(index));
  bool ended = false;
  for (std::uint32_t page = 0; page < pages && !ended; ++page) {
    std::uint8_t buffer[kPageBytes];
    std::uint32_t length = 0;
    const std::uint32_t status = KX_GetDocumentPageData(index, page, buffer, &length);
    if (status != kPageEnd)
      Check("KX_GetDocumentPageData", status);
    // The reported length is capped at the buffer's size, so a larger one cannot read past it.
    clear.insert(clear.end(), buffer, buffer + std::min(length, kPageBytes));
    ended = status == kPageEnd;
    bar.Update(page + 1, pages);
  }
  // The read is ended before `ended` is judged, so a document without a final page, or with no
  // pages at all, is still closed in the library before the throw.
  Check("KX_GetDocumentDataEnd", KX_GetDocumentDataEnd(index));
  if (!ended) throw ToolFailure("document " + std::to_string(index) + ": no page ended the job");
  return clear;
}

Json ListDocuments() {
  std::uint32_t count = 0;
  Check("KX_GetTotalDocNum", KX_GetTotalDocNum(&count));
  std::uint16_t selected = 0;
  Check("KX_GetSelDocumentIndex", KX_GetSelDocumentIndex(&selected));
  Json documents = Json::array();
  // The counter is wider than the index: a 16-bit one would wrap to 0 at a count of 65535 and
  // never finish.
  for (std::uint32_t i = 1; i <= count; ++i) {
    const auto index = static_cast<std::uint16_t>(i);
    std::uint32_t pages = 0;
    Check("KX_GetDocumentPageNum", KX_GetDocumentPageNum(index, &pages));
    std::uint32_t time = 0;
    Check("KX_GetDocumentTime", KX_GetDocumentTime(index, &time));
    documents.push_back(Json{{"index", index}, {"name", DocumentName(index)}, {"pages", pages}, {"time", time}});
  }
  return Json{{"count", count}, {"selected", selected}, {"documents", documents}};
}

}  // namespace kxctl
