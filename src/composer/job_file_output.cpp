#include "composer/job_file_output.h"

#include "platform/files.h"

namespace kx::composer {
namespace {

class DiskJobFile final : public JobDrain {
 public:
  bool Create(const std::string& path) { return file_.Create(path); }
  bool Write(std::span<const std::uint8_t> bytes) override { return file_.Write(bytes); }
  bool Close() override { return file_.Close(); }

 private:
  platform::OutputFile file_;
};

}  // namespace

std::unique_ptr<JobDrain> CreateJobFile(const std::string& path) {
  auto file = std::make_unique<DiskJobFile>();
  if (!file->Create(path)) return nullptr;
  return file;
}

}  // namespace kx::composer
