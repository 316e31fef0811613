// The document store's reply readers against arbitrary controller bytes: the first input
// byte picks the transport, the model and the call, the rest arrives as the answers.
#include <cstdint>
#include <functional>
#include <vector>

#include "kxlib.h"
#include "link/link.h"
#include "support/fuzz_transport.h"
#include "wire/model_table.h"
#include "session/session.h"

namespace {

using Call = std::function<void()>;

// Feeds arbitrary bytes to the document calls as if a controller had answered. The entry point
// takes two selector bytes, prepares the default session's link with a model and a transport
// holding the remaining bytes, runs one call from this table and closes the link. Status codes are
// ignored, since any refusal is a valid outcome. The link is shared by successive inputs, so its
// context is set anew each time.
const std::vector<Call>& Calls() {
  // Position matters: adding or moving an entry makes saved inputs select other calls.
  static const std::vector<Call> calls = {
      [] {
        std::uint32_t pages;
        KX_GetDocumentPageNum(5, &pages);
      },
      [] {
        std::uint8_t buffer[2112];
        std::uint32_t length;
        KX_GetDocumentPageData(5, 0, buffer, &length);
      },
      [] {
        std::uint8_t buffer[812];
        std::uint16_t length;
        KX_GetFileFlagInfo(5, buffer, &length);
      },
      [] {
        char name[96];
        KX_GetDocumentName(5, name);
      },
      [] {
        char name[96];
        KX_QueryLastFileName(name);
      },
      [] {
        std::uint8_t name[8];
        KX_GetElementName(5, 3, name);
      },
      [] {
        double w, h;
        KX_GetElementSize(5, 3, &w, &h);
      },
      [] {
        std::uint32_t v;
        KX_GetElementTargetNum(5, 3, &v);
      },
      [] {
        std::uint16_t v;
        KX_GetMaxElementIndex(5, &v);
      },
      [] {
        std::uint16_t v;
        KX_GetCurFileNO(&v);
      },
      [] { KX_StrtSelDocumentEx(5); },
      [] { KX_StrtSelDocumentExx("DOC5"); },
      [] {
        std::uint32_t v;
        KX_GetDocumentTime(5, &v);
      },
  };
  return calls;
}

// One model of each kind: classic, large catalogue by model code, extended catalogue.
const char* const kModels[] = {"M3", "M4", "M8"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Exactly two bytes are enough and leave the transport an empty answer.
  if (size < 2) return 0;
  static const kx::link::TransportKind kinds[] = {kx::link::TransportKind::kUdp, kx::link::TransportKind::kStream,
                                                  kx::link::TransportKind::kSerial};
  // The top two bits give 0 to 3, and 3 wraps to UDP.
  const auto kind = kinds[(data[0] >> 6) % 3];
  const auto& calls = Calls();
  // With 13 entries, a first byte of 0x4E means stream and 14 % 13 = 1, KX_GetDocumentPageData.
  const auto& call = calls[(data[0] & 0x3F) % calls.size()];
  const auto* model = kx::wire::FindModelByName(kModels[data[1] % 3]);
  auto& link = kx::session::DefaultState().Link();
  link.Context().modelCode = model->modelCode;
  link.Context().boardId = model->boardId;
  link.AttachTransport(std::make_unique<kx::fuzz::FuzzTransport>(kind, data + 2, size - 2));
  call();
  link.CloseLink();
  return 0;
}
