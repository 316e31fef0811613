// The exported job scrambling: the same bytes as the composer writes into job files.
#include <gtest/gtest.h>

#include <vector>

#include "kxlib.h"
#include "platform/files.h"
#include "support/sim_session.h"

namespace kx::test {
namespace {

TEST(JobBytesExport, ScramblingMatchesAComposedJobFile) {
  TempDir dir;
  const std::string path = dir.File("job.bin");
  ASSERT_EQ(KX_StrtWFile(path.c_str()), 0u);
  ASSERT_EQ(KX_wMoveTo(1.5, -2.25), 0u);
  ASSERT_EQ(KX_wLineTo(10, 20), 0u);
  ASSERT_EQ(KX_wSetFileEnd(), 0u);
  const auto file = platform::ReadWholeFile(path);
  ASSERT_TRUE(file.has_value());

  auto clear = *file;
  ASSERT_EQ(KX_UnscrambleJobBytes(clear.data(), static_cast<uint32_t>(clear.size())), 0u);
  EXPECT_EQ(clear.back(), 0xD7);  // the end command, in clear
  auto again = clear;
  ASSERT_EQ(KX_ScrambleJobBytes(again.data(), static_cast<uint32_t>(again.size())), 0u);
  EXPECT_EQ(again, *file);
}

TEST(JobBytesExport, MissingBuffers) {
  EXPECT_EQ(KX_ScrambleJobBytes(nullptr, 4), 1u);
  EXPECT_EQ(KX_UnscrambleJobBytes(nullptr, 4), 1u);
  EXPECT_EQ(KX_ScrambleJobBytes(nullptr, 0), 0u);
}

}  // namespace
}  // namespace kx::test
