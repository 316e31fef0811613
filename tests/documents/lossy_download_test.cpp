// The verified download over a link that loses, delays and duplicates datagrams: one fault
// at each place a download can meet it, then the figures for 1 % and 5 % of each fault in
// each direction. The link's waits run ten (or twenty) times faster than real time, the
// library's rules unchanged, and a datagram is held back 1.5 s of the link's time: past its
// one-second deadline, within the grace it listens on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <thread>

#include "documents/verified_download.h"
#include "download_fixtures.h"
#include "support/fast_link.h"

namespace kx::test {
namespace {

using documents::VerifiedDownload;
using sim::Fate;

constexpr std::int64_t kHeldBackLinkMs = 1500;

// A simulator and a fast link to it.
struct LossySession {
  std::unique_ptr<sim::Simulator> sim;
  FastLink fast;

  // Sessions that run at once take ports of their own: where only 127.0.0.1 answers from
  // its own address (Wine), their simulators share it.
  bool Start(sim::Weather weather, std::int64_t scale = 10, int session = 0) {
    sim::SimOptions options;
    options.stream = false;
    options.port = static_cast<std::uint16_t>(50300 + session);
    sim = std::make_unique<sim::Simulator>(options);
    if (!sim->Start()) return false;
    weather.delayMs = static_cast<int>(kHeldBackLinkMs / scale);
    sim->SetWeather(weather);
    fast = OpenFastLink(*sim, scale);
    return fast.link != nullptr;
  }
  sim::DocumentStore& Store() { return sim->Family<sim::DocumentStore>(); }
};

// Where in the first attempt a fault meets the download: the name block, a frame in the
// middle, the end command, the read-back's first request or its answer.
enum class Place { kName, kMiddle, kEnd, kReadBack };

// One fault, armed for the next datagram one way.
struct OneFault {
  const char* label;
  bool toController;
  Fate fate;
  Place place;
  std::uint32_t attempts;  // the download needs this many
  int extraFrames;         // job frames the controller got in attempt 1 beyond the job's, or -1
};

void PrintTo(const OneFault& f, std::ostream* os) { *os << f.label; }

const OneFault kOneFault[] = {
    {"NameBlockLost", true, Fate::kLose, Place::kName, 1, 0},
    {"NameAcknowledgementLost", false, Fate::kLose, Place::kName, 1, -1},
    {"FrameLost", true, Fate::kLose, Place::kMiddle, 1, 0},
    {"FrameLate", true, Fate::kDelay, Place::kMiddle, 1, 0},
    {"FrameDuplicated", true, Fate::kDuplicate, Place::kMiddle, 2, 1},
    {"AcknowledgementLost", false, Fate::kLose, Place::kMiddle, 2, 1},
    {"AcknowledgementLate", false, Fate::kDelay, Place::kMiddle, 1, 0},
    {"AcknowledgementDuplicated", false, Fate::kDuplicate, Place::kMiddle, 1, 0},
    // The end command alone is sent again; after the end the controller does not store it.
    {"EndLost", true, Fate::kLose, Place::kEnd, 1, 0},
    {"EndAcknowledgementLost", false, Fate::kLose, Place::kEnd, 1, 1},
    {"ReadBackRequestLost", true, Fate::kLose, Place::kReadBack, 1, -1},
    {"ReadBackAnswerLate", false, Fate::kDelay, Place::kReadBack, 1, -1},
};

class OneFaultDownload : public ::testing::TestWithParam<OneFault> {};

TEST_P(OneFaultDownload, EndsWithTheFileStoredOnce) {
  const OneFault& f = GetParam();
  LossySession s;
  ASSERT_TRUE(s.Start({}));
  const JobBytes job = ThirtyKilobyteJob();
  const Bytes scrambled = job.Scrambled();
  const auto frames = documents::CutJobFile(scrambled);
  ASSERT_TRUE(frames.has_value());
  const auto total = static_cast<std::uint32_t>(frames->frames.size());
  ASSERT_GT(total, 4u);
  const std::uint32_t atFrame = f.place == Place::kName     ? 0
                                : f.place == Place::kMiddle ? 3
                                : f.place == Place::kEnd    ? total - 1
                                                            : total;

  VerifiedDownload download(*s.fast.link);
  int starts = 0;
  const auto progress = [&](std::uint32_t sent, std::uint32_t) {
    if (sent == 0) ++starts;
    if (starts == 1 && sent == atFrame) s.sim->ArmWeather(f.toController, f.fate);
  };
  EXPECT_EQ(download.Download(scrambled, "ONE-FAULT", 5, progress), documents::kDownloadStored);
  EXPECT_EQ(download.AttemptsUsed(), f.attempts);

  const auto tally = s.sim->GetWeatherTally();
  const auto& way = f.toController ? tally.toController : tally.toHost;
  EXPECT_EQ(way.lost + way.delayed + way.duplicated, 1u) << "the fault was not played";
  const auto docs = s.Store().Documents();
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_TRUE(docs[0].job == job.Clear());

  if (f.extraFrames >= 0) {
    // The job repeats itself, so frames are told apart from requests by their content.
    std::vector<Bytes> jobFrames;
    for (const auto& span : frames->frames) {
      jobFrames.emplace_back(span.begin(), span.end());
      wire::LinkUnscramble(jobFrames.back());
    }
    int received = 0, nameBlocks = 0;
    for (const auto& frame : s.sim->Frames()) {
      if (wire::IsNameBlock(frame.clear) && ++nameBlocks > 1) break;
      if (std::find(jobFrames.begin(), jobFrames.end(), frame.clear) != jobFrames.end()) ++received;
    }
    EXPECT_EQ(received, static_cast<int>(total) + f.extraFrames);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, OneFaultDownload, ::testing::ValuesIn(kOneFault),
                         [](const ::testing::TestParamInfo<OneFault>& p) { return std::string(p.param.label); });

TEST(LossyDownload, AFrameThatNeverGetsThroughEndsTheDownloadItOpened) {
  LossySession s;
  ASSERT_TRUE(s.Start({}));
  const JobBytes job = ThirtyKilobyteJob();
  VerifiedDownload download(*s.fast.link);
  // The sixth frame and every one of its sends are lost; the link is back for the end.
  const auto progress = [&](std::uint32_t sent, std::uint32_t) {
    if (sent == 5) s.sim->ArmWeather(true, Fate::kLose, 6);
  };
  EXPECT_EQ(download.Download(job.Scrambled(), "CUT-OFF", 5, progress), documents::kDownloadLinkFailed);
  EXPECT_EQ(download.AttemptsUsed(), 1u);
  EXPECT_FALSE(s.Store().DownloadOpen()) << "the controller was left taking commands as job data";
  EXPECT_TRUE(s.Store().Documents().empty()) << "the part that was stored is still there";
}

// The figures: `downloads` downloads of the 30 KB job spread over `sessions` simulators at
// once, each the next seed of the same weather; every status and whether the controller
// then held the file.
struct Outcome {
  std::uint32_t status = 0;
  std::uint32_t attempts = 0;
  bool copyEqual = false;    // the controller's newest document is the file
  bool countRight = false;   // one document more after a success, as many after a failure
};

struct Figures {
  std::vector<Outcome> outcomes;
  sim::WeatherTally tally;
};

Figures RunDownloads(double share, int sessions, int perSession, std::uint32_t attempts, std::uint32_t seed,
                     std::int64_t scale) {
  const JobBytes job = ThirtyKilobyteJob();
  const Bytes scrambled = job.Scrambled();
  std::vector<std::vector<Outcome>> results(static_cast<std::size_t>(sessions));
  std::vector<sim::WeatherTally> tallies(static_cast<std::size_t>(sessions));
  std::vector<std::thread> threads;
  for (int i = 0; i < sessions; ++i) {
    threads.emplace_back([&, i] {
      sim::Weather weather;
      weather.toController = weather.toHost = sim::DirectionWeather{share, share, share};
      weather.seed = seed + static_cast<std::uint32_t>(i);
      LossySession s;
      if (!s.Start(weather, scale, i)) return;
      for (int n = 0; n < perSession; ++n) {
        const std::size_t before = s.Store().Documents().size();
        VerifiedDownload download(*s.fast.link);
        Outcome o;
        o.status = download.Download(scrambled, "LOSSY", attempts, {});
        o.attempts = download.AttemptsUsed();
        const auto docs = s.Store().Documents();
        o.copyEqual = !docs.empty() && docs.back().job == job.Clear();
        o.countRight = docs.size() == before + (o.status == documents::kDownloadStored ? 1 : 0);
        results[static_cast<std::size_t>(i)].push_back(o);
      }
      tallies[static_cast<std::size_t>(i)] = s.sim->GetWeatherTally();
    });
  }
  for (auto& t : threads) t.join();
  Figures figures;
  for (const auto& r : results) figures.outcomes.insert(figures.outcomes.end(), r.begin(), r.end());
  for (const auto& t : tallies)
    for (auto [sum, part] : {std::pair{&figures.tally.toController, &t.toController},
                             std::pair{&figures.tally.toHost, &t.toHost}}) {
      sum->datagrams += part->datagrams;
      sum->lost += part->lost;
      sum->delayed += part->delayed;
      sum->duplicated += part->duplicated;
    }
  return figures;
}

void Print(const char* label, const Figures& f) {
  std::map<std::uint32_t, int> byStatus, byAttempts;
  for (const auto& o : f.outcomes) {
    ++byStatus[o.status];
    if (o.status == documents::kDownloadStored) ++byAttempts[o.attempts];
  }
  std::printf("lossy download %s: %zu downloads;", label, f.outcomes.size());
  for (const auto& [status, n] : byStatus) std::printf(" status %u: %d", status, n);
  std::printf("; attempts of the stored ones:");
  for (const auto& [attempts, n] : byAttempts) std::printf(" %u: %d", attempts, n);
  for (auto [way, c] : {std::pair{"to the controller", &f.tally.toController}, std::pair{"to the host", &f.tally.toHost}})
    std::printf("; %s %llu datagrams, %llu lost, %llu late, %llu twice", way,
                static_cast<unsigned long long>(c->datagrams), static_cast<unsigned long long>(c->lost),
                static_cast<unsigned long long>(c->delayed), static_cast<unsigned long long>(c->duplicated));
  std::printf("\n");
}

// Ten attempts: at this weather about one attempt in four stores a copy that differs, so
// kxctl's five leave a download now and then to fail honestly (the benchmark counts how
// often), and the test must not flake on that.
TEST(LossyDownloadFigures, OnePercentEachWayEveryDownloadStoredExactly) {
  const Figures f = RunDownloads(0.01, 20, 1, 10, 1001, 10);
  Print("1 %", f);
  ASSERT_EQ(f.outcomes.size(), 20u);
  for (std::size_t i = 0; i < f.outcomes.size(); ++i) {
    const Outcome& o = f.outcomes[i];
    EXPECT_EQ(o.status, documents::kDownloadStored) << "download " << i;
    EXPECT_TRUE(o.copyEqual) << "download " << i;
    EXPECT_TRUE(o.countRight) << "download " << i << ": a copy that differed was left behind";
  }
  EXPECT_GT(f.tally.toController.lost + f.tally.toHost.lost, 0u) << "the weather did nothing";
}

TEST(LossyDownloadFigures, FivePercentEachWayNoWrongCopyCalledGood) {
  const Figures f = RunDownloads(0.05, 16, 1, 5, 5001, 20);
  Print("5 %", f);
  ASSERT_EQ(f.outcomes.size(), 16u);
  int differed = 0;
  for (const auto& o : f.outcomes) differed += o.attempts > 1 || o.status == documents::kDownloadCopyDiffered;
  EXPECT_GT(differed, 0) << "no copy differed: the test proved nothing";
  for (std::size_t i = 0; i < f.outcomes.size(); ++i) {
    const Outcome& o = f.outcomes[i];
    if (o.status == documents::kDownloadStored) {
      EXPECT_TRUE(o.copyEqual) << "download " << i << " called good wrongly";
    }
    if (o.status == documents::kDownloadStored || o.status == documents::kDownloadCopyDiffered)
      EXPECT_TRUE(o.countRight) << "download " << i;
    else
      EXPECT_EQ(o.status, documents::kDownloadLinkFailed) << "download " << i;
  }
}

}  // namespace
}  // namespace kx::test
