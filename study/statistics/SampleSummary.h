#pragma once
// What a sample of replicate values says about their mean: its size, mean, standard
// deviation (n - 1 in the denominator), standard error and a confidence interval from
// Student's t, and the median.
#include <cstdint>
#include <optional>
#include <span>

namespace vantorel::study {

struct SampleSummary {
  int64_t n = 0;
  std::optional<double> mean;                   // n >= 1
  std::optional<double> sd, se, ciLow, ciHigh;  // n >= 2
  std::optional<double> median;                 // n >= 1
};

// `level` is the interval's coverage, e.g. 0.95. The values' order does not matter.
SampleSummary Summarize(std::span<const double> values, double level = 0.95);

}  // namespace vantorel::study
