// A job file cut into the frames of a verified download.
#include <gtest/gtest.h>

#include "documents/job_batches.h"
#include "download_fixtures.h"

namespace kx::test {
namespace {

using documents::CutJobFile;

TEST(JobBatches, WholeCommandsFillEachFrameAndTheEndGoesAlone) {
  const JobBytes job = ThirtyKilobyteJob();
  const Bytes scrambled = job.Scrambled();
  const auto cut = CutJobFile(scrambled);
  ASSERT_TRUE(cut.has_value());
  EXPECT_TRUE(cut->clear == job.Clear());
  ASSERT_GE(cut->frames.size(), 3u);

  Bytes joined;
  for (std::size_t i = 0; i < cut->frames.size(); ++i) {
    const auto frame = cut->frames[i];
    ASSERT_FALSE(frame.empty());
    EXPECT_LE(frame.size(), wire::kMaxUdpPayload);
    Bytes clear(frame.begin(), frame.end());
    wire::LinkUnscramble(clear);
    EXPECT_TRUE(wire::IsJobCommandByte(clear.front())) << "frame " << i << " starts inside a command";
    joined.insert(joined.end(), frame.begin(), frame.end());
    // The next frame's first command would not have fitted.
    if (i + 2 < cut->frames.size()) {
      Bytes next(cut->frames[i + 1].begin(), cut->frames[i + 1].end());
      wire::LinkUnscramble(next);
      std::size_t command = 1;
      while (command < next.size() && !wire::IsJobCommandByte(next[command])) ++command;
      EXPECT_GT(frame.size() + command, wire::kMaxUdpPayload) << "frame " << i;
    }
  }
  EXPECT_EQ(cut->frames.back().size(), 1u);
  EXPECT_EQ(wire::UnscrambleByte(cut->frames.back()[0]), wire::kJobEndByte);
  EXPECT_TRUE(joined == scrambled) << "the frames are not the file's bytes in order";
}

TEST(JobBatches, TheSmallestJob) {
  const Bytes scrambled = JobBytes().Add(wire::JobCommandId::kStartProcess, {}).End().Scrambled();
  const auto cut = CutJobFile(scrambled);
  ASSERT_TRUE(cut.has_value());
  ASSERT_EQ(cut->frames.size(), 2u);
  EXPECT_EQ(cut->frames[0].size(), 2u);
  EXPECT_EQ(cut->frames[1].size(), 1u);
}

TEST(JobBatches, WhatCannotBeOneDocument) {
  const Bytes start = JobBytes().Add(wire::JobCommandId::kStartProcess, {}).Clear();
  Bytes longCommand = start;
  longCommand.push_back(0xA9);
  longCommand.insert(longCommand.end(), wire::kMaxUdpPayload, 0x01);
  longCommand.push_back(wire::kJobEndByte);
  Bytes endInside = ThirtyKilobyteJob().Clear();
  endInside.insert(endInside.begin() + 40, wire::kJobEndByte);
  Bytes otherStart = ThirtyKilobyteJob().Clear();
  otherStart[0] = 0xA9;
  Bytes noEnd = ThirtyKilobyteJob().Clear();
  noEnd.pop_back();
  const struct {
    const char* label;
    Bytes clear;
  } cases[] = {
      {"empty", {}},
      {"the end alone", {wire::kJobEndByte}},
      {"no process command first", otherStart},
      {"no end", noEnd},
      {"an end command inside", endInside},
      {"a command longer than a frame", longCommand},
  };
  for (const auto& c : cases) {
    Bytes scrambled = c.clear;
    wire::LinkScramble(scrambled);
    EXPECT_FALSE(CutJobFile(scrambled).has_value()) << c.label;
  }
}

}  // namespace
}  // namespace kx::test
