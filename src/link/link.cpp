#include "link/link.h"

#include <algorithm>
#include <vector>

#include "link/network_transport.h"
#include "link/register_access.h"
#include "link/serial_opener.h"
#include "wire/scramble.h"

namespace kx::link {

Link::Link(const platform::Clock& clock) : clock_(&clock) {}

Link::~Link() { CloseLink(); }

bool Link::SetControllerIp(const char* ip) {
  const auto address = platform::ParseDottedIpv4(ip);
  if (!address) return false;
  ctx_.controllerIp = ip;
  ctx_.controllerAddress = platform::Endpoint{*address, wire::kControllerPort};
  return true;
}

std::uint32_t Link::Open(std::int16_t mode, std::uint16_t port, const char* ip) {
  ctx_.mode = static_cast<std::uint16_t>(mode);
  ctx_.portNumber = port;
  if (mode == 1) {
    // Text that is not a dotted address leaves the link as it was: it must never
    // become some other address, least of all the broadcast address.
    if (ip == nullptr || !SetControllerIp(ip)) return 1;
  }
  return OpenLink(true);
}

void Link::Close() { CloseLink(); }

void Link::SetIpPort(std::uint32_t useFixed, std::uint16_t port) {
  ctx_.useFixedLocalPort = useFixed;
  ctx_.localPort = useFixed ? port : wire::kDefaultLocalPort;
}

std::uint32_t Link::OpenLink(bool checkBoardId) {
  CloseLink();
  if (ctx_.mode == 0) {
    if (!serialOpener_) return 1;
    transport_ = serialOpener_->Open(ctx_);
    if (!transport_) return 1;
  } else if (ctx_.streamLink) {
    auto socket = platform::ConnectStreamSocket(ctx_.controllerAddress, kConnectWaitMs);
    if (!socket) return 1;
    transport_ = MakeStreamTransport(std::move(socket));
  } else {
    auto socket = platform::OpenDatagramSocket(ctx_.BoundLocalPort());
    if (!socket) return 1;
    transport_ = MakeUdpTransport(std::move(socket), ctx_.controllerAddress);
  }

  RegisterAccess registers(*this);
  std::uint16_t boardId = 0;
  if (registers.ReadBoardId(boardId) != 0) {
    CloseLink();
    return 1;
  }
  if (checkBoardId && boardId != ctx_.boardId) {
    CloseLink();
    return 2;
  }
  return 0;
}

void Link::CloseLink() {
  transport_.reset();
  drainUntilMs_.reset();
}

void Link::DrainAfterMissedAck(Transport& transport) {
  const std::int64_t until = *drainUntilMs_;
  drainUntilMs_.reset();
  const platform::Deadline grace(*clock_, until - clock_->NowMs());
  std::array<std::uint8_t, wire::kFrameBufferSize> sink;
  while (!grace.Expired()) {
    const Received got = transport.ReceiveSome(sink, grace);
    // Silence to the end, a failure, or a stream the peer closed: nothing more to drain.
    if (!got.ok || got.length == 0) break;
  }
}

Transport* Link::Selected() const {
  // A KX_Open in mode 1 that fails on its address still stores the mode: a serial line
  // left open then carries nothing until the link is opened again.
  if (!transport_ || (ctx_.mode == 0) != transport_->Describe().serialMode) return nullptr;
  return transport_.get();
}

std::uint32_t Link::SendFrame(std::span<const std::uint8_t> scrambled) {
  Transport* const transport = Selected();
  if (scrambled.empty() || transport == nullptr) return wire::kSendFailed;
  if (drainUntilMs_) DrainAfterMissedAck(*transport);
  // Whatever is still queued answers an earlier command; it must not answer this one.
  transport->DiscardPending();

  const Framing framing = transport->Describe();
  if (framing.maxFrame != 0 && scrambled.size() > framing.maxFrame) return wire::kSendFailed;
  long sent = 0;
  std::size_t total = scrambled.size();
  if (framing.sumPrefix) {
    // The sum goes in front; maxFrame keeps the whole within the buffer.
    if (scrambled.size() > wire::kFrameBufferSize - wire::kSumSize) return wire::kSendFailed;
    std::array<std::uint8_t, wire::kFrameBufferSize> frame;  // only the bytes sent are filled
    const std::uint16_t sum = wire::FrameSum(scrambled);
    frame[0] = static_cast<std::uint8_t>(sum >> 8);
    frame[1] = static_cast<std::uint8_t>(sum & 0xFF);
    std::copy(scrambled.begin(), scrambled.end(), frame.begin() + 2);
    total += wire::kSumSize;
    sent = transport->Send(std::span(frame.data(), total));
  } else {
    sent = transport->Send(scrambled);
  }
  // Without an acknowledgement a frame not sent whole is simply a failure.
  if (!framing.acknowledged) return sent == static_cast<long>(total) ? wire::kSendOk : wire::kSendFailed;
  if (sent < static_cast<long>(total)) return wire::kSendShort;
  return AwaitAck();
}

std::uint32_t Link::SendCommand(std::span<std::uint8_t> bytes) {
  wire::LinkScramble(bytes);
  return SendFrame(bytes);
}

std::uint32_t Link::SendClear(std::span<const std::uint8_t> clear) {
  std::array<std::uint8_t, wire::kFrameBufferSize> small;
  if (clear.size() <= small.size()) {
    std::copy(clear.begin(), clear.end(), small.begin());
    return SendCommand(std::span(small.data(), clear.size()));
  }
  std::vector<std::uint8_t> copy(clear.begin(), clear.end());
  return SendCommand(copy);
}

std::uint32_t Link::AwaitAck() {
  std::uint8_t ack = 0;
  if (ReceiveExact(std::span(&ack, 1)) != 0) {
    drainUntilMs_ = clock_->NowMs() + kLateAckGraceMs;
    return wire::kSendFailed;
  }
  switch (wire::UnscrambleByte(ack)) {
    case wire::kAckAccepted:
      return wire::kSendOk;
    case wire::kAckRefused:
      return wire::kSendRefused;
    default:
      return wire::kSendFailed;
  }
}

std::uint32_t Link::AwaitLateAck(std::int64_t graceMs) {
  Transport* const transport = Selected();
  if (transport == nullptr || IsSerial()) return wire::kSendFailed;
  const platform::Deadline deadline(*clock_, graceMs);
  while (!deadline.Expired()) {
    std::uint8_t ack = 0;
    // A datagram longer than one byte is a reply, not an acknowledgement: dropped.
    const Received got = transport->ReceiveSome(std::span(&ack, 1), deadline);
    if (!got.ok || got.length == 0) break;
    const std::uint8_t clear = wire::UnscrambleByte(ack);
    if (clear == wire::kAckAccepted) return wire::kSendOk;
    if (clear == wire::kAckRefused) return wire::kSendRefused;
  }
  return wire::kSendFailed;
}

void Link::Drain(std::int64_t ms) {
  Transport* const transport = Selected();
  if (transport == nullptr) return;
  const platform::Deadline deadline(*clock_, ms);
  std::array<std::uint8_t, wire::kChunkPiece> scratch;
  while (!deadline.Expired()) {
    // Silence to the deadline, or a closed stream, ends it.
    const Received got = transport->ReceiveSome(scratch, deadline);
    if (!got.ok || got.length == 0) break;
  }
  transport->DiscardPending();
}

Received Link::ReceiveReply(std::span<std::uint8_t> buffer, std::size_t expected) {
  Transport* const transport = Selected();
  if (transport == nullptr) return {};
  const platform::Deadline deadline(*clock_, kReceiveLimitMs);
  const ReplyReads replies = transport->Describe().replies;
  if (replies == ReplyReads::kWhole) return transport->ReceiveSome(buffer, deadline);
  const std::size_t want = std::min(expected, buffer.size());
  // A serial line answers within one read of the expected count, or not at all.
  if (replies == ReplyReads::kOneRead) return transport->ReceiveSome(buffer.first(want), deadline);
  // A byte stream may deliver a reply in several pieces: read on to its length.
  std::size_t have = 0;
  while (have < want) {
    const Received got = transport->ReceiveSome(buffer.subspan(have, want - have), deadline);
    if (!got.ok || got.length == 0) break;  // silence, or the connection closed
    have += got.length;
  }
  return {have > 0, have};
}

std::uint32_t Link::ReceiveExact(std::span<std::uint8_t> buffer) {
  const Received got = ReceiveReply(buffer, buffer.size());
  return (got.ok && got.length == buffer.size()) ? 0 : 1;
}

std::uint32_t Link::ReadFixedReply(std::span<std::uint8_t> buffer) {
  if (buffer.empty()) return 1;
  // A datagram is taken whole into the reply buffer, so that one too long is recognised.
  std::array<std::uint8_t, wire::kReplyBufferSize> small;
  std::vector<std::uint8_t> large;
  std::span<std::uint8_t> scratch(small);
  if (buffer.size() > small.size()) {
    large.resize(buffer.size());
    scratch = large;
  }
  const Received got = ReceiveReply(scratch, buffer.size());
  if (!got.ok || got.length != buffer.size()) return 1;
  std::copy_n(scratch.begin(), buffer.size(), buffer.begin());
  wire::LinkUnscramble(buffer);
  return 0;
}

std::uint32_t Link::ReadTextReply(std::array<std::uint8_t, wire::kReplyBufferSize>& buffer, std::size_t& length) {
  return ReadTextLike(buffer, length, false);
}

std::uint32_t Link::ReadVersionReply(std::array<std::uint8_t, wire::kReplyBufferSize>& buffer,
                                     std::size_t& length) {
  return ReadTextLike(buffer, length, true);
}

std::uint32_t Link::ReadTextLike(std::array<std::uint8_t, wire::kReplyBufferSize>& buffer, std::size_t& length,
                                 bool cutAtAnyZero) {
  buffer.fill(0);
  length = 0;
  Transport* const transport = Selected();
  if (transport == nullptr) return 1;
  const auto endsText = [cutAtAnyZero](std::uint8_t clear, std::size_t pos) {
    return clear == 0 && (cutAtAnyZero || pos >= 4);
  };

  std::size_t received = 0;
  const platform::Deadline deadline(*clock_, kReceiveLimitMs);
  const ReplyReads replies = transport->Describe().replies;
  if (replies == ReplyReads::kWhole) {
    const Received got = transport->ReceiveSome(buffer, deadline);
    if (!got.ok) return 0;  // silence: no text, and callers look at the length
    if (got.length == 0) return 1;
    received = got.length;
  } else {
    // Read on until the terminating zero, a full buffer or the deadline.
    bool ended = false;
    while (!ended && received < buffer.size()) {
      const Received got = transport->ReceiveSome(std::span(buffer).subspan(received), deadline);
      if (!got.ok) break;
      if (got.length == 0) {
        if (received == 0) return 1;  // the connection closed: a receive of no bytes, as a datagram of none
        break;
      }
      for (std::size_t i = received; i < received + got.length; ++i)
        if (endsText(wire::UnscrambleByte(buffer[i]), i)) ended = true;
      received += got.length;
      if (replies == ReplyReads::kOneRead) break;  // one read of the whole buffer
    }
    if (received == 0) return replies == ReplyReads::kOneRead ? 1 : 0;
  }

  for (std::size_t i = 0; i < received; ++i) {
    buffer[i] = wire::UnscrambleByte(buffer[i]);
    if (endsText(buffer[i], i)) {
      std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(i) + 1, buffer.end(), 0);
      length = i + 1;
      return 0;
    }
  }
  buffer[received - 1] = 0;
  length = received;
  return 0;
}

std::uint32_t Link::ReadChunked(std::span<std::uint8_t> buffer) {
  std::size_t at = 0;
  while (at < buffer.size()) {
    const std::size_t left = buffer.size() - at;
    const std::size_t piece = left <= wire::kChunkPiece - 1 ? left : wire::kChunkPiece;
    if (ReceiveExact(buffer.subspan(at, piece)) != 0) return 1;
    at += piece;
  }
  return 0;
}

}  // namespace kx::link
