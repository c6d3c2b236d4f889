#pragma once
// The difference between the means of two samples (B minus A) with Welch's t interval
// and two-sided test, which do not assume equal variances, and Holm's adjustment of
// p-values tested together.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vantorel::study {

struct WelchContrast {
  int64_t nA = 0, nB = 0;
  std::optional<double> difference;     // mean(B) - mean(A); both samples non-empty
  std::optional<double> ciLow, ciHigh;  // both samples of 2 or more, not both constant
  std::optional<double> df, t, p;       // Welch-Satterthwaite degrees of freedom, t, two-sided p
};

// `level` is the interval's coverage, e.g. 0.95.
WelchContrast Welch(std::span<const double> a, std::span<const double> b, double level = 0.95);

// Holm's step-down adjustment of the p-values present (the absent ones are not counted
// among the tests and stay absent).
std::vector<std::optional<double>> HolmAdjusted(const std::vector<std::optional<double>>& p);

}  // namespace vantorel::study
