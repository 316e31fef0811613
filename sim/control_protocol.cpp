/*
 * Turns one line of text into one action on the simulator and one text answer. Answer passes the
 * line to Dispatch, which splits it into words, finds the command by its first word and checks the
 * number and range of the rest; the helpers throw Failure on bad input and Answer makes an error
 * line of it. Each command parses its arguments before it changes anything, so one rejected for
 * its arguments leaves the simulator as it was. No lock is taken here: ControlServer::Answer lets
 * one command through at a time.
 */
#include "control_protocol.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <vector>

#include "handlers/document_store.h"
#include "handlers/job_stream.h"
#include "handlers/machine_family.h"

namespace kx::sim {

namespace {

// Thrown for a command that cannot be carried out; the reason becomes the text after "error ". It
// does not derive from std::exception, so Answer needs a catch of its own for it.
struct Failure {
  std::string reason;
};

// Splits on any run of whitespace, so an argument can never hold a space, and a blank line gives
// an empty list.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Decimal, or hexadecimal with 0x; the whole word, within [low, high].
long long Integer(const std::string& word, long long low, long long high) {
  // strtoll sets errno only on failure, so an ERANGE left by an earlier call would make a good
  // number look bad.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(word.c_str(), &end, 0);
  // An empty word has to be tested by itself: strtoll then leaves end on the terminating zero,
  // just as it does after a whole number was read.
  if (word.empty() || *end != '\0' || errno == ERANGE || v < low || v > high)
    throw Failure{"bad number " + word + " (" + std::to_string(low) + " to " + std::to_string(high) + ")"};
  return v;
}

double Real(const std::string& word, double low, double high) {
  char* end = nullptr;
  const double v = std::strtod(word.c_str(), &end);
  // strtod also accepts "nan" and "inf". A NaN compares false with both limits and would pass the
  // range test, so isfinite has to reject it.
  if (word.empty() || *end != '\0' || !std::isfinite(v) || v < low || v > high) throw Failure{"bad number " + word};
  return v;
}

// Two upper-case digits a byte, high half first and no separators: 0xAF, 0x05 gives "AF05". Empty
// input gives an empty string.
std::string Hex(std::span<const std::uint8_t> bytes) {
  static const char* const kDigits = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const auto b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

// The reverse of Hex, in either letter case. Each pair goes through Integer with 0x in front: "1F"
// is read as 0x1F, 31, while "G1" stops the parse at the x and is refused as a bad number.
std::vector<std::uint8_t> FromHex(const std::string& text) {
  if (text.size() % 2 != 0) throw Failure{"hexadecimal bytes come in pairs of digits"};
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < text.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(Integer("0x" + text.substr(i, 2), 0, 255)));
  return out;
}

// Names keep their bytes; what would break the line is written \xNN.
std::string Printable(const std::string& name) {
  std::string out;
  // Unsigned, because with a signed char the bytes from 0x80 up would be negative, fall below 0x20
  // and be escaped instead of kept.
  for (const unsigned char c : name) {
    // The backslash is escaped as well, so that a reader can tell a written \x0A from a name that
    // really holds those four characters.
    if (c < 0x20 || c == 0x7F || c == '\\') {
      char esc[5];
      std::snprintf(esc, sizeof esc, "\\x%02X", c);
      out += esc;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

// The first line tells the reader how many lines follow, so each entry must be exactly one line.
// An entry may bring its own newline or not; one is added only where it is missing, and an empty
// entry becomes an empty line.
std::string Listing(const std::vector<std::string>& lines) {
  std::string out = "ok " + std::to_string(lines.size()) + "\n";
  for (const auto& l : lines) out += l + (l.empty() || l.back() != '\n' ? "\n" : "");
  return out;
}

// The fault switches by name: counters take a count (-1: always), the rest their value.
using FaultSetter = std::function<void(Faults&, const std::string&)>;
// Built on the first call and shared afterwards. Each setter parses its value before it assigns,
// so a bad value throws with the Faults untouched. A new switch needs only a row here, since the
// "fault" command looks names up in this table.
const std::vector<std::pair<const char*, FaultSetter>>& FaultTable() {
  const auto count = [](int Faults::*field) {
    // The member pointer is captured by copy, since the setter lives on in the table after count
    // has returned.
    return [field](Faults& f, const std::string& v) { f.*field = static_cast<int>(Integer(v, -1, 1 << 30)); };
  };
  static const std::vector<std::pair<const char*, FaultSetter>> table = {
      {"silent", [](Faults& f, const std::string& v) { f.silent = Integer(v, 0, 1) != 0; }},
      {"drop-ack", count(&Faults::dropAck)},
      {"refuse", count(&Faults::refuse)},
      {"ack-value",
       [](Faults& f, const std::string& v) {
         // "none" empties the optional, which is not the same as 0: 0 is a value of its own.
         if (v == "none") f.ackValue.reset();
         else f.ackValue = static_cast<std::uint8_t>(Integer(v, 0, 255));
       }},
      {"drop-reply", count(&Faults::dropReply)},
      {"reply-delay", [](Faults& f, const std::string& v) { f.replyDelayMs = static_cast<int>(Integer(v, 0, 60000)); }},
      {"corrupt-reply",
       [](Faults& f, const std::string& v) {
         if (v == "none") f.corruptReplyByte.reset();
         else f.corruptReplyByte = static_cast<std::size_t>(Integer(v, 0, 65535));
       }},
      {"other-address", count(&Faults::otherAddressReply)},
      {"duplicate-reply", count(&Faults::duplicateReply)},
      {"foreign-source", count(&Faults::foreignSourceReply)},
      {"truncate-reply", count(&Faults::truncateReply)},
      {"pad-reply", count(&Faults::padReply)},
      {"split-reply", count(&Faults::splitReply)},
      {"silent-after", count(&Faults::silentAfterFrames)},
      {"refuse-after", count(&Faults::refuseAfterFrames)},
      {"lose-chance", [](Faults& f, const std::string& v) { f.loseChance = Real(v, 0, 1); }},
      {"refuse-chance", [](Faults& f, const std::string& v) { f.refuseChance = Real(v, 0, 1); }},
      {"chance-seed",
       [](Faults& f, const std::string& v) { f.chanceSeed = static_cast<std::uint32_t>(Integer(v, 0, 0xFFFFFFFFLL)); }},
  };
  return table;
}

// Bounds the number of arguments, without the command word itself. The list must not be empty, or
// size() - 1 would wrap round; Dispatch refuses an empty line before it calls this.
void Arity(const std::vector<std::string>& w, std::size_t least, std::size_t most) {
  if (w.size() - 1 < least || w.size() - 1 > most) throw Failure{w[0] + ": wrong number of arguments"};
}

}  // namespace

std::string ControlProtocol::Answer(const std::string& line) {
  try {
    return Dispatch(line);
  } catch (const Failure& f) {
    return "error " + f.reason + "\n";
  } catch (const std::exception& e) {
    return std::string("error ") + e.what() + "\n";
  }
}

// Runs one command and returns its complete answer, newline included; every refusal leaves by an
// exception. Commands are compared in turn and each branch returns, so the last line is reached
// only by an unknown word.
std::string ControlProtocol::Dispatch(const std::string& line) {
  const auto w = Words(line);
  if (w.empty()) throw Failure{"empty command"};
  const std::string& c = w[0];
  MovingMachine& machine = sim_.Family<MachineFamily>().Machine();
  if (c == "register") {
    Arity(w, 1, 1);
    return "ok " + std::to_string(sim_.GetRegister(static_cast<std::uint16_t>(Integer(w[1], 0, 0x3FFF)))) + "\n";
  }
  if (c == "set-register") {
    Arity(w, 2, 2);
    // Takes signed and unsigned spellings of the same 32 bits: -1 and 4294967295 both store
    // 0xFFFFFFFF.
    const auto value = Integer(w[2], -2147483648LL, 0xFFFFFFFFLL);
    sim_.SetRegister(static_cast<std::uint16_t>(Integer(w[1], 0, 0x3FFF)), static_cast<std::uint32_t>(value));
    return "ok\n";
  }
  if (c == "wide") {
    Arity(w, 1, 1);
    const auto ten = sim_.GetWideRegister(static_cast<std::uint16_t>(Integer(w[1], 0, 0x3FFF)));
    return "ok " + Hex(ten) + "\n";
  }
  if (c == "set-wide") {
    Arity(w, 2, 2);
    const auto bytes = FromHex(w[2]);
    if (bytes.size() != 10) throw Failure{"a wide value is 10 bytes"};
    std::array<std::uint8_t, 10> ten{};
    std::copy(bytes.begin(), bytes.end(), ten.begin());
    const auto address = static_cast<std::uint16_t>(Integer(w[1], 0, 0x3FFF));
    sim_.SetWideRegister(address, ten);
    // Address 0 has a second effect: the machine is told of the new ten bytes too, after the
    // register holds them.
    if (address == 0) machine.ClockWritten(ten);
    return "ok\n";
  }
  if (c == "fault") {
    Arity(w, 2, 2);
    for (const auto& [name, set] : FaultTable()) {
      if (w[1] != name) continue;
      // The setter works on a copy of the current faults, which is then stored whole. Other
      // switches keep their values, and a bad value throws before SetFaults is reached.
      Faults f = sim_.GetFaults();
      set(f, w[2]);
      sim_.SetFaults(f);
      return "ok\n";
    }
    throw Failure{"unknown fault " + w[1]};
  }
  if (c == "clear-faults") {
    Arity(w, 0, 0);
    sim_.SetFaults(Faults{});
    return "ok\n";
  }
  if (c == "frames") {
    Arity(w, 0, 1);
    const auto frames = sim_.Frames();
    // A start at or past the end is no error; it gives "ok 0". The printed indexes count from the
    // first frame kept, not from the start asked for, so a client can go on from the last index it
    // saw plus one.
    const auto from = w.size() > 1 ? static_cast<std::size_t>(Integer(w[1], 0, 1LL << 40)) : 0;
    std::vector<std::string> lines;
    for (std::size_t i = from; i < frames.size(); ++i)
      lines.push_back(std::to_string(i) + (frames[i].overStream ? " stream " : " udp ") + Hex(frames[i].clear));
    return Listing(lines);
  }
  if (c == "clear-frames") {
    Arity(w, 0, 0);
    sim_.ClearFrames();
    return "ok\n";
  }
  if (c == "job-stream") {
    Arity(w, 0, 0);
    const Bytes stream = sim_.Family<JobStream>().Stream();
    // An empty stream answers a bare "ok", with no space after it.
    return stream.empty() ? "ok\n" : "ok " + Hex(stream) + "\n";
  }
  if (c == "clear-job-stream") {
    Arity(w, 0, 0);
    sim_.Family<JobStream>().Clear();
    return "ok\n";
  }
  if (c == "documents") {
    Arity(w, 0, 0);
    const auto docs = sim_.Family<DocumentStore>().Documents();
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < docs.size(); ++i)
      lines.push_back(std::to_string(i + 1) + " " + std::to_string(docs[i].job.size()) + " " +
                      std::to_string(docs[i].workNumber) + " " + Printable(docs[i].name));
    return Listing(lines);
  }
  if (c == "document") {
    Arity(w, 1, 1);
    const auto docs = sim_.Family<DocumentStore>().Documents();
    const auto idx = static_cast<std::size_t>(Integer(w[1], 1, 65535));
    if (idx > docs.size()) throw Failure{"no document " + w[1]};
    return "ok " + Hex(docs[idx - 1].job) + "\n";
  }
  if (c == "trace") {
    Arity(w, 0, 1);
    const auto from = w.size() > 1 ? static_cast<std::size_t>(Integer(w[1], 0, 1LL << 40)) : 0;
    std::vector<std::string> lines;
    std::size_t index = 0;
    for (const auto& t : machine.Trace())
      if (HasTraceLine(t) && index++ >= from) lines.push_back(TraceLine(t));
    return Listing(lines);
  }
  if (c == "clear-trace") {
    Arity(w, 0, 0);
    machine.ClearTrace();
    return "ok\n";
  }
  if (c == "state") {
    Arity(w, 0, 0);
    const MachineState s = machine.State();
    std::string out = "ok";
    for (std::size_t i = 0; i < machine::kAxisCount; ++i) {
      char v[48];
      // Positions are divided by 1000 and shown with three decimals, so 12345 prints as 12.345 and
      // no digit is lost.
      std::snprintf(v, sizeof v, " %s=%.3f", machine::kAxisNames[i], s.position[i] / 1000.0);
      out += v;
    }
    char rest[160];
    std::snprintf(rest, sizeof rest, " moving=%d job=%d paused=%d time=%.6f runs=%u\n", s.moving ? 1 : 0,
                  s.jobRunning ? 1 : 0, s.paused ? 1 : 0, s.modelSeconds, s.runs);
    return out + rest;
  }
  if (c == "wait-idle") {
    Arity(w, 1, 1);
    // Blocks the calling thread for up to the given number, at most 3600000. Under ControlServer
    // the answering lock is held meanwhile, so a command from the other side waits as well.
    if (!machine.WaitIdle(static_cast<int>(Integer(w[1], 0, 3600000)))) throw Failure{"still busy"};
    return "ok\n";
  }
  if (c == "time-scale") {
    Arity(w, 0, 1);
    if (w.size() == 1) {
      char v[48];
      std::snprintf(v, sizeof v, "ok %g\n", machine.TimeScale());
      return v;
    }
    machine.SetTimeScale(Real(w[1], 0, 1e6));
    return "ok\n";
  }
  if (c == "quit") {
    Arity(w, 0, 0);
    // Only raises the flag. The answer still goes out, and whoever owns the protocol has to poll
    // QuitRequested and stop.
    quit_ = true;
    return "ok\n";
  }
  throw Failure{"unknown command " + c};
}

}  // namespace kx::sim
