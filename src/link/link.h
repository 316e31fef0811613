// The connection to one controller: its record, its transports and the
// frame codec with the reply readers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "link/transport.h"
#include "platform/clock.h"
#include "platform/socket.h"
#include "wire/frame.h"
#include "wire/model_table.h"

namespace kx::link {

struct LinkContext {
  std::uint16_t mode = 0;            // 0 serial, anything else network
  std::uint16_t portNumber = 0;      // COM port number given to KX_Open
  std::string comPath;               // COM port in use; empty means the USB device
  std::uint16_t controllerPort = wire::kControllerPort;
  std::string controllerIp = wire::kDefaultControllerIp;
  platform::Endpoint controllerAddress{0xC0A80164, wire::kControllerPort};  // 192.168.1.100
  std::uint32_t useFixedLocalPort = 0;
  std::uint16_t localPort = wire::kDefaultLocalPort;
  std::uint32_t streamLink = 0;
  // The configured model, compared with the board at open time.
  std::uint32_t modelCode = wire::kDefaultModelCode;
  std::uint16_t boardId = wire::kDefaultBoardId;

  std::uint16_t BoundLocalPort() const { return useFixedLocalPort ? localPort : wire::kDefaultLocalPort; }
};

// Opens serial transports (COM port, USB adapter, FTDI device); mode 0 of KX_Open.
class SerialOpener {
 public:
  virtual ~SerialOpener() = default;
  // Opens the COM port or adapter of `ctx` (clamping the port number, filling comPath).
  virtual std::unique_ptr<Transport> Open(LinkContext& ctx) = 0;
};

class Link {
 public:
  explicit Link(const platform::Clock& clock = platform::SystemClock());
  ~Link();
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  LinkContext& Context() { return ctx_; }
  const LinkContext& Context() const { return ctx_; }

  // KX_Open / KX_Close / KX_SetIPPort / KX_SetTCPOnOff.
  std::uint32_t Open(std::int16_t mode, std::uint16_t port, const char* ip);
  void Close();
  void SetIpPort(std::uint32_t useFixed, std::uint16_t port);
  void SetStreamLink(std::uint32_t on) { ctx_.streamLink = on; }
  // Sets the controller address from dotted text; false (nothing changed) when malformed.
  bool SetControllerIp(const char* ip);

  // 0 opened (and, with checkBoardId, the board matches); 1 failure; 2 another model.
  std::uint32_t OpenLink(bool checkBoardId);
  void CloseLink();
  bool IsOpen() const { return transport_ != nullptr; }
  bool IsSerial() const { return transport_ && transport_->Describe().serialMode; }
  bool IsByteStream() const { return transport_ && transport_->Describe().replies != ReplyReads::kWhole; }

  // Sends already scrambled bytes as one frame; on the network waits for the
  // acknowledgement. 0, 1, 2 or 4 as the send path defines them. The first frame after a
  // missed acknowledgement goes out only once the grace below has passed since the miss.
  std::uint32_t SendFrame(std::span<const std::uint8_t> scrambled);
  // Scrambles `bytes` in place, then SendFrame (KX_SendCommand).
  std::uint32_t SendCommand(std::span<std::uint8_t> bytes);
  // Copies and scrambles clear bytes, then SendFrame.
  std::uint32_t SendClear(std::span<const std::uint8_t> clear);
  std::uint32_t AwaitAck();
  // For a caller that resends: after SendFrame missed its acknowledgement, listens up to
  // `graceMs` more for one that comes late (a late 0xCC means the frame was taken, so a
  // resend would deliver it twice); anything else that arrives is dropped. 0 accepted,
  // 2 refused, 1 none came (or no network link).
  std::uint32_t AwaitLateAck(std::int64_t graceMs);
  // Drops whatever arrives during the next `ms`, so that nothing late answers what follows.
  void Drain(std::int64_t ms);

  // Exactly buffer.size() bytes, still scrambled. 0 or 1.
  std::uint32_t ReceiveExact(std::span<std::uint8_t> buffer);
  // Exactly buffer.size() bytes (at most 100 on the network), unscrambled. 0 or 1.
  std::uint32_t ReadFixedReply(std::span<std::uint8_t> buffer);
  // A text reply into a 100-byte buffer, cut at a zero at position 4 or later.
  // Network silence gives 0 with length 0.
  std::uint32_t ReadTextReply(std::array<std::uint8_t, wire::kReplyBufferSize>& buffer, std::size_t& length);
  // As ReadTextReply, but the first zero anywhere ends the reply.
  std::uint32_t ReadVersionReply(std::array<std::uint8_t, wire::kReplyBufferSize>& buffer, std::size_t& length);
  // A long reply in pieces of 1472 bytes, still scrambled. 0 or 1.
  std::uint32_t ReadChunked(std::span<std::uint8_t> buffer);
  // One datagram of at most buffer.size() bytes, or on a byte stream what one read
  // brings; still scrambled. For replies whose length only their content tells.
  Received ReceiveDatagram(std::span<std::uint8_t> buffer) { return ReceiveReply(buffer, 1); }

  // Seams: tests install a transport or a serial opener; the default opener opens real ports.
  // An attached transport counts as opened in its mode (0 for a serial line, 1 otherwise).
  void AttachTransport(std::unique_ptr<Transport> transport) {
    if (transport) ctx_.mode = transport->Describe().serialMode ? 0 : 1;
    transport_ = std::move(transport);
  }
  void SetSerialOpener(std::unique_ptr<SerialOpener> opener) { serialOpener_ = std::move(opener); }
  const platform::Clock& Clock() const { return *clock_; }

  // Receive limit per reply: one second.
  static constexpr std::int64_t kReceiveLimitMs = 1000;
  static constexpr std::int64_t kConnectWaitMs = 1000;
  // After an acknowledgement that did not come within its second, what arrives until this
  // long after the miss is drained before the next frame goes out, so that a late
  // acknowledgement (or the reply that follows it) is not taken for the next frame's.
  // The window that remains: one that comes later still, more than 1.5 s after its frame,
  // is taken for the acknowledgement of whichever frame is then waiting for one.
  static constexpr std::int64_t kLateAckGraceMs = 500;

 private:
  std::uint32_t ReadTextLike(std::array<std::uint8_t, wire::kReplyBufferSize>& buffer, std::size_t& length,
                             bool cutAtAnyZero);
  // The open transport if it is the kind `mode` selects, else null.
  Transport* Selected() const;
  // One reply of `expected` bytes (datagram: exactly one datagram; stream: read to length).
  Received ReceiveReply(std::span<std::uint8_t> buffer, std::size_t expected);
  // Drops whatever arrives until the grace after a missed acknowledgement has passed.
  void DrainAfterMissedAck(Transport& transport);

  const platform::Clock* clock_;
  LinkContext ctx_;
  std::unique_ptr<Transport> transport_;
  std::unique_ptr<SerialOpener> serialOpener_;
  std::optional<std::int64_t> drainUntilMs_;  // set by a missed acknowledgement
};

}  // namespace kx::link
