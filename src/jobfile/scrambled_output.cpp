/*
 * Streams clear job bytes through the composer's output into a file that reaches its path only
 * when committed. The output owns the file; the raw pointer beside it is for discarding and, once
 * null, marks the work as ended. Whichever of Close and Abandon runs first leaves the other
 * nothing to do.
 */
#include "jobfile/scrambled_output.h"

#include <algorithm>
#include <utility>

#include "platform/files.h"

namespace kx::jobfile {
namespace {

class ReplacementJobFile final : public JobTargetFile {
 public:
  bool Create(const std::string& path) { return file_.Create(path); }
  bool Write(std::span<const std::uint8_t> bytes) override { return file_.Write(bytes); }
  bool Close() override { return file_.Commit(); }
  void Discard() override { file_.Discard(); }

 private:
  platform::ReplacementFile file_;
};

}  // namespace

std::unique_ptr<JobTargetFile> CreateReplacementJobFile(const std::string& path) {
  auto file = std::make_unique<ReplacementJobFile>();
  if (!file->Create(path)) return nullptr;
  return file;
}

// The raw pointer is taken in the initializer, before the body moves ownership into the output.
ScrambledFileOutput::ScrambledFileOutput(std::unique_ptr<JobTargetFile> file) : file_(file.get()) {
  output_.Start(composer::DrainKind::kFile, std::move(file));
}

ScrambledFileOutput::~ScrambledFileOutput() { Abandon(); }

void ScrambledFileOutput::Put(std::span<const std::uint8_t> clear) {
  // The output takes at most its capacity at a time; only flag information is ever longer.
  while (!clear.empty()) {
    // With a capacity of 1000, 2500 bytes go in as 1000, 1000 and 500.
    const std::size_t piece = std::min(clear.size(), output_.Capacity());
    if (output_.Put(clear.first(piece), false) != 0) return;  // every later Put fails too
    clear = clear.subspan(piece);
  }
}

bool ScrambledFileOutput::Close() {
  if (file_ == nullptr) return false;
  const bool written = output_.Put({}, true) == 0;  // fails as well after any failed write
  if (!written) file_->Discard();
  const bool closed = output_.Close() == 0;
  file_ = nullptr;
  return written && closed;
}

void ScrambledFileOutput::Abandon() {
  if (file_ == nullptr) return;
  // Discard comes before the output closes, since the output owns what file_ points to.
  file_->Discard();
  output_.Close();
  file_ = nullptr;
}

}  // namespace kx::jobfile
