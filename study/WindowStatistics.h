#pragma once
// Per-run statistics over a window of generations (the generations from the burn-in on),
// gathered one population point at a time in memory that does not grow with the run.
//
// The window's means are plain sums divided by the window's size (in extended precision,
// as the model computes), so with no burn-in they are the figures summaries have always
// reported. The standard deviation and the correlations come from Welford's running
// moments, which stay accurate over millions of generations.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "Precision.h"
#include "TrajectoryCsv.h"

namespace vantorel::study {

// The statistics a window yields, in the order of their columns.
enum class WindowStat {
  MeanAltruistShare,
  AltruistMajorityShare,
  MeanSegLevel,
  MeanTaxRate,
  SdAltruistShare,
  FirstMajorityGeneration,
  AltruistEpisodes,
  CorrAltruistsSegLevel,
  CorrAltruistsTaxRate,
};

struct WindowStatInfo {
  WindowStat stat;
  const char* column;  // its column in summaries
};

std::span<const WindowStatInfo> WindowStats();

class WindowStatistics {
 public:
  explicit WindowStatistics(int64_t burnIn = 0) : burnIn_(burnIn) {}

  // The point after generation `generation` (counted from 0). Generations come in
  // increasing order; those before the burn-in only count towards the first majority and
  // as the generation before the window.
  void Add(int64_t generation, const PopulationPoint& point);

  int64_t burnIn() const { return burnIn_; }
  int64_t WindowSize() const { return n_; }
  // The last point added, if any.
  std::optional<PopulationPoint> Last() const { return last_; }

  // Empty where the window has too few generations (means: none; standard deviation:
  // fewer than 2), where no generation had an altruist majority (first majority), or
  // where either series is constant over the window (correlations).
  std::optional<double> Value(WindowStat stat) const;

 private:
  std::optional<double> Mean(Real sum) const;
  std::optional<double> Correlation(Real comoment, Real m2Other) const;

  int64_t burnIn_;
  int64_t n_ = 0;
  // Plain sums for the means.
  Real altruistSum_ = 0;
  Real segSum_ = 0;
  Real taxSum_ = 0;
  int64_t majority_ = 0;
  // Welford's running means and (co)moments about them.
  Real meanA_ = 0, meanS_ = 0, meanT_ = 0;
  Real m2A_ = 0, m2S_ = 0, m2T_ = 0;
  Real cAS_ = 0, cAT_ = 0;
  std::optional<int64_t> firstMajority_;
  int64_t episodes_ = 0;
  std::optional<PopulationPoint> last_;
};

// Refuses a burn-in that is negative or leaves no generation of a run of `generations`
// (a burn-in of 0 is always allowed, even for a run of no generations).
std::optional<std::string> BurnInProblem(int64_t burnIn, int64_t generations);

}  // namespace vantorel::study
