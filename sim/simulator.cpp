/*
 * Plays the controller: frames from UDP, the stream or a serial caller reach Process as clear
 * bytes, which logs them, applies the armed faults and lets the command families build replies.
 * Process returns an Outcome, and the transport does the sleeping and sending after the lock is
 * released. One recursive mutex guards registers, faults, weather, families and the frame log; it
 * is recursive because handlers run under it and call accessors that lock it again. Weather
 * affects UDP datagrams only, and those it delays stay with the UDP thread. The register family
 * must stay first in families_, since Process looks for it there.
 */
#include "simulator.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <utility>

#include "loopback_probe.h"
#include "platform/clock.h"
#include "wire/append.h"
#include "wire/command_table.h"
#include "wire/frame.h"
#include "wire/packing.h"
#include "wire/register_commands.h"
#include "wire/scramble.h"

namespace kx::sim {
namespace {

Bytes Scrambled(const Bytes& clear) {
  Bytes out = clear;
  wire::LinkScramble(out);
  return out;
}

std::uint8_t ScrambledAck(std::uint8_t clear) { return wire::ScrambleByte(clear); }

}  // namespace

// The register commands: every model answers them the same way.
class RegisterFamily final : public CommandFamily {
 public:
  // Runs under the simulator's mutex, taken by Process. Returning false offers the frame to the
  // next family; returning true ends the search even when nothing is answered.
  bool Handle(Exchange& ex) override {
    using wire::CommandId;
    const auto c = ex.Clear();
    const wire::CommandLayout* row = RowOf(c);
    if (row == nullptr) return false;
    // A frame cut inside a write is taken and changes nothing.
    if (c.size() < row->length) return true;
    Simulator& sim = ex.Sim();
    const std::uint16_t address = wire::Unpack14(c[2], c[3]);
    // Process sets serialFrame_ for frames that want no acknowledgement; it selects the serial
    // reply layout of the extended read.
    const bool serial = !ex.OverStream() && serialFrame_;
    switch (row->id) {
      case CommandId::kRegisterRead:
      case CommandId::kRegisterReadSecond:
        // The version is zero-terminated text rather than a packed value. Its head names the
        // address asked for, so an armed otherAddressReply is not spent here.
        if (address == wire::kRegMainboardVersion) {
          Bytes reply = Head(row->reply, address);
          reply.insert(reply.end(), sim.options_.version.begin(), sim.options_.version.end());
          reply.push_back(0);
          ex.Reply(std::move(reply));
        } else {
          ex.Reply(ValueReply(sim, row->reply, address));
        }
        return true;
      case CommandId::kRegisterReadExtended:
        ex.Reply(ValueReply(sim, serial ? row->serialReply : row->reply, address));
        return true;
      case CommandId::kRegisterReadWide: {
        // Only the address in the head can be altered by the fault; the value still comes from the
        // register that was asked for.
        Bytes reply = Head(row->reply, AnsweredAddress(sim, address));
        const auto wide = sim.GetWideRegister(address);
        reply.insert(reply.end(), wide.begin(), wide.end());
        ex.Reply(std::move(reply));
        return true;
      }
      case CommandId::kRegisterWrite:
      case CommandId::kRegisterWriteExtended:
        sim.SetRegisterWritten(address, wire::UnpackValue(&c[4]));
        return true;
      case CommandId::kRegisterWriteWide: {
        // The value fills bytes 4 to 13, after the two head bytes and the two address bytes.
        std::array<std::uint8_t, wire::kWideValueSize> ten{};
        std::copy_n(c.begin() + 4, ten.size(), ten.begin());
        sim.SetWideRegister(address, ten);
        // SetWideRegister does not mark the register as written, so it is done here; the mutex is
        // already held.
        sim.written_[address] = true;
        return true;
      }
      default:
        return false;
    }
  }

  bool serialFrame_ = false;

 private:
  static constexpr std::array<wire::CommandId, 7> kRows = {
      wire::CommandId::kRegisterRead,          wire::CommandId::kRegisterReadSecond,
      wire::CommandId::kRegisterReadWide,      wire::CommandId::kRegisterReadExtended,
      wire::CommandId::kRegisterWrite,         wire::CommandId::kRegisterWriteExtended,
      wire::CommandId::kRegisterWriteWide};

  // The register row whose head the frame starts with; reads must be whole.
  static const wire::CommandLayout* RowOf(std::span<const std::uint8_t> c) {
    // The first row whose head matches decides; no later row is tried, even when the frame turns
    // out too short.
    for (const auto id : kRows) {
      const auto& row = wire::LayoutOf(id);
      if (!wire::StartsWithHead(c, row.head, row.headLength)) continue;
      // A row with a reply is a read. A short read is disowned here, while a short write that
      // reaches the read length is still returned, so that Handle can swallow it.
      if (row.reply.length != 0 && c.size() < row.length) return nullptr;
      return c.size() >= wire::kRegisterReadLength ? &row : nullptr;
    }
    return nullptr;
  }

  static std::uint16_t AnsweredAddress(Simulator& sim, std::uint16_t address) {
    // Addresses have 14 bits, so the mask wraps the neighbour of 0x3FFF to 0; 0x0010 is answered
    // as 0x0011.
    if (sim.Take(sim.faults_.otherAddressReply)) return static_cast<std::uint16_t>((address + 1) & 0x3FFF);
    return address;
  }

  // The reply's head bytes and the address it names.
  static Bytes Head(const wire::ReplyLayout& layout, std::uint16_t answered) {
    const auto a = wire::Pack14(answered);
    return Bytes{layout.head[0], layout.head[1], a[0], a[1]};
  }

  static Bytes ValueReply(Simulator& sim, const wire::ReplyLayout& layout, std::uint16_t address) {
    Bytes reply = Head(layout, AnsweredAddress(sim, address));
    wire::AppendBytes(reply, wire::PackValueU(sim.GetRegister(address)));
    return reply;
  }
};

Simulator::Simulator(SimOptions options) : options_(std::move(options)) {
  model_ = wire::FindModelByName(options_.model.c_str());
  // An unknown model name falls back to the default model, so that model_ can be dereferenced
  // below.
  if (model_ == nullptr) model_ = wire::FindModelByCode(wire::kDefaultModelCode);
  SetModel(*model_);
  // Installed before all others because Process casts families_.front() to this type.
  families_.push_back(std::make_unique<RegisterFamily>());
  InstallStandardFamilies(*this);
}

Simulator::~Simulator() {
  // The serving threads call into the families, so they must be joined before any family is
  // destroyed.
  Stop();
  // Last installed first: a family may use those installed before it (the machine, which
  // runs a thread of its own, reports through the control family).
  while (!families_.empty()) families_.pop_back();
}

// Keeps a pointer to the model, so the caller's ModelInfo must outlive its use here. The board id
// register changes under the same lock, which keeps the two in step.
void Simulator::SetModel(const wire::ModelInfo& model) {
  std::lock_guard lock(mutex_);
  model_ = &model;
  // The id is repeated in both halves: 0x0012 is stored as 0x00120012.
  registers_[wire::kRegBoardId] = (static_cast<std::uint32_t>(model.boardId) << 16) | model.boardId;
}

bool Simulator::Start() {
  if (running_) return true;
  // The clock still varies the seed where random_device yields a fixed sequence.
  std::mt19937 random(static_cast<std::uint32_t>(std::random_device{}()) ^
                      static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int attempt = 0; attempt < 64; ++attempt) {
    std::uint32_t address = 0;
    if (!options_.bindAddress.empty()) {
      const auto parsed = platform::ParseDottedIpv4(options_.bindAddress.c_str());
      if (!parsed) return false;
      address = *parsed;
    } else if (!LoopbackAliasesAreDistinct()) {
      // Only 127.0.0.1 answers from its own address here: one simulator at a time.
      address = (127u << 24) | 1u;
    } else {
      // 127.0.0.1 is left to other programs; a random loopback address of our own
      // keeps simulators of tests that run at the same time apart.
      address = (127u << 24) | ((1 + random() % 250) << 16) | ((random() % 256) << 8) | (1 + random() % 254);
    }
    const platform::Endpoint endpoint{address, options_.port};
    std::unique_ptr<platform::Socket> udp;
    std::unique_ptr<platform::Listener> listener;
    if (options_.udp) udp = platform::BindDatagramSocket(endpoint);
    if (options_.stream) listener = platform::ListenStream(endpoint);
    // A transport that is switched off counts as ready; one that is switched on must have bound.
    const bool ok = (!options_.udp || udp) && (!options_.stream || listener);
    if (ok) {
      udp_ = std::move(udp);
      listener_ = std::move(listener);
      // Port 0 lets the system choose, which gives the foreign-source fault a port other than the
      // served one. The result may be null and is checked before use.
      foreign_ = platform::BindDatagramSocket(platform::Endpoint{address, 0});
      bound_ = endpoint;
      // Set before the threads start, since their loops end as soon as they see it false.
      running_ = true;
      if (udp_) udpThread_ = std::thread([this] { ServeUdp(); });
      if (listener_) streamThread_ = std::thread([this] { ServeStream(); });
      return true;
    }
    if (!options_.bindAddress.empty()) return false;
  }
  return false;
}

// Joins before resetting the sockets, which the threads use without a lock. Do not call it with
// Mutex() held: a thread waiting for that lock in Process could never finish.
void Simulator::Stop() {
  running_ = false;
  if (udpThread_.joinable()) udpThread_.join();
  if (streamThread_.joinable()) streamThread_.join();
  udp_.reset();
  listener_.reset();
  foreign_.reset();
}

std::string Simulator::Address() const { return platform::FormatIpv4(bound_.address); }

void Simulator::SetRegister(std::uint16_t address, std::uint32_t value) {
  std::lock_guard lock(mutex_);
  registers_[address] = value;
}

void Simulator::SetRegisterWritten(std::uint16_t address, std::uint32_t value) {
  std::lock_guard lock(mutex_);
  registers_[address] = value;
  written_[address] = true;
}

std::uint32_t Simulator::GetRegister(std::uint16_t address) const {
  std::lock_guard lock(mutex_);
  const auto it = registers_.find(address);
  // A register that was never set reads as 0, and reading does not create it.
  return it == registers_.end() ? 0 : it->second;
}

void Simulator::SetWideRegister(std::uint16_t address, const std::array<std::uint8_t, 10>& ten) {
  std::lock_guard lock(mutex_);
  wide_[address] = ten;
}

std::array<std::uint8_t, 10> Simulator::GetWideRegister(std::uint16_t address) const {
  std::lock_guard lock(mutex_);
  const auto it = wide_.find(address);
  return it == wide_.end() ? std::array<std::uint8_t, 10>{} : it->second;
}

bool Simulator::RegisterWritten(std::uint16_t address) const {
  std::lock_guard lock(mutex_);
  // Presence of the key is the mark; the stored bool is not read.
  return written_.count(address) != 0;
}

void Simulator::SetFaults(const Faults& faults) {
  std::lock_guard lock(mutex_);
  faults_ = faults;
  // Reseeding on every call makes the same faults and the same frames give the same losses and
  // refusals again.
  chance_.seed(faults.chanceSeed);
}

Faults Simulator::GetFaults() const {
  std::lock_guard lock(mutex_);
  return faults_;
}

void Simulator::SetWeather(const Weather& weather) {
  std::lock_guard lock(mutex_);
  weather_.Set(weather);
}

Weather Simulator::GetWeather() const {
  std::lock_guard lock(mutex_);
  return weather_.Current();
}

void Simulator::ArmWeather(bool toController, Fate fate, int count) {
  std::lock_guard lock(mutex_);
  weather_.Arm(toController, fate, count);
}

WeatherTally Simulator::GetWeatherTally() const {
  std::lock_guard lock(mutex_);
  return weather_.Tally();
}

std::vector<ReceivedFrame> Simulator::Frames() const {
  std::lock_guard lock(mutex_);
  std::vector<ReceivedFrame> frames;
  frames.reserve(frames_.size());
  // Each record holds only its end, so a frame starts where the previous one ended: ends 3 and 7
  // give bytes 0 to 2 and 3 to 6.
  std::size_t start = 0;
  for (const auto& f : frames_) {
    frames.push_back(ReceivedFrame{Bytes(frameBytes_.begin() + static_cast<std::ptrdiff_t>(start),
                                         frameBytes_.begin() + static_cast<std::ptrdiff_t>(f.end)),
                                   f.overStream});
    start = f.end;
  }
  return frames;
}

void Simulator::ClearFrames() {
  std::lock_guard lock(mutex_);
  // Both go together, because the records are offsets into frameBytes_.
  frames_.clear();
  frameBytes_.clear();
}

bool Simulator::WaitForFrames(std::size_t count, int timeoutMs) const {
  std::unique_lock lock(mutex_);
  // The wait gives up one level of the recursive lock, so a caller that already holds Mutex()
  // would keep Process from adding frames.
  return framesChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return frames_.size() >= count; });
}

void Simulator::AddFamily(std::unique_ptr<CommandFamily> family) {
  std::lock_guard lock(mutex_);
  families_.push_back(std::move(family));
}

// Spends one use of a fault counter: 2 fires twice and then stops, 0 does not fire, and -1 fires
// without being used up.
bool Simulator::Take(int& counter) {
  if (counter == 0) return false;
  if (counter > 0) --counter;
  return true;
}

Simulator::Outcome Simulator::Process(std::span<const std::uint8_t> clear, bool overStream, bool wantsAck) {
  std::lock_guard lock(mutex_);
  // Logged before any fault is applied, so frames that are then lost or refused still appear in
  // Frames() and wake waiters.
  frameBytes_.insert(frameBytes_.end(), clear.begin(), clear.end());
  frames_.push_back(FrameRecord{frameBytes_.size(), overStream});
  framesChanged_.notify_all();

  Outcome out;
  // Tested before the countdown: with 1, this frame lowers it to 0 and is handled, and the next
  // one finds 0 and turns silence on. The refusal countdown works alike.
  if (faults_.silentAfterFrames == 0) faults_.silent = true;
  if (faults_.silentAfterFrames > 0) --faults_.silentAfterFrames;
  if (faults_.refuseAfterFrames == 0) faults_.refuse = -1;
  if (faults_.refuseAfterFrames > 0) --faults_.refuseAfterFrames;
  if (faults_.silent) return out;
  if (faults_.loseChance > 0 || faults_.refuseChance > 0) {
    // One draw decides both: with chances 0.1 and 0.2, below 0.1 is lost, from there to 0.3 is
    // refused, and the rest goes on. No draw is spent while both chances are 0.
    const double draw = std::uniform_real_distribution<double>(0.0, 1.0)(chance_);
    if (draw < faults_.loseChance) return out;
    if (draw < faults_.loseChance + faults_.refuseChance) {
      if (wantsAck) out.ack = wire::kAckRefused;
      return out;
    }
  }
  if (Take(faults_.refuse)) {
    if (wantsAck) out.ack = wire::kAckRefused;
    return out;
  }

  Exchange ex(*this, clear, overStream);
  auto* registers = dynamic_cast<RegisterFamily*>(families_.front().get());
  registers->serialFrame_ = !wantsAck;
  bool taken = false;
  // All families may intercept before any handles, in order of installation; once one takes the
  // frame, no Handle runs.
  for (auto& family : families_)
    if ((taken = family->Intercept(ex))) break;
  if (!taken)
    for (auto& family : families_)
      if (family->Handle(ex)) break;

  // A frame that no family took is acknowledged too. Without a wanted acknowledgement, dropAck is
  // not spent.
  if (wantsAck && !Take(faults_.dropAck)) {
    // A handler's refusal outranks ackValue, which stays in force until the faults are replaced.
    out.ack = ex.Refused() ? wire::kAckRefused : faults_.ackValue.value_or(wire::kAckAccepted);
    out.ackDelayMs = std::exchange(faults_.ackDelayMs, 0);
  }
  // A refusal discards any replies the handler had queued.
  if (ex.Refused()) return out;

  std::vector<Bytes> replies;
  for (const auto& r : ex.Replies()) replies.push_back(r);
  // Reply faults are spent only when there is a reply, so one armed before a run of writes waits
  // for the next read.
  if (!replies.empty() || !ex.RawReplies().empty()) {
    if (Take(faults_.dropReply)) return out;
    for (auto& r : replies) {
      // Done on clear bytes, before scrambling; raw replies are left alone. An index beyond the
      // reply stays armed for a longer one. With mask 0x55, 0x0F becomes 0x5A.
      if (faults_.corruptReplyByte && *faults_.corruptReplyByte < r.size()) {
        r[*faults_.corruptReplyByte] ^= faults_.corruptReplyMask;
        faults_.corruptReplyByte.reset();
      }
      // Truncation comes before padding, so with both armed the last byte is replaced by 0. Each
      // reply spends a count, not each frame.
      if (!r.empty() && Take(faults_.truncateReply)) r.pop_back();
      if (Take(faults_.padReply)) r.push_back(0x00);
    }
    // Clear replies go out before raw ones, whatever order the handler queued them in.
    for (auto& r : replies) out.replies.push_back(Scrambled(r));
    for (const auto& raw : ex.RawReplies()) out.replies.push_back(raw);
    if (Take(faults_.duplicateReply)) {
      // Copied first because a vector cannot insert a range of itself; A, B becomes A, B, A, B.
      const auto copy = out.replies;
      out.replies.insert(out.replies.end(), copy.begin(), copy.end());
    }
    out.faultForeignSource = Take(faults_.foreignSourceReply);
    out.faultSplit = Take(faults_.splitReply);
    out.delayMs = faults_.replyDelayMs;
  }
  return out;
}

void Simulator::ServeUdp() {
  std::vector<std::uint8_t> buffer(65536);
  while (running_) {
    ReleaseHeld();
    // The wait is capped at 20 ms so that the loop notices Stop, and is shorter when a held
    // datagram falls due sooner.
    if (!udp_->WaitReadable(HeldWaitMs(20))) continue;
    const platform::ReceiveOutcome got = udp_->Receive(buffer);
    if (got.result != platform::IoResult::kOk) continue;
    const std::span<std::uint8_t> datagram(buffer.data(), got.length);
    Fate fate = Fate::kDeliver;
    {
      std::lock_guard lock(mutex_);
      fate = weather_.DrawToController();
    }
    switch (fate) {
      case Fate::kLose:
        break;
      case Fate::kDelay:
        Hold(true, datagram, got.from);
        break;
      case Fate::kDuplicate: {
        // HandleDatagram unscrambles in place, so the second pass needs bytes the first has not
        // touched.
        Bytes copy(datagram.begin(), datagram.end());
        HandleDatagram(copy, got.from);
        HandleDatagram(datagram, got.from);
        break;
      }
      case Fate::kDeliver:
        HandleDatagram(datagram, got.from);
        break;
    }
  }
  held_.clear();
}

void Simulator::HandleDatagram(std::span<std::uint8_t> datagram, const platform::Endpoint& from) {
  // Needs the sum and at least one payload byte; anything shorter is dropped without an
  // acknowledgement.
  if (datagram.size() < wire::kSumSize + 1) return;
  const std::span<std::uint8_t> payload = datagram.subspan(wire::kSumSize);
  const std::uint16_t sum = static_cast<std::uint16_t>((datagram[0] << 8) | datagram[1]);
  // The sum covers the scrambled payload, so it is checked before unscrambling. A mismatch is
  // refused here and does not reach the frame log or the fault counters.
  if (sum != wire::FrameSum(payload)) {
    const std::uint8_t refused = ScrambledAck(wire::kAckRefused);
    SendToHost(std::span(&refused, 1), from);
    return;
  }
  wire::LinkUnscramble(payload);  // in place: the receive buffer is read afresh each time
  const Outcome out = Process(payload, false, true);
  if (out.ack) {
    // Sleeps without the mutex, so tests can still read state, but this thread takes no other
    // datagram meanwhile.
    if (out.ackDelayMs > 0) platform::SleepMs(out.ackDelayMs);
    const std::uint8_t ack = ScrambledAck(*out.ack);
    SendToHost(std::span(&ack, 1), from);
  }
  if (out.delayMs > 0) platform::SleepMs(out.delayMs);
  for (const auto& reply : out.replies) {
    if (out.faultForeignSource && foreign_) {
      Bytes other = reply;
      // Flips the lowest clear bit of each byte, 0x10 to 0x11, so a host that accepts the foreign
      // datagram ends up with different data. It goes out before the real reply and bypasses the
      // weather.
      for (auto& b : other) b = wire::ScrambleByte(static_cast<std::uint8_t>(wire::UnscrambleByte(b) ^ 0x01));
      foreign_->Send(other, from);
    }
    SendToHost(reply, from);
  }
}

// Each acknowledgement and reply draws its own fate. Call it on the UDP thread, since a delay
// appends to held_.
void Simulator::SendToHost(std::span<const std::uint8_t> bytes, const platform::Endpoint& to) {
  Fate fate = Fate::kDeliver;
  {
    std::lock_guard lock(mutex_);
    fate = weather_.DrawToHost();
  }
  switch (fate) {
    case Fate::kLose:
      return;
    case Fate::kDelay:
      Hold(false, bytes, to);
      return;
    case Fate::kDuplicate:
      udp_->Send(bytes, to);
      udp_->Send(bytes, to);
      return;
    case Fate::kDeliver:
      udp_->Send(bytes, to);
      return;
  }
}

void Simulator::Hold(bool toController, std::span<const std::uint8_t> bytes, const platform::Endpoint& peer) {
  int delayMs = 0;
  {
    std::lock_guard lock(mutex_);
    delayMs = weather_.Current().delayMs;
  }
  // The due time is fixed now, so a later SetWeather does not move it. The bytes are copied
  // because the caller's buffer is reused.
  held_.push_back(HeldDatagram{platform::SystemClock().NowMs() + delayMs, toController,
                               Bytes(bytes.begin(), bytes.end()), peer});
}

void Simulator::ReleaseHeld() {
  if (held_.empty()) return;
  const std::int64_t now = platform::SystemClock().NowMs();
  // Taken out first: handling a frame may hold back its own answers.
  std::vector<HeldDatagram> due;
  for (auto it = held_.begin(); it != held_.end();) {
    if (it->dueMs <= now) {
      due.push_back(std::move(*it));
      it = held_.erase(it);
    } else {
      ++it;
    }
  }
  // Nothing here draws its arrival or sending fate again, so a datagram is held back only once.
  // Those due together go in the order they were held.
  for (auto& d : due) {
    if (d.toController)
      HandleDatagram(d.bytes, d.peer);
    else
      udp_->Send(d.bytes, d.peer);
  }
}

std::int64_t Simulator::HeldWaitMs(std::int64_t cap) const {
  std::int64_t wait = cap;
  const std::int64_t now = platform::SystemClock().NowMs();
  // With a cap of 20, one due in 7 ms gives 7, and one overdue gives 0 rather than a negative
  // wait.
  for (const auto& d : held_) wait = std::min(wait, std::max<std::int64_t>(0, d.dueMs - now));
  return wait;
}

void Simulator::ServeStream() {
  std::unique_ptr<platform::Socket> connection;
  std::vector<std::uint8_t> buffer(65536);
  while (running_) {
    if (!connection) {
      if (listener_->WaitAcceptable(20)) connection = listener_->Accept();
      continue;
    }
    // A new host connection replaces the old one, as a board serves one host at a time.
    if (listener_->WaitAcceptable(0)) {
      // A failed accept leaves the current connection in place.
      if (auto next = listener_->Accept()) connection = std::move(next);
    }
    if (!connection->WaitReadable(20)) continue;
    const platform::ReceiveOutcome got = connection->Receive(buffer);
    if (got.result == platform::IoResult::kClosed || got.result == platform::IoResult::kError) {
      // Dropping the connection sends the loop back to waiting for a new host.
      connection.reset();
      continue;
    }
    if (got.result != platform::IoResult::kOk || got.length == 0) continue;
    // The host waits for the acknowledgement of each frame before the next, so what
    // one read brings is one frame.
    const std::span<std::uint8_t> clear(buffer.data(), got.length);
    wire::LinkUnscramble(clear);  // in place: the receive buffer is read afresh each time
    const Outcome out = Process(clear, true, true);
    if (out.ack) {
      if (out.ackDelayMs > 0) platform::SleepMs(out.ackDelayMs);
      const std::uint8_t ack = ScrambledAck(*out.ack);
      connection->Send(std::span(&ack, 1), {});
    }
    if (out.delayMs > 0) platform::SleepMs(out.delayMs);
    for (const auto& reply : out.replies) {
      if (out.faultSplit) {
        for (std::size_t at = 0; at < reply.size(); at += 2) {
          // Sends two bytes at a time, so a 5-byte reply goes as 2, 2 and 1; the pause makes it
          // likelier that the host reads them separately.
          connection->Send(std::span(reply).subspan(at, std::min<std::size_t>(2, reply.size() - at)), {});
          platform::SleepMs(2);
        }
      } else {
        connection->Send(reply, {});
      }
    }
  }
}

std::vector<Bytes> Simulator::HandleSerialFrame(std::span<const std::uint8_t> clear) {
  // No acknowledgement is wanted, so a refused or lost frame shows to the caller only as an empty
  // list. Any reply delay is slept on the caller's thread.
  const Outcome out = Process(clear, false, false);
  if (out.delayMs > 0) platform::SleepMs(out.delayMs);
  return out.replies;
}

}  // namespace kx::sim
