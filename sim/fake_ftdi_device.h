// The simulator behind a stand-in for an FTDI USB adapter: every call the library makes
// is recorded, frames written to it are answered by the simulator, and its reads can
// be cut into pieces to play a driver that hands over bytes as they come.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/ftdi_device.h"
#include "simulator.h"

namespace kx::sim {

struct FakeFtdiState {
  Simulator* sim = nullptr;                 // answers what is written; none: nothing is answered
  platform::ManualClock* clock = nullptr;   // an empty read moves it on
  std::vector<std::string> calls;           // "open 0 0403 6001", "reset", "line 8 0 0", ...
  bool present = true;                      // false: no adapter to open
  int resetResult = 0;
  int settingResult = 0;                    // what every other configuration call returns
  std::deque<std::size_t> readPieces;       // at most this many bytes per read (0: an empty read)
  std::int64_t emptyReadMs = 10;            // how long the driver waits when it has nothing
  std::vector<Bytes> written;               // frames, as the library wrote them
  Bytes pending;                            // reply bytes not yet read
};

class FakeFtdiDriver final : public platform::FtdiDriver {
 public:
  explicit FakeFtdiDriver(std::shared_ptr<FakeFtdiState> state) : state_(std::move(state)) {}
  std::unique_ptr<platform::FtdiDevice> Open(int index, std::uint16_t vendorId, std::uint16_t productId) override;

 private:
  std::shared_ptr<FakeFtdiState> state_;
};

}  // namespace kx::sim
