// Every reply reader against arbitrary controller bytes: the first input byte picks the
// transport and the call, the rest arrives as the controller's answers.
#include <cstdint>
#include <functional>
#include <vector>

#include "kxlib.h"
#include "link/link.h"
#include "support/fuzz_transport.h"

namespace {

using Call = std::function<void()>;

const std::vector<Call>& Calls() {
  static const std::vector<Call> calls = {
      [] {
        std::uint8_t raw[5];
        KX_ReadParam(0x2FE, raw);
      },
      [] {
        std::uint8_t raw[5];
        KX_ReadParam2(0x221, raw);
      },
      [] {
        std::uint8_t wide[10];
        KX_ReadParam_New(0x00C, wide);
      },
      [] {
        const std::uint8_t raw[5] = {0, 0, 0, 0, 1};
        KX_WriteParam(0x10, raw);
      },
      [] {
        std::uint8_t command[] = {0xDA, 0x00, 0x05, 0x7E};
        KX_SendCommand(command, 4);
      },
  };
  return calls;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const kx::link::TransportKind kinds[] = {kx::link::TransportKind::kUdp, kx::link::TransportKind::kStream,
                                                  kx::link::TransportKind::kSerial};
  const auto kind = kinds[(data[0] >> 6) % 3];
  const auto& calls = Calls();
  const auto& call = calls[(data[0] & 0x3F) % calls.size()];
  auto& link = kx::link::ProcessLink();
  link.AttachTransport(std::make_unique<kx::fuzz::FuzzTransport>(kind, data + 1, size - 1));
  call();
  link.CloseLink();
  return 0;
}
