// A job composed in direct mode goes down the serial line in batches without
// acknowledgements; the controller must receive exactly what a job file would hold.
#include <gtest/gtest.h>

#include "handlers/job_stream.h"
#include "platform/files.h"
#include "serial_fixture.h"
#include "wire/scramble.h"

namespace kx::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t ComposeJob() {
  std::uint32_t status = KX_wMoveTo(0, 0);
  for (int i = 1; i <= 400; ++i) status |= KX_wLineTo(i * 0.5, (i % 7) * 1.25);
  return status | KX_wSetFileEnd();
}

TEST_F(SerialLinkTest, DirectModeJobArrivesAsTheJobFileWouldHoldIt) {
  TempDir dir;
  ASSERT_EQ(KX_StrtWFile(dir.File("job.u").c_str()), 0u);
  ASSERT_EQ(ComposeJob(), 0u);
  auto file = platform::ReadWholeFile(dir.File("job.u"));
  ASSERT_TRUE(file);
  wire::LinkUnscramble(*file);
  ASSERT_GT(file->size(), 2000u) << "the job should need several batches";

  OpenLine();
  auto& stream = sim_.Family<sim::JobStream>();
  ASSERT_EQ(KX_StrtWFile(nullptr), 0u);
  ASSERT_EQ(ComposeJob(), 0u);
  // The line carries no acknowledgement: wait for the simulator to have taken it all.
  for (std::size_t frames = sim_.Frames().size() + 1;
       stream.Stream().size() < file->size() && sim_.WaitForFrames(frames, 2000); ++frames) {
  }
  EXPECT_EQ(stream.Stream(), *file);
}

}  // namespace
}  // namespace kx::test
