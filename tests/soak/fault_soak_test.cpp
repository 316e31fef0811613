// Fault soak: a seeded random mix of exchanges of several families against the
// in-process simulator over UDP and the stream link, each under a random fault of the
// simulator. After every exchange: a success carries exactly the value the simulator
// holds (each exchange arms a fresh one, so a stale reply shows), a failure leaves the
// out-value untouched and carries a status the function documents, and the call comes
// back within its receive limits plus 50 ms. The counts are printed at the end.
//
// KX_SOAK_SEED, KX_SOAK_EXCHANGES (quick faults) and KX_SOAK_SLOW_EXCHANGES (faults that
// cost a receive limit each) change the run; KX_SOAK_TRACE prints every exchange.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "handlers/control_family.h"
#include "kxlib.h"
#include "link/link.h"
#include "support/sim_session.h"
#include "wire/packing.h"

namespace kx::test {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::int64_t kReceiveLimitMs = 1000;
constexpr std::int64_t kMarginMs = 50;
// After an exchange whose acknowledgement did not come, the next frame waits out the
// grace in which a late acknowledgement is drained.
constexpr std::int64_t kLateAckGraceMs = link::Link::kLateAckGraceMs;
// Time for the extra datagrams or bytes a fault makes the simulator send to arrive, even
// on a loaded machine, before the next command.
constexpr int kSettleMs = 10;
const char* const kVersion = "KX-SIM soak";

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

struct SoakParam {
  bool stream;
  bool slow;
};

// What one exchange gave.
struct Verdict {
  std::uint32_t status = 0;
  bool valueRight = true;  // success: the value is the simulator's; failure: untouched
  bool answeredRightly = true;  // false: the reply was misshapen on purpose
};

// Answers the reads of one register with a reply cut to a chosen length or lengthened
// by a chosen count of bytes (up to the largest datagram), beyond the simulator's own
// one-byte faults.
class ShapedReplies final : public sim::CommandFamily {
 public:
  static constexpr std::uint16_t kRegister = 0x3F0;
  // Set under the simulator's lock.
  std::uint32_t value = 0;
  std::size_t cutTo = 0;    // 0: not cut
  std::size_t extra = 0;

  bool Intercept(sim::Exchange& ex) override {
    const auto c = ex.Clear();
    if (c.size() < 4 || c[0] != 0xDA || c[1] != 0x00 || wire::Unpack14(c[2], c[3]) != kRegister) return false;
    const auto packed = wire::PackValueU(value);
    sim::Bytes reply{0xDA, 0x01, c[2], c[3]};
    reply.insert(reply.end(), packed.begin(), packed.end());
    if (cutTo > 0) reply.resize(cutTo - 1);
    for (std::size_t i = 0; i < extra; ++i) reply.push_back(static_cast<std::uint8_t>(i * 37));
    ex.Reply(std::move(reply));
    return true;
  }
  bool Handle(sim::Exchange&) override { return false; }
};

constexpr std::size_t kRegisterReplyLength = 9;
constexpr std::size_t kLargestDatagram = 65507;
constexpr std::size_t kFitsReplyBuffer = 80;  // extra bytes that still fit the 100-byte reply buffer

struct Family {
  const char* name;
  std::vector<std::uint32_t> statuses;
  int receives;  // receive limits the call may spend: acknowledgement and reply
  std::function<Verdict(sim::Simulator&, std::mt19937&, const SoakParam&)> run;
  // The raw register reads wait for a reply even after a failed send, as documented:
  // a refusal costs them a receive limit.
  bool waitsAfterFailedSend = false;
  // A text reply cut short loses its end without a trace (it has no length and no sum):
  // the library then hands out the text it got.
  bool textReply = false;
  // Its replies can run to thousands of bytes.
  bool longReply = false;
};

template <typename T>
T Marked() {
  T v;
  std::memset(static_cast<void*>(&v), 0xA5, sizeof v);
  return v;
}

template <typename T>
bool IsMarked(const T& v) {
  const T m = Marked<T>();
  return std::memcmp(&v, &m, sizeof v) == 0;
}

// A success must carry `right`; a failure must leave the out-value as it was.
template <typename T>
Verdict Judge(std::uint32_t status, const T& out, bool right) {
  return {status, status == 0 ? right : IsMarked(out)};
}

std::vector<Family> Families() {
  return {
      {"register read", {0, 1}, 2,
       [](sim::Simulator& sim, std::mt19937& rng, const SoakParam&) {
         const std::uint16_t address = std::array<std::uint16_t, 3>{0x120, 0x2F0, 0x333}[rng() % 3];
         const std::uint32_t v = rng();
         sim.SetRegister(address, v);
         auto raw = Marked<std::array<std::uint8_t, 5>>();
         const auto s = KX_ReadParam(address, raw.data());
         const auto want = wire::PackValueU(v);
         return Judge(s, raw, std::equal(want.begin(), want.end(), raw.begin()));
       },
       true},
      // Cut at every length, or lengthened up to the largest datagram. What costs a receive
      // limit is left to the slow runs: on the stream link a cut reply (the rest is waited
      // for), on UDP a datagram too long for the reply buffer (dropped, as one from another
      // source is, and the wait goes on).
      {"register read, misshapen reply", {0, 1}, 2,
       [](sim::Simulator& sim, std::mt19937& rng, const SoakParam& p) {
         const std::uint32_t v = rng();
         const bool cut = p.stream ? p.slow : (!p.slow && rng() % 2 == 0);
         const std::size_t cutTo = cut ? 1 + rng() % kRegisterReplyLength : 0;  // 1..9: 0..8 bytes
         std::size_t extra = 0;
         if (!cut && p.stream) extra = 1 + rng() % 4096;
         if (!cut && !p.stream)
           extra = p.slow ? kFitsReplyBuffer + rng() % (kLargestDatagram - kRegisterReplyLength - kFitsReplyBuffer)
                          : 1 + rng() % kFitsReplyBuffer;
         {
           std::lock_guard lock(sim.Mutex());
           auto& shaped = sim.Family<ShapedReplies>();
           shaped.value = v;
           shaped.cutTo = cutTo;
           shaped.extra = extra;
         }
         auto raw = Marked<std::array<std::uint8_t, 5>>();
         const auto s = KX_ReadParam(ShapedReplies::kRegister, raw.data());
         const auto want = wire::PackValueU(v);
         // A reply cut short must never pass; a lengthened one may only with the true value.
         Verdict out = Judge(s, raw, !cut && std::equal(want.begin(), want.end(), raw.begin()));
         out.answeredRightly = false;
         return out;
       },
       true, false, true},
      {"register write", {0, 1, 2, 4}, 1,
       [](sim::Simulator& sim, std::mt19937& rng, const SoakParam&) {
         const std::uint16_t address = rng() % 2 ? 0x140 : 0x3A0;
         const std::uint32_t v = rng();
         sim.SetRegister(address, ~v);
         const auto raw = wire::PackValueU(v);
         const auto s = KX_WriteParam(address, raw.data());
         return Verdict{s, s != 0 || sim.GetRegister(address) == v};
       }},
      {"axis position", {0, 1}, 2,
       [](sim::Simulator& sim, std::mt19937& rng, const SoakParam&) {
         const auto v = static_cast<std::int32_t>(rng());
         sim.SetRegister(0x221, static_cast<std::uint32_t>(v));
         auto mm = Marked<double>();
         const auto s = KX_GetAxisPos(1, &mm);
         return Judge(s, mm, std::fabs(mm - v * 0.001) <= 1e-9 * std::fabs(v * 0.001) + 1e-12);
       }},
      {"status flags", {0, 1}, 2,
       [](sim::Simulator& sim, std::mt19937& rng, const SoakParam&) {
         const std::uint32_t v = rng();
         sim.SetRegister(0x200, v);
         auto st = Marked<MachineStatus>();
         const auto s = KX_GetMachineStauts(&st);
         const auto bit = [v](int n) { return (v >> n) & 1u; };
         return Judge(s, st,
                      st.moving == bit(0) && st.bit1 == bit(1) && st.bit2 == bit(2) && st.bit9 == bit(9) &&
                          st.bit10 == bit(10) && st.bit15 == bit(15));
       }},
      {"board input", {0, 1, 0xFFFFFFFF}, 2,
       [](sim::Simulator& sim, std::mt19937& rng, const SoakParam&) {
         const std::uint32_t v = rng();
         {
           std::lock_guard lock(sim.Mutex());
           sim.Family<sim::ControlFamily>().SetBoardInput(v);
         }
         auto word = Marked<std::uint32_t>();
         const auto s = KX_Board_GetInput(&word);
         return Judge(s, word, word == v);
       }},
      {"extension input", {0, 1, 2, 4}, 2,
       [](sim::Simulator& sim, std::mt19937& rng, const SoakParam&) {
         const std::uint32_t v = rng();
         {
           std::lock_guard lock(sim.Mutex());
           sim.Family<sim::ControlFamily>().SetExInput(v);
         }
         auto word = Marked<std::uint32_t>();
         const auto s = KX_Ex_GetInput(&word);
         return Judge(s, word, word == v);
       }},
      {"document count", {0, 1}, 2,
       [](sim::Simulator& sim, std::mt19937& rng, const SoakParam&) {
         const std::uint32_t v = rng();
         sim.SetRegister(0x205, v);
         auto count = Marked<std::uint32_t>();
         const auto s = KX_GetTotalDocNum(&count);
         return Judge(s, count, count == v);
       }},
      {"servo delay", {0, 1}, 2,
       [](sim::Simulator& sim, std::mt19937& rng, const SoakParam&) {
         const std::uint32_t v = rng() >> 1;
         sim.SetRegister(0x133, v);
         auto delay = Marked<double>();
         const auto s = KX_GetServoDelay(&delay);
         return Judge(s, delay, std::fabs(delay - v * 0.001) <= 1e-9 * (v * 0.001) + 1e-12);
       }},
      {"power-on time", {0, 1}, 2,
       [](sim::Simulator& sim, std::mt19937& rng, const SoakParam&) {
         const std::uint32_t v = rng();
         sim.SetRegister(0x201, v);
         auto time = Marked<std::uint32_t>();
         const auto s = KX_GetTotalOpenTime(&time);
         return Judge(s, time, time == v);
       }},
      {"mainboard version", {0, 1}, 2,
       [](sim::Simulator&, std::mt19937&, const SoakParam&) {
         auto text = Marked<std::array<char, KX_MAINBOARD_VERSION_SIZE>>();
         const auto s = KX_GetManiboardVer(text.data());
         return Verdict{s, s != 0 || std::strcmp(text.data(), kVersion) == 0};
       },
       false, true},
  };
}

struct FaultPlan {
  const char* name;
  // A fault that changes the reply's value bytes cannot be told from a true value: the
  // replies carry no sum. Only its statuses and timing are judged.
  bool judgesValue;
  bool mustSucceed;
  int settleMs;  // lets the extra traffic it causes arrive before the next exchange
  std::function<void(sim::Faults&, std::mt19937&)> arm;
  bool refusesSend = false;
  bool cutsReply = false;
  // Not combined with the misshapen replies: a split reply of thousands of bytes would
  // still trickle in seconds after the call, over later exchanges, and a pad byte after a
  // cut makes a reply of the right length with a changed value.
  bool reshapes = false;
};

std::vector<FaultPlan> QuickFaults(bool stream) {
  std::vector<FaultPlan> plans = {
      {"none", true, true, 0, [](sim::Faults&, std::mt19937&) {}},
      {"none", true, true, 0, [](sim::Faults&, std::mt19937&) {}},
      {"refused", true, false, 0, [](sim::Faults& f, std::mt19937&) { f.refuse = 1; }, true},
      {"refused after frames", true, false, 0, [](sim::Faults& f, std::mt19937&) { f.refuseAfterFrames = 0; },
       true},
      // The controller still answers after the wrong acknowledgement.
      {"other acknowledgement", true, false, kSettleMs,
       [](sim::Faults& f, std::mt19937& rng) {
         std::uint8_t v;
         do v = static_cast<std::uint8_t>(rng());
         while (v == 0xCC);
         f.ackValue = v;
       }},
      {"corrupt header", true, false, 0,
       [](sim::Faults& f, std::mt19937& rng) { f.corruptReplyByte = rng() % 2; }},
      {"corrupt value", false, false, 0,
       [](sim::Faults& f, std::mt19937& rng) { f.corruptReplyByte = 2 + rng() % 10; }},
      {"other register", true, false, 0, [](sim::Faults& f, std::mt19937&) { f.otherAddressReply = 1; }},
      {"duplicated", true, true, kSettleMs, [](sim::Faults& f, std::mt19937&) { f.duplicateReply = 1; }},
      {"foreign source", true, true, kSettleMs, [](sim::Faults& f, std::mt19937&) { f.foreignSourceReply = 1; }},
      {"one byte long", true, false, kSettleMs, [](sim::Faults& f, std::mt19937&) { f.padReply = 1; }, false, false,
       true},
      {"late within the limit", true, true, 0,
       [](sim::Faults& f, std::mt19937& rng) { f.replyDelayMs = 5 + static_cast<int>(rng() % 25); }},
  };
  if (stream) {
    plans.push_back(
        {"split", true, true, 0, [](sim::Faults& f, std::mt19937&) { f.splitReply = 1; }, false, false, true});
  } else {
    plans.push_back(
        {"one byte short", true, false, 0, [](sim::Faults& f, std::mt19937&) { f.truncateReply = 1; }, false, true});
  }
  return plans;
}

// Each of these costs a receive limit: nothing, or nothing in time, comes back.
std::vector<FaultPlan> SlowFaults(bool stream) {
  std::vector<FaultPlan> plans = {
      {"silent", true, false, 0, [](sim::Faults& f, std::mt19937&) { f.silent = true; }},
      {"silent after frames", true, false, 0, [](sim::Faults& f, std::mt19937&) { f.silentAfterFrames = 0; }},
      {"acknowledgement lost", true, false, 0, [](sim::Faults& f, std::mt19937&) { f.dropAck = 1; }},
      {"reply lost", true, false, 0, [](sim::Faults& f, std::mt19937&) { f.dropReply = 1; }},
      // The late reply must be gone before the next exchange: waited for below.
      {"late past the limit", true, false, 0,
       [](sim::Faults& f, std::mt19937& rng) { f.replyDelayMs = 1100 + static_cast<int>(rng() % 200); }},
      {"refused", true, false, 0, [](sim::Faults& f, std::mt19937&) { f.refuse = 1; }},
  };
  if (stream)
    plans.push_back(
        {"one byte short", true, false, 0, [](sim::Faults& f, std::mt19937&) { f.truncateReply = 1; }, false, true});
  return plans;
}

struct Counts {
  std::uint64_t exchanges = 0, faulted = 0, successes = 0, failures = 0, wrongAccepted = 0, badStatus = 0, overDeadline = 0,
                lostSuccess = 0, unjudged = 0;
  std::int64_t leastSlackMs = 1000000;  // the closest any call came to its deadline
  std::map<std::string, std::uint64_t> faults;
  std::map<std::string, std::int64_t> faultUs;
};

class FaultSoak : public SimSession, public ::testing::WithParamInterface<SoakParam> {
 protected:
  void SetUp() override {
    sim::SimOptions options;
    options.version = kVersion;
    ASSERT_EQ(StartSim(options, GetParam().stream), 0u);
  }
};

TEST_P(FaultSoak, EveryExchangeIsRightOrFailsAsDocumented) {
  const bool stream = GetParam().stream;
  const bool slow = GetParam().slow;
  const std::uint64_t seed = EnvNumber("KX_SOAK_SEED", 20261225) + (stream ? 1 : 0) + (slow ? 2 : 0);
  const std::uint64_t exchanges =
      slow ? EnvNumber("KX_SOAK_SLOW_EXCHANGES", 14) : EnvNumber("KX_SOAK_EXCHANGES", 5000);
  std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
  const auto families = Families();
  const auto plans = slow ? SlowFaults(stream) : QuickFaults(stream);
  Counts counts;
  std::string previous = "nothing";
  bool previousFailed = false;
  const bool trace = std::getenv("KX_SOAK_TRACE") != nullptr;

  for (std::uint64_t i = 0; i < exchanges; ++i) {
    const FaultPlan& plan = plans[rng() % plans.size()];
    // Refusals of the raw register reads cost a receive limit each: the slow runs have them.
    const Family* pick = &families[rng() % families.size()];
    while ((plan.refusesSend && !slow && pick->waitsAfterFailedSend) || (plan.reshapes && pick->longReply))
      pick = &families[rng() % families.size()];
    const Family& family = *pick;
    const bool judged = plan.judgesValue && !(plan.cutsReply && family.textReply);
    sim::Faults faults;
    plan.arm(faults, rng);
    Sim().SetFaults(faults);

    const auto start = SteadyClock::now();
    const Verdict v = family.run(Sim(), rng, GetParam());
    const auto elapsedUs =
        std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - start).count();
    const std::int64_t elapsedMs = elapsedUs / 1000;
    Sim().SetFaults(sim::Faults{});

    if (trace)
      std::printf("exchange %llu: %s under \"%s\": status %u in %lld us\n", static_cast<unsigned long long>(i),
                  family.name, plan.name, v.status, static_cast<long long>(elapsedUs));
    ++counts.exchanges;
    ++counts.faults[plan.name];
    if (std::string(plan.name) != "none") ++counts.faulted;
    counts.faultUs[plan.name] += elapsedUs;
    (v.status == 0 ? counts.successes : counts.failures)++;
    const std::string where = std::string(family.name) + " under \"" + plan.name + "\" after \"" + previous +
                              "\", exchange " + std::to_string(i) + ", seed " + std::to_string(seed);
    previous = plan.name;
    bool documented = false;
    for (auto s : family.statuses) documented = documented || s == v.status;
    if (!documented) {
      ++counts.badStatus;
      ADD_FAILURE() << where << ": status " << v.status << " is not documented";
    }
    if (judged && !v.valueRight) {
      ++counts.wrongAccepted;
      ADD_FAILURE() << where << ": " << (v.status == 0 ? "a wrong value accepted" : "out-value written on failure");
    }
    if (!judged) ++counts.unjudged;
    if (plan.mustSucceed && v.answeredRightly && v.status != 0) {
      ++counts.lostSuccess;
      ADD_FAILURE() << where << ": failed with " << v.status << " where the controller answered rightly";
    }
    const std::int64_t limitMs =
        family.receives * kReceiveLimitMs + kMarginMs + (previousFailed ? kLateAckGraceMs : 0);
    previousFailed = v.status != 0;
    counts.leastSlackMs = std::min(counts.leastSlackMs, limitMs - elapsedMs);
    if (elapsedMs > limitMs) {
      ++counts.overDeadline;
      ADD_FAILURE() << where << ": took " << elapsedMs << " ms, limit " << limitMs << " ms";
    }
    // A late reply or extra traffic arrives before the next command, as from a controller
    // that has finished answering: the library must drop it, not take it as the next answer.
    std::int64_t settle = plan.settleMs;
    if (faults.replyDelayMs > 0 && v.status != 0)
      settle = std::max<std::int64_t>(settle, faults.replyDelayMs + 50 - elapsedMs);
    if (settle > 0) std::this_thread::sleep_for(std::chrono::milliseconds(settle));
  }

  std::printf("soak %s %s: %llu exchanges (%llu with a fault), %llu successes, %llu failures, %llu wrong or stale values accepted, "
              "%llu undocumented statuses, %llu over the deadline (least slack %lld ms), "
              "%llu value-changing faults not judged, 0 crashes\n",
              stream ? "stream" : "udp", slow ? "slow faults" : "quick faults",
              static_cast<unsigned long long>(counts.exchanges), static_cast<unsigned long long>(counts.faulted),
              static_cast<unsigned long long>(counts.successes),
              static_cast<unsigned long long>(counts.failures), static_cast<unsigned long long>(counts.wrongAccepted),
              static_cast<unsigned long long>(counts.badStatus), static_cast<unsigned long long>(counts.overDeadline),
              static_cast<long long>(counts.leastSlackMs), static_cast<unsigned long long>(counts.unjudged));
  for (const auto& [name, n] : counts.faults)
    std::printf("  fault %-24s %6llu exchanges, %7lld ms\n", name.c_str(), static_cast<unsigned long long>(n),
                static_cast<long long>(counts.faultUs[name] / 1000));
}

INSTANTIATE_TEST_SUITE_P(Links, FaultSoak,
                         ::testing::Values(SoakParam{false, false}, SoakParam{false, true}, SoakParam{true, false},
                                           SoakParam{true, true}),
                         [](const ::testing::TestParamInfo<SoakParam>& p) {
                           return std::string(p.param.stream ? "Stream" : "Udp") + (p.param.slow ? "Slow" : "Quick");
                         });

}  // namespace
}  // namespace kx::test
