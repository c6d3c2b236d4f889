#include "FirstPassage.h"

#include <algorithm>
#include <vector>

#include "Precision.h"

namespace vantorel::study {

FirstPassageSummary SummarizeFirstPassage(std::span<const double> generations, int64_t notReached) {
  FirstPassageSummary s;
  s.reached = static_cast<int64_t>(generations.size());
  s.runs = s.reached + notReached;
  if (s.runs == 0 || 2 * s.reached < s.runs) return s;
  std::vector<double> sorted(generations.begin(), generations.end());
  std::sort(sorted.begin(), sorted.end());
  // The runs in order of their first passage, those that never reached last: the middle
  // run, or the two middle runs' mean. With exactly half reached the survival curve stays
  // at one half from the last passage to the runs' end: the median is that passage.
  const auto half = static_cast<size_t>(s.runs / 2);
  if (s.runs % 2 == 1) {
    s.median = sorted[half];
  } else if (s.reached > s.runs / 2) {
    s.median = static_cast<double>((Real(sorted[half - 1]) + sorted[half]) / 2);
  } else {
    s.median = sorted[half - 1];
  }
  return s;
}

std::string ReachedText(const FirstPassageSummary& summary) {
  return "reached " + std::to_string(summary.reached) + " of " + std::to_string(summary.runs);
}

std::string NoMedianText(const FirstPassageSummary& summary) {
  return summary.runs == 0 ? "no runs" : "not reached by half";
}

}  // namespace vantorel::study
