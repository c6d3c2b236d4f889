#pragma once
// What the runs say about a first passage (the first generation at which something
// happened, ColumnInfo::firstPassage): how many of them reached it, and the median
// generation over all of them. A run that never reached it is censored at its end: it is
// not missing but later than its end, so it counts as later than every run that did (the
// runs summed up together have one length, every setting alike). This is the
// Kaplan-Meier median with censoring at the runs' common end; it is defined when at
// least half of the runs reached. A mean over the runs that reached is a figure about
// them alone, not about the runs.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vantorel::study {

struct FirstPassageSummary {
  int64_t reached = 0;           // k: the runs that reached it
  int64_t runs = 0;              // n: all runs, those that never reached included
  std::optional<double> median;  // over all n runs; empty when fewer than half reached
};

// `generations`: the first passages of the runs that reached; `notReached`: the others.
FirstPassageSummary SummarizeFirstPassage(std::span<const double> generations, int64_t notReached);

// "reached 12 of 20".
std::string ReachedText(const FirstPassageSummary& summary);

// Why the median is empty: "not reached by half" (or "no runs").
std::string NoMedianText(const FirstPassageSummary& summary);

}  // namespace vantorel::study
