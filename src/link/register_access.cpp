/*
 * Reads and writes controller registers, each call building one command, sending it through the
 * link and, for reads, checking the reply before a value is handed out. A reply must be read
 * before the next command goes out, because the link discards whatever is still queued when it
 * sends. Most readers share one check of the reply's kind and address, while the extended and text
 * reads do their own. Zero means success throughout.
 */
#include "link/register_access.h"

#include <algorithm>

#include "wire/packing.h"

namespace kx::link {

using wire::CommandId;
using wire::RegisterOp;

// Accepts a reply only at exactly the length of `reply`, already unscrambled by the link. The
// payload from byte 4 on is left to the callers, because ReadWide takes bytes there that the
// others would reject.
std::uint32_t RegisterAccess::ReadReply(std::uint16_t address, const wire::ReplyLayout& layout,
                                       std::span<std::uint8_t> reply) {
  if (link_.ReadFixedReply(reply) != 0) return 1;
  // A reply for another register is dropped, never waited past; so is one whose address
  // bytes are no data bytes (a corrupted address could still seem to match).
  return wire::IsReply(layout, reply) && wire::ReplyNamesAddress(reply, layout, address) &&
                 wire::AreDataBytes(reply.subspan(2, 2))
             ? 0
             : 1;
}

std::uint32_t RegisterAccess::ReadRegister(std::uint16_t address, std::uint32_t& value) {
  const auto command = wire::BuildRegisterRead(RegisterOp::kRead, address);
  // A failed send ends the read at once instead of waiting out the receive limit for an answer.
  if (link_.SendClear(command) != 0) return 1;
  std::array<std::uint8_t, wire::kRegisterReplyLength> reply{};
  if (ReadReply(address, wire::LayoutOf(CommandId::kRegisterRead).reply, reply) != 0) return 1;
  if (!wire::AreDataBytes(std::span(reply).subspan(4))) return 1;
  value = wire::UnpackValue(&reply[4]);
  return 0;
}

// Passes the link's send code through, so a caller can tell a refusal (2) from a plain failure
// (1).
std::uint32_t RegisterAccess::WriteRegister(std::uint16_t address, std::uint32_t value) {
  const auto command = wire::BuildRegisterWrite(RegisterOp::kWrite, address, wire::PackValueU(value));
  return link_.SendClear(command);
}

// Hands out the value still packed, in the form WriteRaw takes, so it can be written back without
// unpacking.
std::uint32_t RegisterAccess::ReadRaw(RegisterOp op, std::uint16_t address, RawValue& raw) {
  const auto command = wire::BuildRegisterRead(op, address);
  (void)link_.SendClear(command);  // the reply is awaited whatever the send said
  std::array<std::uint8_t, wire::kRegisterReplyLength> reply{};
  if (ReadReply(address, wire::LayoutOf(wire::RegisterRow(op)).reply, reply) != 0) return 1;
  if (!wire::AreDataBytes(std::span(reply).subspan(4))) return 1;  // a Packed35, as the host takes it
  std::copy_n(reply.begin() + 4, raw.size(), raw.begin());
  return 0;
}

std::uint32_t RegisterAccess::ReadWide(std::uint16_t address, WideValue& wide) {
  const auto command = wire::BuildRegisterRead(RegisterOp::kReadWide, address);
  (void)link_.SendClear(command);
  std::array<std::uint8_t, wire::kRegisterWideReplyLength> reply{};
  if (ReadReply(address, wire::LayoutOf(CommandId::kRegisterReadWide).reply, reply) != 0) return 1;
  std::copy_n(reply.begin() + 4, wide.size(), wide.begin());
  return 0;
}

// Reads into a local first, so that `wide` keeps its old content when the bytes turn out not to be
// data bytes.
std::uint32_t RegisterAccess::ReadPackedPair(std::uint16_t address, WideValue& wide) {
  WideValue read{};
  if (ReadWide(address, read) != 0 || !wire::AreDataBytes(read)) return 1;
  wide = read;
  return 0;
}

std::uint32_t RegisterAccess::WriteRaw(std::uint16_t address, const RawValue& raw) {
  const wire::Packed35 value{raw[0], raw[1], raw[2], raw[3], raw[4]};
  return link_.SendClear(wire::BuildRegisterWrite(RegisterOp::kWrite, address, value));
}

std::uint32_t RegisterAccess::WriteWide(std::uint16_t address, const WideValue& wide) {
  return link_.SendClear(wire::BuildRegisterWriteRaw(RegisterOp::kWriteWide, address, wide.data()));
}

std::uint32_t RegisterAccess::ReadRegisterExtended(std::uint16_t address, std::uint32_t& value) {
  const auto command = wire::BuildRegisterRead(RegisterOp::kReadExtended, address);
  if (link_.SendClear(command) != 0) return 1;
  std::array<std::uint8_t, wire::kRegisterReplyLength> reply{};
  if (link_.ReadFixedReply(reply) != 0) return 1;
  // Over USB and serial lines the controller answers with the header bytes reversed.
  const auto& row = wire::LayoutOf(CommandId::kRegisterReadExtended);
  const wire::ReplyLayout& layout = link_.IsSerial() ? row.serialReply : row.reply;
  const bool ok = wire::IsReply(layout, reply) && wire::ReplyNamesAddress(reply, layout, address);
  // Starting at byte 2, this one check covers both the address and the value, which ReadRegister
  // tests in two steps.
  if (!ok || !wire::AreDataBytes(std::span(reply).subspan(2))) return 1;
  value = wire::UnpackValue(&reply[4]);
  return 0;
}

std::uint32_t RegisterAccess::WriteRegisterExtended(std::uint16_t address, std::uint32_t value) {
  const auto command = wire::BuildRegisterWrite(RegisterOp::kWriteExtended, address, wire::PackValueU(value));
  // Unlike WriteRegister, folds every nonzero send code into 1.
  return link_.SendClear(command) == 0 ? 0 : 1;
}

// Sends the ordinary read command but expects text of unknown length, so the exact-length
// ReadReply cannot serve here.
std::uint32_t RegisterAccess::ReadRegisterText(std::uint16_t address, std::string& text) {
  const auto command = wire::BuildRegisterRead(RegisterOp::kRead, address);
  if (link_.SendClear(command) != 0) return 1;
  std::array<std::uint8_t, wire::kReplyBufferSize> reply{};
  std::size_t length = 0;
  if (link_.ReadVersionReply(reply, length) != 0) return 1;
  // The text reply has the head of a value reply and ends at its zero.
  if (!wire::ReplyNamesAddress(reply, wire::LayoutOf(CommandId::kRegisterRead).reply, address)) return 1;
  text.clear();
  // A reply with nothing beyond its four head bytes still succeeds and leaves the text empty.
  if (length >= 5) text.assign(reply.begin() + 4, reply.begin() + static_cast<std::ptrdiff_t>(length));
  return 0;
}

// The board carries its id in both halves of the register, and they must agree: 0x12341234 gives
// 0x1234, while 0x12341235 gives 2 and leaves boardId alone. Link::OpenLink treats either nonzero
// result as a failed open.
std::uint32_t RegisterAccess::ReadBoardId(std::uint16_t& boardId, std::uint32_t* raw) {
  std::uint32_t value = 0;
  if (ReadRegister(wire::kRegBoardId, value) != 0) return 1;
  // Stored before the halves are compared, so the caller can still see the value when the result
  // is 2.
  if (raw) *raw = value;
  if ((value & 0xFFFF) != (value >> 16)) return 2;
  boardId = static_cast<std::uint16_t>(value & 0xFFFF);
  return 0;
}

}  // namespace kx::link
