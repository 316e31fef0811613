// Keeps the job the controller receives in direct mode: every frame made wholly of job
// commands is appended to one stream, in arrival order. It only watches; whatever else
// a frame means is still handled by the other families.
#pragma once

#include <mutex>
#include <span>

#include "simulator.h"

namespace kx::sim {

class JobStream final : public CommandFamily {
 public:
  bool Handle(Exchange& exchange) override;
  bool Intercept(Exchange& exchange) override;

  // The clear bytes of every job frame received so far.
  Bytes Stream() const;
  void Clear();

  // True when `clear` is one or more whole job commands and nothing else.
  static bool IsJobFrame(std::span<const std::uint8_t> clear);

 private:
  mutable std::mutex mutex_;
  Bytes stream_;
};

}  // namespace kx::sim
