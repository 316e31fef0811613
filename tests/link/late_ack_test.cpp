// Listening on for a late acknowledgement and draining what arrives, on a scripted
// transport and a manual clock.
#include <gtest/gtest.h>

#include "link/link.h"
#include "support/scripted_transport.h"
#include "wire/scramble.h"

namespace kx::link {
namespace {

using test::ScriptedTransport;
using Bytes = std::vector<std::uint8_t>;

// Puts scrambled bytes in a transport's queue and checks what the link makes of them. Rig joins a
// manual clock, the link and the scripted transport, so waits cost no real time and can be checked
// to the millisecond. AwaitLateAck stops at the first real acknowledgement, while Drain discards
// everything until its time is up.
Bytes Scr(Bytes clear) {
  wire::LinkScramble(clear);
  return clear;
}

// The clock is declared before the link, so it is built first and outlives it. The link owns the
// transport; the raw pointer is just for scripting arrivals and dies with the link.
struct Rig {
  explicit Rig(TransportKind kind) : link(clock) {
    auto t = std::make_unique<ScriptedTransport>(kind, clock);
    transport = t.get();
    link.AttachTransport(std::move(t));
  }
  platform::ManualClock clock;
  Link link;
  ScriptedTransport* transport;
};

TEST(LateAck, WhatComesWithinTheGraceDecides) {
  struct Case {
    const char* label;
    TransportKind kind;
    std::vector<Bytes> arrivals;
    std::uint32_t status;
    std::int64_t waitedMs;  // of a grace of 1000
  } cases[] = {
      {"accepted after a stray byte", TransportKind::kUdp, {Scr({0x00}), Scr({0xCC})}, 0, 0},
      {"refused", TransportKind::kUdp, {Scr({0xCD})}, 2, 0},
      {"nothing", TransportKind::kUdp, {}, 1, 1000},
      {"only stray bytes", TransportKind::kUdp, {Scr({0x41}), Scr({0x00})}, 1, 1000},
      {"accepted on the stream", TransportKind::kStream, {Scr({0xCC})}, 0, 0},
      {"a serial line has no acknowledgement", TransportKind::kSerial, {Scr({0xCC})}, 1, 0},
  };
  for (const auto& c : cases) {
    Rig rig(c.kind);
    for (const auto& a : c.arrivals) rig.transport->arrivals.push_back(a);
    EXPECT_EQ(rig.link.AwaitLateAck(1000), c.status) << c.label;
    EXPECT_EQ(rig.clock.NowMs(), c.waitedMs) << c.label;
    if (c.kind == TransportKind::kSerial) {
      // The serial case must return before it touches the transport, leaving the queued byte
      // unread.
      EXPECT_EQ(rig.transport->receives, 0) << c.label;
    }
  }
}

TEST(LateAck, DrainTakesEverythingForItsWholeTime) {
  Rig rig(TransportKind::kUdp);
  // Neither the acceptance in front nor the 650-byte block may end the drain early.
  rig.transport->arrivals = {Scr({0xCC}), Bytes(650, 0x11), Scr({0xCC})};
  rig.link.Drain(700);
  EXPECT_TRUE(rig.transport->arrivals.empty());
  EXPECT_EQ(rig.clock.NowMs(), 700);
  // What comes after the drain answers the next frame.
  rig.transport->arrivals.push_back(Scr({0xCD}));
  EXPECT_EQ(rig.link.SendFrame(Bytes{0x10}), 2u);
}

}  // namespace
}  // namespace kx::link
