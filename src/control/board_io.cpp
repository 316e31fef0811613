#include "control/board_io.h"

#include <algorithm>
#include <array>

#include "wire/control_commands.h"
#include "wire/packing.h"

namespace kx::control {
namespace {

constexpr std::uint8_t Select(bool output) { return output ? wire::kSelectOutput : wire::kSelectInput; }

// A reply that does not begin with the command's own bytes answers some other request.
template <std::size_t N, std::size_t M>
bool EchoesCommand(const std::array<std::uint8_t, N>& reply, const std::array<std::uint8_t, M>& command,
                   std::size_t count) {
  // `count` must not exceed the length of either array; nothing here checks it.
  return std::equal(command.begin(), command.begin() + static_cast<std::ptrdiff_t>(count), reply.begin());
}

}  // namespace

std::uint32_t BoardIo::ReadBoardWord(bool output, std::uint32_t& word) {
  const auto command = wire::BuildBoardRead(Select(output));
  if (link_.SendClear(command) != 0) return kBoardSendFailed;
  std::array<std::uint8_t, wire::kBoardReadReplyLength> reply{};
  if (link_.ReadFixedReply(reply) != 0) return 1;
  if (!wire::IsReplyTo<wire::CommandId::kBoardRead>(reply) || !EchoesCommand(reply, command, command.size())) return 1;
  if (!wire::AreDataBytes(std::span(reply).subspan(4))) return 1;
  word = wire::UnpackValue(&reply[4]);
  return 0;
}

std::uint32_t BoardIo::Output(std::uint16_t line, std::int32_t state) {
  if (line >= wire::kBoardLineCount) return 1;
  return link_.SendClear(wire::BuildBoardOutput(static_cast<std::uint8_t>(line), state != 0));
}

std::uint32_t BoardIo::ReadExWord(bool output, std::uint32_t& word) {
  const auto command = wire::BuildExRead(Select(output));
  if (const std::uint32_t sent = link_.SendClear(command); sent != 0) return sent;
  std::array<std::uint8_t, wire::kExReadReplyLength> reply{};
  if (link_.ReadFixedReply(reply) != 0) return 1;
  if (!wire::IsReplyTo<wire::CommandId::kExRead>(reply) || !EchoesCommand(reply, command, command.size())) return 1;
  if (!wire::AreDataBytes(std::span(reply).subspan(4))) return 1;
  if (!std::equal(reply.begin() + 4, reply.begin() + 9, reply.begin() + 9)) return kCopiesDiffer;
  word = wire::UnpackValue(&reply[4]);
  return 0;
}

std::uint32_t BoardIo::ExOutput(std::uint32_t first, std::uint32_t second) {
  return link_.SendClear(wire::BuildExOutput(first, second));
}

std::uint32_t BoardIo::ExJobGetOutput(std::uint32_t& word) {
  const auto& command = wire::kExJobOutputRequest;
  if (const std::uint32_t sent = link_.SendClear(command); sent != 0) return sent;
  std::array<std::uint8_t, wire::kExJobOutputReplyLength> reply{};
  if (link_.ReadFixedReply(reply) != 0) return 1;
  if (!wire::IsReplyTo<wire::CommandId::kExJobOutput>(reply)) return 1;
  if (!wire::AreDataBytes(std::span(reply).subspan(2))) return 1;
  word = wire::UnpackValue(&reply[2]);
  return 0;
}

}  // namespace kx::control
