/*
 * Compares two samples by Welch's test and adjusts p-values tested together by Holm's method; the
 * two functions share no state, and both leave empty what their input cannot support.
 */
#include "Contrast.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "SampleSummary.h"
#include "StudentT.h"

namespace vantorel::study {

WelchContrast Welch(std::span<const double> a, std::span<const double> b, double level) {
  const SampleSummary sa = Summarize(a, level), sb = Summarize(b, level);
  WelchContrast c;
  c.nA = sa.n;
  c.nB = sb.n;
  if (!sa.mean || !sb.mean) return c;
  c.difference = *sb.mean - *sa.mean;
  if (!sa.se || !sb.se) return c;
  const double va = *sa.se * *sa.se, vb = *sb.se * *sb.se;  // the squared standard errors
  const double se = std::sqrt(va + vb);
  // Written this way round so that a NaN stops here as well as the zero of two constant samples;
  // either would spoil the divisions below.
  if (!(se > 0)) return c;
  const double df =
      (va + vb) * (va + vb) / (va * va / static_cast<double>(sa.n - 1) + vb * vb / static_cast<double>(sb.n - 1));
  const double t = *c.difference / se;
  const double half = StudentTQuantile(0.5 + level / 2.0, df) * se;
  c.df = df;
  c.t = t;
  c.p = std::min(1.0, 2.0 * StudentTDistribution(-std::fabs(t), df));
  c.ciLow = *c.difference - half;
  c.ciHigh = *c.difference + half;
  return c;
}

std::vector<std::optional<double>> HolmAdjusted(const std::vector<std::optional<double>>& p) {
  std::vector<size_t> order;
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i]) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return *p[x] < *p[y]; });
  std::vector<std::optional<double>> adjusted(p.size());
  const double m = static_cast<double>(order.size());
  double running = 0;
  for (size_t k = 0; k < order.size(); ++k) {
    // The smallest p-value is multiplied by the number of tests, the next by one less, and so on.
    // 0.01, 0.03 and 0.04 become 0.03, 0.06 and 0.06: the running maximum lifts the last from
    // 0.04.
    running = std::max(running, std::min(1.0, (m - static_cast<double>(k)) * *p[order[k]]));
    adjusted[order[k]] = running;
  }
  return adjusted;
}

}  // namespace vantorel::study
