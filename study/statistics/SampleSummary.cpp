/*
 * Summarises a sample in stages, returning early with the later figures unset when there are too
 * few values for them.
 */
#include "SampleSummary.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Precision.h"
#include "StudentT.h"

namespace vantorel::study {

SampleSummary Summarize(std::span<const double> values, double level) {
  SampleSummary s;
  s.n = static_cast<int64_t>(values.size());
  if (s.n == 0) return s;
  Real sum = 0;
  for (double v : values) sum += v;
  const Real mean = sum / static_cast<Real>(s.n);
  s.mean = static_cast<double>(mean);
  std::vector<double> sorted(values.begin(), values.end());
  std::sort(sorted.begin(), sorted.end());
  const size_t half = sorted.size() / 2;
  // For 1, 2, 3, 4 half is 2, so the median is (2 + 3) / 2 = 2.5; for three values it is
  // sorted[1].
  s.median = sorted.size() % 2 == 1 ? sorted[half] : static_cast<double>((Real(sorted[half - 1]) + sorted[half]) / 2);
  // One value has no spread to estimate: n - 1 would be a zero divisor below.
  if (s.n < 2) return s;
  // Two passes: the squares about the mean already found, in extended precision.
  Real squares = 0;
  for (double v : values) squares += (v - mean) * (v - mean);
  const Real sd = std::sqrt(squares / static_cast<Real>(s.n - 1));
  const Real se = sd / std::sqrt(static_cast<Real>(s.n));
  // The interval is two-sided: level 0.95 asks for the 0.975 quantile, with 9 degrees of freedom
  // for ten values.
  const Real halfWidth = StudentTQuantile(0.5 + level / 2.0, static_cast<double>(s.n - 1)) * se;
  s.sd = static_cast<double>(sd);
  s.se = static_cast<double>(se);
  s.ciLow = static_cast<double>(mean - halfWidth);
  s.ciHigh = static_cast<double>(mean + halfWidth);
  return s;
}

}  // namespace vantorel::study
