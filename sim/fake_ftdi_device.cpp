/*
 * Plays a USB serial adapter in memory. FakeFtdiDriver::Open creates a device that shares one
 * FakeFtdiState with its creator, who sets results and read pieces there and can still inspect the
 * record after the device is gone. Write passes a frame to the simulator and queues the replies in
 * pending; Read takes them from there. Opening, settings and closing are logged in calls, while
 * writes go to a list of their own and reads leave no entry.
 */
#include "fake_ftdi_device.h"

#include <algorithm>
#include <cstdio>

#include "wire/scramble.h"

namespace kx::sim {
namespace {

std::string Call(const char* name, std::initializer_list<unsigned long> values = {}) {
  std::string text = name;
  for (auto v : values) {
    text += ' ';
    text += std::to_string(v);
  }
  return text;
}

class FakeFtdiDevice final : public platform::FtdiDevice {
 public:
  explicit FakeFtdiDevice(std::shared_ptr<FakeFtdiState> state) : s_(std::move(state)) {}
  ~FakeFtdiDevice() override { s_->calls.push_back("close"); }

  int Reset() override {
    s_->calls.push_back("reset");
    return s_->resetResult;
  }
  int SetDataCharacteristics(int dataBits, int stopBits, int parity) override {
    s_->calls.push_back(Call("line", {static_cast<unsigned long>(dataBits), static_cast<unsigned long>(stopBits),
                                      static_cast<unsigned long>(parity)}));
    return s_->settingResult;
  }
  int SetTransferSizes(unsigned inBytes, unsigned outBytes) override {
    s_->calls.push_back(Call("transfer", {inBytes, outBytes}));
    return s_->settingResult;
  }
  int SetTimeouts(unsigned readMs, unsigned writeMs) override {
    s_->calls.push_back(Call("timeouts", {readMs, writeMs}));
    return s_->settingResult;
  }
  int SetBaudRate(unsigned baud) override {
    s_->calls.push_back(Call("baud", {baud}));
    return s_->settingResult;
  }
  int Purge(unsigned mask) override {
    s_->calls.push_back(Call("purge", {mask}));
    // Bit 0 drops the reply bytes not yet read; any other bit is only recorded.
    if (mask & 1u) s_->pending.clear();
    return s_->settingResult;
  }
  int RaiseDtr() override {
    s_->calls.push_back("dtr");
    return s_->settingResult;
  }
  int RaiseRts() override {
    s_->calls.push_back("rts");
    return s_->settingResult;
  }
  int SetLatencyTimer(unsigned ms) override {
    s_->calls.push_back(Call("latency", {ms}));
    return s_->settingResult;
  }

  // Gives the smallest of the buffer size, the bytes pending and the next piece. With 9 bytes
  // pending, pieces 4 and 0 and a large buffer, three reads return 4, 0 and 5.
  long Read(std::span<std::uint8_t> buffer) override {
    std::size_t n = std::min(buffer.size(), s_->pending.size());
    if (!s_->readPieces.empty()) {
      n = std::min(n, s_->readPieces.front());
      // A piece is used up by every read, even one that finds nothing pending.
      s_->readPieces.pop_front();
    }
    if (n == 0) {
      // Time passes on the manual clock only, so a caller that measures its timeout there reaches
      // it without a real wait.
      if (s_->clock) s_->clock->Advance(s_->emptyReadMs);
      return 0;
    }
    std::copy_n(s_->pending.begin(), n, buffer.begin());
    s_->pending.erase(s_->pending.begin(), s_->pending.begin() + static_cast<std::ptrdiff_t>(n));
    return static_cast<long>(n);
  }

  long Write(std::span<const std::uint8_t> bytes) override {
    // Recorded before unscrambling, so written holds the bytes exactly as they were passed in.
    s_->written.emplace_back(bytes.begin(), bytes.end());
    if (s_->sim) {
      // One write is one frame: the adapter passes the library's writes through whole.
      Bytes clear(bytes.begin(), bytes.end());
      wire::LinkUnscramble(clear);
      for (const auto& reply : s_->sim->HandleSerialFrame(clear))
        s_->pending.insert(s_->pending.end(), reply.begin(), reply.end());
    }
    return static_cast<long>(bytes.size());
  }

 private:
  std::shared_ptr<FakeFtdiState> s_;
};

}  // namespace

std::unique_ptr<platform::FtdiDevice> FakeFtdiDriver::Open(int index, std::uint16_t vendorId,
                                                           std::uint16_t productId) {
  char ids[32];
  std::snprintf(ids, sizeof ids, " %04x %04x", vendorId, productId);
  // Logged before the adapter is looked for, so a failed attempt shows too, though without a later
  // "close". The ids are four hexadecimal digits each, as in "open 0 0403 6001".
  state_->calls.push_back("open " + std::to_string(index) + ids);
  if (!state_->present) return nullptr;
  return std::make_unique<FakeFtdiDevice>(state_);
}

}  // namespace kx::sim
