// The reply readers of every command family against arbitrary controller bytes: the
// first input byte picks the transport and the configured model, the second the call;
// the rest arrives as the controller's answers. Each call checks its documented statuses
// and that its out-values stay untouched on failure.
#include <cstdint>

#include "kxlib.h"
#include "link/link.h"
#include "support/fuzz_transport.h"
#include "support/reply_calls.h"
#include "wire/model_table.h"
#include "session/session.h"

namespace {

// One model of each kind: classic, large catalogue by model code, extended catalogue.
const char* const kModels[] = {"M3", "M4", "M8"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const kx::link::TransportKind kinds[] = {kx::link::TransportKind::kUdp, kx::link::TransportKind::kStream,
                                                  kx::link::TransportKind::kSerial};
  const auto kind = kinds[data[0] % 3];
  const auto* model = kx::wire::FindModelByName(kModels[(data[0] / 3) % 3]);
  const auto& calls = kx::fuzz::ReplyCalls();
  const auto& call = calls[data[1] % calls.size()];
  auto& link = kx::session::DefaultState().Link();
  link.Context().modelCode = model->modelCode;
  link.Context().boardId = model->boardId;
  link.AttachTransport(std::make_unique<kx::fuzz::FuzzTransport>(kind, data + 2, size - 2));
  call.run();
  link.CloseLink();
  return 0;
}
