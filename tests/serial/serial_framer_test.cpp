// How the simulator cuts a serial line's bytes back into the frames the host wrote.
#include <gtest/gtest.h>

#include "serial_server.h"

namespace kx::sim {
namespace {

Bytes Write(std::uint8_t fill) {  // DA 01: fourteen bytes
  Bytes w(14, fill);
  w[0] = 0xDA;
  w[1] = 0x01;
  w[2] = 0x00;
  w[3] = 0x10;
  return w;
}

// Asks until the framer has nothing more to give; `quiet` tells it whether the line has fallen
// silent, which also releases bytes of no known length.
std::vector<Bytes> Drain(SerialFramer& framer, bool quiet) {
  std::vector<Bytes> frames;
  while (auto f = framer.Next(quiet)) frames.push_back(*f);
  return frames;
}

TEST(SerialFramer, CutsRegisterCommandsAtTheirLengthAndTheRestAtSilence) {
  const Bytes read{0xDA, 0x00, 0x05, 0x7E};
  const Bytes job{0xA8, 0x01, 0x02, 0x03, 0xD7};
  Bytes writeThenRead = Write(0x11);
  writeThenRead.insert(writeThenRead.end(), read.begin(), read.end());
  // Nine bytes: the 0xDA at index 5 ends the five job bytes, so both frames are due without any
  // silence.
  Bytes jobThenRead = job;
  jobThenRead.insert(jobThenRead.end(), read.begin(), read.end());
  const Bytes fullWrite = Write(0x22);
  // Ten of the fourteen bytes: held while the line is busy, handed out short at silence.
  const Bytes partialWrite(fullWrite.begin(), fullWrite.begin() + 10);

  struct Case {
    const char* name;
    Bytes line;
    std::vector<Bytes> whileBusy;  // frames before the line goes quiet
    std::vector<Bytes> atSilence;  // frames once it has
  };
  const Case cases[] = {
      {"register read", read, {read}, {}},
      {"write and read in one burst", writeThenRead, {Write(0x11), read}, {}},
      {"register command still arriving", partialWrite, {}, {partialWrite}},
      {"job bytes wait for silence", job, {}, {job}},
      {"job bytes end where a register command starts", jobThenRead, {job, read}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SerialFramer framer;
    framer.Add(c.line);
    // The busy drain must come first: the second drain uses the same framer and sees only what
    // this one left.
    EXPECT_EQ(Drain(framer, false), c.whileBusy);
    EXPECT_EQ(Drain(framer, true), c.atSilence);
  }
}

TEST(SerialFramer, ARegisterCommandSplitAcrossReadsIsOneFrame) {
  SerialFramer framer;
  const Bytes w = Write(0x33);
  // The header is in these five bytes, but nine are still due, so no frame may come yet.
  framer.Add(std::span(w).first(5));
  EXPECT_FALSE(framer.Next(false));
  framer.Add(std::span(w).subspan(5));
  EXPECT_EQ(framer.Next(false), w);
  // Even silence yields nothing, so no byte was left behind.
  EXPECT_FALSE(framer.Next(true));
}

}  // namespace
}  // namespace kx::sim
