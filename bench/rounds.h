// Measuring the library and its baseline in alternating rounds: this kind of machine
// changes pace from one second to the next, and a baseline measured at another moment
// than its figure would be a guess. The median of the rounds' ratios is the figure.
#pragma once

#include <algorithm>
#include <optional>
#include <vector>

namespace kx::bench {

// The median of `ratios`, which it sorts; 0 for none.
inline double Median(std::vector<double>& ratios) {
  if (ratios.empty()) return 0;
  std::sort(ratios.begin(), ratios.end());
  return ratios[ratios.size() / 2];
}

struct Rounds {
  std::vector<double> ratios;  // library / baseline, one a round
  double libraryMean = 0;
  double baselineMean = 0;
};

// `rounds` rounds, each timing the baseline and then the library on the same work, in the
// same unit; either returns 0 or less when it failed, and then so does this (nullopt).
template <typename Baseline, typename Library>
std::optional<Rounds> AlternateRounds(int rounds, Baseline&& baseline, Library&& library) {
  Rounds out;
  for (int round = 0; round < rounds; ++round) {
    const double b = baseline();
    const double l = library();
    if (b <= 0 || l <= 0) return std::nullopt;
    out.ratios.push_back(l / b);
    out.libraryMean += l / rounds;
    out.baselineMean += b / rounds;
  }
  return out;
}

}  // namespace kx::bench
