#include "composer/link_drain.h"

#include "link/link.h"

namespace kx::composer {
namespace {

class LinkDrain final : public JobDrain {
 public:
  explicit LinkDrain(link::Link& link) : link_(&link) {}
  bool Write(std::span<const std::uint8_t> batch) override { return link_->SendFrame(batch) == 0; }
  bool Close() override { return true; }  // the link outlives the job

 private:
  link::Link* link_;
};

}  // namespace

std::unique_ptr<JobDrain> CreateLinkDrain(link::Link& link) { return std::make_unique<LinkDrain>(link); }

}  // namespace kx::composer
