/*
 * Ties one simulator to the library's link for the length of a test. The simulator has to be
 * listening before KX_Open is given its address, and TearDown closes the link before it stops the
 * simulator. Temporary folders are made and removed apart from that pair.
 */
#include "support/sim_session.h"

#include <cstdlib>
#include <filesystem>
#include <random>

#include "wire/model_table.h"

namespace kx::test {

void SimSession::StartSimOnly(const sim::SimOptions& options) {
  sim_ = std::make_unique<sim::Simulator>(options);
  ASSERT_TRUE(sim_->Start()) << "the simulator could not bind a loopback address";
}

std::uint32_t SimSession::StartSim(const sim::SimOptions& options, bool streamLink) {
  StartSimOnly(options);
  if (!sim_) return 1;
  const auto* model = wire::FindModelByName(options.model.c_str());
  EXPECT_NE(model, nullptr) << options.model;
  if (model) {
    EXPECT_EQ(KX_SetCardType(model->modelCode), 0u);
  }
  if (streamLink) KX_SetTCPOnOff(1);
  KX_SetIPPort(1, 0);
  return KX_Open(1, 0, sim_->Address().c_str());
}

void SimSession::TearDown() {
  KX_Close();
  if (sim_) sim_->Stop();
}

TempDir::TempDir() {
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto candidate = base / ("kxlib-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::error_code ec;
    // create_directory gives false both for a name already taken and for an error, so either one
    // leads to another random name.
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate.string();
      return;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace kx::test
