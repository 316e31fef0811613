// A substitute controller: the other end of every exchange the library makes. It runs
// on a thread of its own inside a test, or as the kxsim program.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <typeindex>
#include <vector>

#include "platform/socket.h"
#include "weather.h"
#include "wire/model_table.h"

namespace kx::sim {

using Bytes = std::vector<std::uint8_t>;

// What the simulator got: one frame's clear payload (sum removed, unscrambled).
struct ReceivedFrame {
  Bytes clear;
  bool overStream = false;
};

// Faults a test can arm. Counters (`...Count`) apply to that many next frames; -1 always.
struct Faults {
  bool silent = false;              // neither acknowledge nor answer
  int dropAck = 0;                  // no acknowledgement (the frame is still handled)
  int refuse = 0;                   // acknowledge with 0xCD and do nothing else
  std::optional<std::uint8_t> ackValue;  // acknowledge with this clear byte instead of 0xCC
  int dropReply = 0;                // handle but send no reply
  int replyDelayMs = 0;             // hold every reply this long
  int ackDelayMs = 0;               // hold the next acknowledgement this long (once)
  std::optional<std::size_t> corruptReplyByte;  // flip bits of this byte of the next reply
  std::uint8_t corruptReplyMask = 0x55;         // the bits flipped (clear form)
  int otherAddressReply = 0;        // answer a register read for another register
  int duplicateReply = 0;           // send the reply twice
  int foreignSourceReply = 0;       // send the reply first from another source port
  int truncateReply = 0;            // cut the next reply by one byte
  int padReply = 0;                 // lengthen the next reply by one byte
  int splitReply = 0;               // stream: send the reply in several segments
  // When >= 0: this many more frames are handled normally, then the simulator falls
  // silent (or refuses, for refuseAfterFrames) for good.
  int silentAfterFrames = -1;
  int refuseAfterFrames = -1;
  // Each frame is lost (neither handled nor acknowledged) or refused with these chances,
  // drawn from a generator seeded with chanceSeed, so that a run can be repeated.
  double loseChance = 0;
  double refuseChance = 0;
  std::uint32_t chanceSeed = 1;
};

class Simulator;

// What a command handler can do: read the frame, answer, reach the registers.
class Exchange {
 public:
  Exchange(Simulator& sim, std::span<const std::uint8_t> clear, bool overStream)
      : sim_(sim), clear_(clear), overStream_(overStream) {}
  std::span<const std::uint8_t> Clear() const { return clear_; }
  bool OverStream() const { return overStream_; }
  Simulator& Sim() { return sim_; }
  // Queues a reply in clear bytes; it is scrambled when sent. Several replies may be queued.
  void Reply(Bytes clear) { replies_.push_back(std::move(clear)); }
  // Queues bytes sent as they are (already scrambled), e.g. page data.
  void ReplyRaw(Bytes raw) { rawReplies_.push_back(std::move(raw)); }
  // Acknowledge with 0xCD instead of 0xCC.
  void Refuse() { refused_ = true; }
  bool Refused() const { return refused_; }
  const std::vector<Bytes>& Replies() const { return replies_; }
  const std::vector<Bytes>& RawReplies() const { return rawReplies_; }

 private:
  Simulator& sim_;
  std::span<const std::uint8_t> clear_;
  bool overStream_;
  bool refused_ = false;
  std::vector<Bytes> replies_;
  std::vector<Bytes> rawReplies_;
};

// A family of commands the simulator understands. Each family keeps its own state;
// tests reach it with Simulator::Family<T>().
class CommandFamily {
 public:
  virtual ~CommandFamily() = default;
  // Returns true when the frame was this family's (answered or not).
  virtual bool Handle(Exchange& exchange) = 0;
  // Asked of every family before any Handle: true takes the frame whatever it starts
  // with (a download in progress takes job bytes that look like other commands).
  virtual bool Intercept(Exchange& exchange) {
    (void)exchange;
    return false;
  }
};

struct SimOptions {
  std::string model = "M3";
  // Loopback address to serve on; empty picks a free 127.x.y.z address.
  std::string bindAddress;
  std::uint16_t port = 50200;
  bool udp = true;
  bool stream = true;
  std::string version = "KX-SIM 1.0";
};

class Simulator {
 public:
  explicit Simulator(SimOptions options = {});
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Binds and starts serving; returns when the sockets are listening. False on failure.
  bool Start();
  void Stop();
  // The dotted address it serves on.
  std::string Address() const;
  // The address and port it serves on.
  platform::Endpoint Bound() const { return bound_; }
  const wire::ModelInfo& Model() const { return *model_; }
  void SetModel(const wire::ModelInfo& model);

  // Registers.
  void SetRegister(std::uint16_t address, std::uint32_t value);
  std::uint32_t GetRegister(std::uint16_t address) const;
  void SetWideRegister(std::uint16_t address, const std::array<std::uint8_t, 10>& ten);
  std::array<std::uint8_t, 10> GetWideRegister(std::uint16_t address) const;
  bool RegisterWritten(std::uint16_t address) const;
  // As SetRegister, and marks the register as written by the host.
  void SetRegisterWritten(std::uint16_t address, std::uint32_t value);

  // Faults.
  void SetFaults(const Faults& faults);
  Faults GetFaults() const;
  // Loss, delay and duplication of UDP datagrams each way; setting it reseeds the draws
  // and clears the tally.
  void SetWeather(const Weather& weather);
  Weather GetWeather() const;
  WeatherTally GetWeatherTally() const;
  // The next `count` datagrams to the controller (or to the host) meet `fate`.
  void ArmWeather(bool toController, Fate fate, int count = 1);

  // Everything received so far, in order.
  std::vector<ReceivedFrame> Frames() const;
  void ClearFrames();
  // Waits until at least `count` frames have been received (or the timeout).
  bool WaitForFrames(std::size_t count, int timeoutMs) const;

  // Handles one frame's clear bytes as if it had arrived (for transports without sockets:
  // the pseudo-terminal and the fake USB device). Returns the replies' bytes, scrambled,
  // in the order they would be sent.
  std::vector<Bytes> HandleSerialFrame(std::span<const std::uint8_t> clear);

  template <typename T>
  T& Family() {
    std::lock_guard lock(mutex_);
    for (auto& f : families_)
      if (auto* p = dynamic_cast<T*>(f.get())) return *p;
    auto owned = std::make_unique<T>();
    T& ref = *owned;
    families_.push_back(std::move(owned));
    return ref;
  }
  void AddFamily(std::unique_ptr<CommandFamily> family);

  // The lock that guards the simulator's state; handlers run under it.
  std::recursive_mutex& Mutex() const { return mutex_; }

  // Register file, for handlers (called with Mutex() held).
  std::map<std::uint16_t, std::array<std::uint8_t, 10>>& WideRegisters() { return wide_; }

 private:
  void ServeUdp();
  void ServeStream();
  // Handles one frame and returns the acknowledgement (clear, or none) and the replies.
  struct Outcome {
    std::optional<std::uint8_t> ack;
    std::vector<Bytes> replies;  // already scrambled
    bool faultForeignSource = false;
    bool faultSplit = false;
    int delayMs = 0;
    int ackDelayMs = 0;
  };
  Outcome Process(std::span<const std::uint8_t> clear, bool overStream, bool wantsAck);
  bool Take(int& counter);
  // One datagram from the host, sum first; unscrambled in place.
  void HandleDatagram(std::span<std::uint8_t> datagram, const platform::Endpoint& from);
  // A datagram to the host, through the weather.
  void SendToHost(std::span<const std::uint8_t> bytes, const platform::Endpoint& to);
  void Hold(bool toController, std::span<const std::uint8_t> bytes, const platform::Endpoint& peer);
  // Handles or sends what the weather held back and is now due.
  void ReleaseHeld();
  // How long the UDP thread may wait for a datagram before something held falls due.
  std::int64_t HeldWaitMs(std::int64_t cap) const;

  SimOptions options_;
  const wire::ModelInfo* model_;
  mutable std::recursive_mutex mutex_;
  mutable std::condition_variable_any framesChanged_;
  std::map<std::uint16_t, std::uint32_t> registers_;
  std::map<std::uint16_t, std::array<std::uint8_t, 10>> wide_;
  std::map<std::uint16_t, bool> written_;
  // Everything received, its bytes end to end in one buffer: a streamed job of thousands of
  // frames then grows one allocation instead of making one per frame.
  struct FrameRecord {
    std::size_t end = 0;  // where the frame's bytes end in frameBytes_
    bool overStream = false;
  };
  Bytes frameBytes_;
  std::vector<FrameRecord> frames_;
  Faults faults_;
  std::mt19937 chance_{1};  // NOLINT(cert-msc51-cpp): seeded on purpose, so that a run repeats
  WeatherDice weather_;
  // Datagrams the weather holds back; only the UDP thread touches them.
  struct HeldDatagram {
    std::int64_t dueMs = 0;
    bool toController = false;
    Bytes bytes;
    platform::Endpoint peer;
  };
  std::vector<HeldDatagram> held_;
  std::vector<std::unique_ptr<CommandFamily>> families_;
  std::unique_ptr<platform::Socket> udp_;
  std::unique_ptr<platform::Socket> foreign_;
  std::unique_ptr<platform::Listener> listener_;
  std::atomic<bool> running_{false};
  std::thread udpThread_;
  std::thread streamThread_;
  platform::Endpoint bound_;

  friend class RegisterFamily;
};

// Installs every command family the simulator knows (handlers/*.cpp).
void InstallStandardFamilies(Simulator& sim);

}  // namespace kx::sim
