// The frame and reply rules of the link, on a scripted transport and a manual clock.
#include <gtest/gtest.h>

#include "link/link.h"
#include "link/network_transport.h"
#include "link/register_access.h"
#include "support/scripted_transport.h"
#include "wire/scramble.h"

namespace kx::link {
namespace {

using test::ScriptedTransport;
using Bytes = std::vector<std::uint8_t>;

// Taking the bytes by value lets LinkScramble work in place on a copy, so a test can write a reply
// in clear and queue its scrambled form.
Bytes Scr(Bytes clear) {
  wire::LinkScramble(clear);
  return clear;
}

// The clock is declared before the link because the link's constructor takes it; members are
// destroyed in reverse order, so the link goes first.
struct Rig {
  explicit Rig(TransportKind kind) : link(clock) {
    auto t = std::make_unique<ScriptedTransport>(kind, clock);
    // The raw pointer has to be taken before the move. The link owns the transport afterwards, so
    // this pointer is good only while the link still holds it.
    transport = t.get();
    link.AttachTransport(std::move(t));
  }
  platform::ManualClock clock;
  Link link;
  ScriptedTransport* transport;
};

// The sum is 0xFF + 0xFF + 0x02 = 0x200, sent as 0x02 0x00 ahead of the payload. The payload
// itself leaves unchanged, so SendFrame does no scrambling of its own; the acknowledgement, in
// contrast, arrives scrambled.
TEST(LinkFrames, UdpFrameCarriesTheSumHighByteFirst) {
  Rig rig(TransportKind::kUdp);
  rig.transport->arrivals.push_back(Scr({0xCC}));
  const Bytes payload{0xFF, 0xFF, 0x02};
  EXPECT_EQ(rig.link.SendFrame(payload), 0u);
  ASSERT_EQ(rig.transport->sent.size(), 1u);
  EXPECT_EQ(rig.transport->sent[0], (Bytes{0x02, 0x00, 0xFF, 0xFF, 0x02}));
}

// Status 2 can only come from the queued 0xCD, which shows that the acknowledgement was read even
// though the frame went out without a sum.
TEST(LinkFrames, StreamFrameHasNoSumButAwaitsTheAcknowledgement) {
  Rig rig(TransportKind::kStream);
  rig.transport->arrivals.push_back(Scr({0xCD}));
  const Bytes payload{0xFF, 0xFF, 0x02};
  EXPECT_EQ(rig.link.SendFrame(payload), 2u);
  EXPECT_EQ(rig.transport->sent[0], payload);
}

// Nothing is queued here, so success together with a receive count of 0 shows that no reply was
// awaited. A send cut to one of two bytes gives status 1, where the datagram transport gives 4.
TEST(LinkFrames, SerialFrameNeverWaitsForAnAcknowledgement) {
  Rig rig(TransportKind::kSerial);
  const Bytes payload{0x10, 0x20};
  EXPECT_EQ(rig.link.SendFrame(payload), 0u);
  EXPECT_EQ(rig.transport->receives, 0);
  rig.transport->sendLimit = 1;
  EXPECT_EQ(rig.link.SendFrame(payload), 1u);
}

// Maps each clear acknowledgement byte to the status of SendFrame: 0xCC is success, 0xCD is 2 and
// 0xCE is 1. Silence and a datagram of the wrong size share status 1 with 0xCE, so a caller cannot
// tell these three apart.
TEST(LinkFrames, AcknowledgementValues) {
  struct Case {
    std::vector<Bytes> arrivals;
    std::uint32_t status;
  };
  const Case cases[] = {
      {{Scr({0xCC})}, 0},
      {{Scr({0xCD})}, 2},
      {{Scr({0xCE})}, 1},
      {{}, 1},                       // silence
      {{Scr({0xCC, 0xCC})}, 1},      // a datagram of two bytes is no acknowledgement
  };
  for (const auto& c : cases) {
    // A fresh rig for each case keeps an unread arrival from answering the next one.
    Rig rig(TransportKind::kUdp);
    for (const auto& a : c.arrivals) rig.transport->arrivals.push_back(a);
    const Bytes payload{0x01};
    EXPECT_EQ(rig.link.SendFrame(payload), c.status);
  }
}

// Covers the sends that fail before any acknowledgement matters: no transport, an empty payload,
// too large a datagram and a partial send.
TEST(LinkFrames, NothingToSendNoTransportShortSendAndOversizeDatagram) {
  platform::ManualClock clock;
  Link closed(clock);
  const Bytes one{0x01};
  EXPECT_EQ(closed.SendFrame(one), 1u);

  Rig rig(TransportKind::kUdp);
  EXPECT_EQ(rig.link.SendFrame({}), 1u);
  // The two bytes of the sum count towards the limit: 1999 + 2 = 2001 is refused, while 1998 + 2 =
  // 2000 still goes out.
  const Bytes oversize(1999, 0x11);
  EXPECT_EQ(rig.link.SendFrame(oversize), 1u);
  // Both refusals happen before the transport is touched, so nothing of the frame has left.
  EXPECT_TRUE(rig.transport->sent.empty());
  const Bytes largest(1998, 0x11);
  rig.transport->arrivals.push_back(Scr({0xCC}));
  EXPECT_EQ(rig.link.SendFrame(largest), 0u);
  rig.transport->sendLimit = 2;  // of the three bytes of sum and payload
  // No acknowledgement is queued, yet the status is 4 and not the 1 of silence: the short send is
  // reported without waiting for a reply.
  EXPECT_EQ(rig.link.SendFrame(one), 4u);
}

// Mode 0 goes with the serial transport and mode 1 with UDP. An attached transport that does not
// fit the mode is treated as if it could not be used, for sending and for receiving.
TEST(LinkFrames, OnlyTheTransportTheModeSelectsCarriesFrames) {
  struct Case {
    TransportKind kind;
    std::uint16_t mode;
    std::uint32_t status;
  };
  const Case cases[] = {
      {TransportKind::kSerial, 0, 0}, {TransportKind::kSerial, 1, 1}, {TransportKind::kSerial, 0xFFFF, 1},
      {TransportKind::kUdp, 1, 0},    {TransportKind::kUdp, 0, 1},    {TransportKind::kStream, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Rig rig(c.kind);
    // Set after the rig has attached its transport, so that the mode and the kind of transport can
    // disagree.
    rig.link.Context().mode = c.mode;
    // With a good acknowledgement waiting, a failure in the mismatched cases must come from the
    // mode and not from silence.
    rig.transport->arrivals.push_back(Scr({0xCC}));
    const Bytes payload{0x01};
    EXPECT_EQ(rig.link.SendFrame(payload), c.status);
    EXPECT_EQ(rig.transport->sent.size(), c.status == 0 ? 1u : 0u);
    std::array<std::uint8_t, 1> reply{};
    if (c.status != 0) {
      EXPECT_EQ(rig.link.ReceiveExact(reply), 1u);  // nor is anything read from it
    }
  }
}

// A reply that arrives after its reader gave up must not be mistaken for the answer to the next
// frame, so SendFrame empties the queue first. With the late reply dropped, the wait ends in
// silence and status 1.
TEST(LinkFrames, QueuedBytesAreDiscardedBeforeEachFrame) {
  Rig rig(TransportKind::kUdp);
  rig.transport->dropQueuedOnDiscard = true;
  rig.transport->arrivals.push_back(Scr({0xDA, 0x01, 0x05, 0x7E, 0, 0, 0, 0, 1}));  // a late reply
  const Bytes payload{0x01};
  EXPECT_EQ(rig.link.SendFrame(payload), 1u);  // the stale datagram was not taken as the ack
  // The count matters because a datagram of the wrong size also gives status 1; this line shows
  // that the stale one was thrown away.
  EXPECT_EQ(rig.transport->discarded, 1u);
}

// The search for the terminator skips the four header bytes, since an address byte may itself be
// zero. In the first case the 0x00 at index 2 is passed over and the zero at index 6 ends the
// text, giving length 7 with the zero counted. Without a zero, the last byte received is
// overwritten by one.
TEST(LinkReplies, TextReplyCutsOnlyAtAZeroFromPositionFour) {
  struct Case {
    Bytes clear;
    std::size_t length;
    Bytes expected;
  };
  const Case cases[] = {
      {{0xDA, 0x01, 0x00, 0x10, 'a', 'b', 0, 'x'}, 7, {0xDA, 0x01, 0x00, 0x10, 'a', 'b', 0}},
      {{0xDA, 0x01, 0x05, 0x7F, 'a', 'b', 'c'}, 7, {0xDA, 0x01, 0x05, 0x7F, 'a', 'b', 0}},  // last byte lost
  };
  for (const auto& c : cases) {
    Rig rig(TransportKind::kUdp);
    rig.transport->arrivals.push_back(Scr(c.clear));
    std::array<std::uint8_t, 100> buffer{};
    // A starting value that matches no expected length shows that the call sets it.
    std::size_t length = 99;
    ASSERT_EQ(rig.link.ReadTextReply(buffer, length), 0u);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length)), c.expected);
  }
}

// Unlike a text reply, the search here starts at the first byte: the zero at index 2 ends it,
// giving length 3 with the zero counted.
TEST(LinkReplies, VersionReplyEndsAtTheFirstZero) {
  Rig rig(TransportKind::kUdp);
  rig.transport->arrivals.push_back(Scr({0xDA, 0x01, 0x00, 0x10, 'a'}));
  std::array<std::uint8_t, 100> buffer{};
  std::size_t length = 0;
  ASSERT_EQ(rig.link.ReadVersionReply(buffer, length), 0u);
  EXPECT_EQ(length, 3u);
}

// On the network a caller must check the length as well as the status, because silence there
// returns 0 with a length of 0.
TEST(LinkReplies, SilenceGivesZeroLengthOnTheNetworkAndFailureOnSerial) {
  Rig udp(TransportKind::kUdp);
  std::array<std::uint8_t, 100> buffer{};
  std::size_t length = 5;
  EXPECT_EQ(udp.link.ReadTextReply(buffer, length), 0u);
  EXPECT_EQ(length, 0u);
  // The manual clock has moved by exactly the receive limit, so the whole wait was spent before
  // giving up.
  EXPECT_EQ(udp.clock.NowMs(), Link::kReceiveLimitMs);

  Rig serial(TransportKind::kSerial);
  EXPECT_EQ(serial.link.ReadTextReply(buffer, length), 1u);
}

// An empty arrival differs from silence: the length is 0 in both, but here the status is 1.
TEST(LinkReplies, ATextReplyOfNoBytesFails) {
  // An empty arrival is a datagram of no bytes, or on the stream the connection closing.
  for (const auto kind : {TransportKind::kUdp, TransportKind::kStream}) {
    Rig rig(kind);
    rig.transport->arrivals.push_back({});
    std::array<std::uint8_t, 100> buffer{};
    std::size_t length = 5;
    EXPECT_EQ(rig.link.ReadTextReply(buffer, length), 1u) << static_cast<int>(kind);
    EXPECT_EQ(length, 0u);
    // The first call used up its arrival, so the version read needs one of its own; otherwise it
    // would meet silence.
    rig.transport->arrivals.push_back({});
    EXPECT_EQ(rig.link.ReadVersionReply(buffer, length), 1u) << static_cast<int>(kind);
  }
}

// A stream socket whose peer has closed the connection.
class ClosedStream final : public platform::Socket {
 public:
  // A socket closed by its peer counts as readable, so the reader goes straight on to Receive and
  // learns of the closing there.
  bool WaitReadable(std::int64_t) override { return true; }
  platform::ReceiveOutcome Receive(std::span<std::uint8_t>) override { return {platform::IoResult::kClosed, 0, {}}; }
  long Send(std::span<const std::uint8_t> bytes, const platform::Endpoint&) override {
    return static_cast<long>(bytes.size());
  }
  std::size_t DiscardPending() override { return 0; }
  std::optional<platform::Endpoint> LocalEndpoint() const override { return std::nullopt; }
};

// Runs the real stream transport over a closed socket instead of the scripted one. The clock still
// reading 0 at the end shows that neither read waited for its time limit.
TEST(LinkReplies, AClosedStreamEndsAReplyAtOnce) {
  platform::ManualClock clock;
  Link link(clock);
  link.AttachTransport(MakeStreamTransport(std::make_unique<ClosedStream>()));
  std::array<std::uint8_t, 100> buffer{};
  std::size_t length = 0;
  EXPECT_EQ(link.ReadTextReply(buffer, length), 1u);
  std::array<std::uint8_t, 9> fixed{};
  EXPECT_EQ(link.ReadFixedReply(fixed), 1u);
  EXPECT_EQ(clock.NowMs(), 0);
}

// Nine bytes arrive as pieces of 3, 4 and 2, and the read goes on until the buffer is full. The
// scrambling works byte by byte, so it does not matter where the cuts fall, and the result comes
// back in clear.
TEST(LinkReplies, StreamRepliesAreReadWholeAcrossSegments) {
  Rig rig(TransportKind::kStream);
  const Bytes reply = Scr({0xDA, 0x01, 0x05, 0x7E, 0x02, 0x5E, 0x31, 0x5E, 0x31});
  rig.transport->arrivals.push_back(Bytes(reply.begin(), reply.begin() + 3));
  rig.transport->arrivals.push_back(Bytes(reply.begin() + 3, reply.begin() + 7));
  rig.transport->arrivals.push_back(Bytes(reply.begin() + 7, reply.end()));
  std::array<std::uint8_t, 9> got{};
  ASSERT_EQ(rig.link.ReadFixedReply(got), 0u);
  EXPECT_EQ(got[0], 0xDA);
  EXPECT_EQ(got[8], 0x31);
}

// Nine bytes are wanted; a datagram of 8 is not topped up and one of 10 is not cut down, both
// fail.
TEST(LinkReplies, FixedReplyMustHaveExactlyItsLength) {
  for (std::size_t size : {8u, 10u}) {
    Rig rig(TransportKind::kUdp);
    rig.transport->arrivals.push_back(Bytes(size, 0x11));
    std::array<std::uint8_t, 9> got{};
    EXPECT_EQ(rig.link.ReadFixedReply(got), 1u) << size;
  }
}

// A large buffer is filled in steps of 1472 bytes with a shorter last one. The bytes are expected
// just as they were queued, so ReadChunked does no unscrambling.
TEST(LinkReplies, ChunkedReplyTakesPiecesOf1472) {
  Rig rig(TransportKind::kUdp);
  rig.transport->arrivals.push_back(Bytes(1472, 0x01));
  rig.transport->arrivals.push_back(Bytes(1472, 0x02));
  // The remainder is 3594 - 2944 = 650 bytes.
  rig.transport->arrivals.push_back(Bytes(2122 + 1472 - 2 * 1472, 0x03));
  std::vector<std::uint8_t> buffer(2122 + 1472);
  ASSERT_EQ(rig.link.ReadChunked(buffer), 0u);
  EXPECT_EQ(buffer[1471], 0x01);
  EXPECT_EQ(buffer[1472], 0x02);
  EXPECT_EQ(buffer.back(), 0x03);

  Rig shortRig(TransportKind::kUdp);
  shortRig.transport->arrivals.push_back(Bytes(1471, 0x01));  // too short for a first piece of 1472
  std::vector<std::uint8_t> page(2122);
  EXPECT_EQ(shortRig.link.ReadChunked(page), 1u);
}

// A reply is accepted only with the right family, sub-command, address and length. Address 0x2FE
// travels as two 7-bit halves, 0x05 and 0x7E, so 0x7D in the fourth byte names register 0x2FD.
TEST(RegisterRules, ReplyChecks) {
  const auto v = wire::PackValueU(0x2F312F31);
  struct Case {
    Bytes reply;
    std::uint32_t status;
  };
  const Case cases[] = {
      {{0xDA, 0x01, 0x05, 0x7E, v[0], v[1], v[2], v[3], v[4]}, 0},
      {{0xDA, 0x01, 0x05, 0x7D, v[0], v[1], v[2], v[3], v[4]}, 1},  // another register
      {{0xDA, 0x02, 0x05, 0x7E, v[0], v[1], v[2], v[3], v[4]}, 1},  // wrong sub-command
      {{0xDB, 0x01, 0x05, 0x7E, v[0], v[1], v[2], v[3], v[4]}, 1},  // wrong family
      {{0xDA, 0x01, 0x05, 0x7E, v[0], v[1], v[2], v[3], v[4], 0x00}, 1},  // ten bytes
  };
  for (const auto& c : cases) {
    Rig rig(TransportKind::kUdp);
    // The acknowledgement of the request is read before the reply, so it has to be queued first.
    rig.transport->arrivals.push_back(Scr({0xCC}));
    rig.transport->arrivals.push_back(Scr(c.reply));
    std::uint32_t value = 0;
    EXPECT_EQ(RegisterAccess(rig.link).ReadRegister(0x2FE, value), c.status);
    if (c.status == 0) {
      EXPECT_EQ(value, 0x2F312F31u);
    }
  }
}

// The send fails with status 2 from 0xCD, but ReadRegister reports 1, so the cause is not passed
// on. The caller's value stays as it was.
TEST(RegisterRules, ReadGivesUpWhenTheSendFails) {
  Rig rig(TransportKind::kUdp);
  rig.transport->arrivals.push_back(Scr({0xCD}));
  rig.transport->arrivals.push_back(Scr({0xDA, 0x01, 0x05, 0x7E, 0x02, 0x5E, 0x31, 0x5E, 0x31}));
  std::uint32_t value = 7;
  EXPECT_EQ(RegisterAccess(rig.link).ReadRegister(0x2FE, value), 1u);
  EXPECT_EQ(value, 7u);
  EXPECT_EQ(rig.transport->arrivals.size(), 1u);  // the reply was never read
}

// The upper half 0x2F31 and the lower half 0x4A21 differ, which gives status 2, distinct from a
// failed read. The raw word is still handed out.
TEST(RegisterRules, BoardIdHalvesMustAgree) {
  Rig rig(TransportKind::kUdp);
  rig.transport->arrivals.push_back(Scr({0xCC}));
  const auto v = wire::PackValueU(0x2F314A21);
  rig.transport->arrivals.push_back(Scr({0xDA, 0x01, 0x05, 0x7E, v[0], v[1], v[2], v[3], v[4]}));
  std::uint16_t id = 0;
  std::uint32_t raw = 0;
  EXPECT_EQ(RegisterAccess(rig.link).ReadBoardId(id, &raw), 2u);
  EXPECT_EQ(raw, 0x2F314A21u);
}

// The reply opens with 0xDA 0x01 on the network and with 0x09 0xDA on serial, and each form is
// refused on the other transport. Address 0x7D0 splits into 0x0F and 0x50, since 15 * 128 + 80 =
// 2000.
TEST(RegisterRules, ExtendedReadHeaderDependsOnTheTransport) {
  const auto v = wire::PackValueU(42);
  const Bytes network{0xDA, 0x01, 0x0F, 0x50, v[0], v[1], v[2], v[3], v[4]};
  const Bytes serial{0x09, 0xDA, 0x0F, 0x50, v[0], v[1], v[2], v[3], v[4]};
  struct Case {
    TransportKind kind;
    Bytes reply;
    std::uint32_t status;
  };
  const Case cases[] = {{TransportKind::kUdp, network, 0},
                        {TransportKind::kUdp, serial, 1},
                        {TransportKind::kSerial, serial, 0},
                        {TransportKind::kSerial, network, 1}};
  for (const auto& c : cases) {
    Rig rig(c.kind);
    // Serial frames await no acknowledgement, so one queued here would stand in front of the
    // reply.
    if (c.kind != TransportKind::kSerial) rig.transport->arrivals.push_back(Scr({0xCC}));
    rig.transport->arrivals.push_back(Scr(c.reply));
    std::uint32_t value = 0;
    EXPECT_EQ(RegisterAccess(rig.link).ReadRegisterExtended(0x7D0, value), c.status);
    if (c.status == 0) {
      EXPECT_EQ(value, 42u);
    }
  }
}

}  // namespace
}  // namespace kx::link
