#include "jobfile/scrambled_output.h"

#include "wire/scramble.h"

namespace kx::jobfile {

bool ScrambledFileOutput::Create(const std::string& path) {
  failed_ = false;
  buffer_.clear();
  buffer_.reserve(kBufferSize);
  return file_.Create(path);
}

void ScrambledFileOutput::Put(std::span<const std::uint8_t> clear) {
  for (const std::uint8_t b : clear) buffer_.push_back(wire::ScrambleByte(b));
  if (buffer_.size() >= kBufferSize) Drain();
}

void ScrambledFileOutput::Drain() {
  // After one failed write nothing more is written: the file is incomplete either way.
  if (!failed_ && !file_.Write(buffer_)) failed_ = true;
  buffer_.clear();
}

bool ScrambledFileOutput::Close() {
  if (!buffer_.empty()) Drain();
  if (failed_) {
    file_.Discard();
    return false;
  }
  return file_.Commit();
}

void ScrambledFileOutput::Abandon() {
  buffer_.clear();
  file_.Discard();
}

}  // namespace kx::jobfile
