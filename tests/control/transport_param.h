// Suites that run once over UDP (false) and once over the stream link (true).
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace kx::test {

inline std::string TransportName(const ::testing::TestParamInfo<bool>& param) {
  return param.param ? "Stream" : "Udp";
}

}  // namespace kx::test
