// Shared pieces of the document store tests: a simulator session with the store, jobs
// made of real job commands, and a family that answers chosen requests with chosen bytes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "handlers/document_store.h"
#include "kxlib.h"
#include "support/sim_session.h"
#include "wire/append.h"
#include "wire/document_messages.h"
#include "wire/frame.h"
#include "wire/job_commands.h"
#include "wire/scramble.h"

namespace kx::test {

using Bytes = std::vector<std::uint8_t>;

// Answers the first request that starts with `prefix` with `replies` (clear bytes, one
// datagram each) instead of the store.
class ScriptedReplies final : public sim::CommandFamily {
 public:
  void Answer(Bytes prefix, std::vector<Bytes> replies) {
    prefix_ = std::move(prefix);
    replies_ = std::move(replies);
    armed_ = true;
  }
  bool Intercept(sim::Exchange& ex) override {
    const auto c = ex.Clear();
    if (!armed_ || c.size() < prefix_.size() || !std::equal(prefix_.begin(), prefix_.end(), c.begin())) return false;
    armed_ = false;
    for (auto& r : replies_) ex.Reply(r);
    return true;
  }
  bool Handle(sim::Exchange&) override { return false; }

 private:
  Bytes prefix_;
  std::vector<Bytes> replies_;
  bool armed_ = false;
};

// A job in clear bytes, built from the job command table.
class JobBytes {
 public:
  JobBytes& Add(wire::JobCommandId id, std::initializer_list<std::int64_t> values, std::uint8_t subBits = 0) {
    wire::AppendBytes(bytes_, wire::EncodeJobCommand(id, values, subBits).View());
    return *this;
  }
  JobBytes& FlagInfo(const Bytes& data) {
    Bytes out(wire::FlagInfoCommandLength(data.size()));
    wire::EncodeFlagInfo(data, out);
    bytes_.insert(bytes_.end(), out.begin(), out.end());
    return *this;
  }
  // `count` relative lines, enough to spread a job over several pages.
  JobBytes& Lines(int count) {
    for (int i = 0; i < count; ++i) Add(wire::JobCommandId::kLineRel, {(i % 50) + 1, -((i % 30) + 1)});
    return *this;
  }
  JobBytes& End() { return Add(wire::JobCommandId::kJobEnd, {}); }
  const Bytes& Clear() const { return bytes_; }
  Bytes Scrambled() const {
    Bytes out = bytes_;
    wire::LinkScramble(out);
    return out;
  }

 private:
  Bytes bytes_;
};

// Sends already scrambled job bytes through KX_WritePort in frames that fit one datagram.
inline std::uint32_t WriteJob(const Bytes& scrambled, std::size_t piece = wire::kMaxUdpPayload) {
  for (std::size_t at = 0; at < scrambled.size(); at += piece) {
    const std::size_t n = std::min(piece, scrambled.size() - at);
    if (const auto s = KX_WritePort(scrambled.data() + at, static_cast<std::uint32_t>(n)); s != 0) return s;
  }
  return 0;
}

// A session with the simulator as document store.
class DocumentSession : public SimSession {
 protected:
  std::uint32_t Start(const std::string& model) {
    sim::SimOptions options;
    options.model = model;
    return StartSim(options);
  }
  sim::DocumentStore& Store() { return Sim().Family<sim::DocumentStore>(); }
  // The next request that starts with `prefix` gets `replies` instead of the store's answer.
  void ScriptReply(Bytes prefix, std::vector<Bytes> replies) {
    std::lock_guard lock(Sim().Mutex());
    Sim().Family<ScriptedReplies>().Answer(std::move(prefix), std::move(replies));
  }
  // The clear bytes of the frames sent since the last call.
  std::vector<Bytes> TakeFrames() {
    std::vector<Bytes> out;
    for (const auto& f : Sim().Frames()) out.push_back(f.clear);
    Sim().ClearFrames();
    return out;
  }
  // Adds documents named "DOC1".. so that requests for their indexes are answered.
  void AddDocuments(int count) {
    for (int i = 1; i <= count; ++i) {
      sim::StoredDocument doc;
      doc.name = "DOC" + std::to_string(i);
      doc.job = JobBytes().Lines(3).End().Clear();
      Store().Add(doc);
    }
  }
};

}  // namespace kx::test
