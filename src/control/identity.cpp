#include "control/identity.h"

#include <algorithm>
#include <string>

#include "link/register_access.h"
#include "wire/model_table.h"
#include "wire/register_commands.h"

namespace kx::control {

std::uint32_t Identity::GetCardType(std::uint16_t mode, std::uint16_t port, const char* address,
                                    std::uint32_t& code) {
  if (address == nullptr) return 1;
  auto& ctx = link_.Context();
  ctx.mode = mode;
  ctx.portNumber = port;
  // Text that is not a dotted address must never become some other address (the
  // broadcast address above all); the network cannot be opened to it.
  if (!link_.SetControllerIp(address) && mode != 0) return kNoController;

  if (link_.OpenLink(false) != 0) {
    link_.CloseLink();
    return kNoController;
  }
  std::uint16_t boardId = 0;
  const std::uint32_t read = link::RegisterAccess(link_).ReadBoardId(boardId);
  link_.CloseLink();
  if (read != 0) return kNoController;

  const auto* model = wire::FindModelByBoardId(boardId);
  code = (model != nullptr && model->reportedByGetCardType) ? model->modelCode : 0;
  return 0;
}

std::uint32_t Identity::GetMainboardVersion(char* text) {
  if (text == nullptr) return 1;
  std::string version;
  if (link::RegisterAccess(link_).ReadRegisterText(wire::kRegMainboardVersion, version) != 0) return 1;
  // Always a terminated text, and never longer than the host's buffer.
  const std::size_t end = std::min(version.find('\0'), version.size());
  const std::size_t n = std::min(end, kMainboardVersionSize - 1);
  std::copy_n(version.begin(), n, text);
  text[n] = '\0';
  return 0;
}

}  // namespace kx::control
