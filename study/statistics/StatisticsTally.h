#pragma once
// The one tally of every window statistic: it takes each generation's population (and,
// for statistics across groups, its groups) as the run passes and keeps, per reduction,
// only what its value needs, in extended precision.
//
// The window's means are plain sums divided by the window's size, so with no burn-in
// they are the figures summaries have always reported. Standard deviations, variances and
// correlations come from Welford's running moments, which stay accurate over millions of
// generations. Medians and quantiles keep the window's values.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Columns.h"
#include "Statistics.h"
#include "World.h"

namespace vantorel::study {

class StatisticsTally {
 public:
  // The statistics, each over its own window or, where it names none, its reduction's
  // default within `sweep` (see WindowOf). The statistics must outlive the tally.
  StatisticsTally(std::vector<const Statistic*> statistics, GenerationRange sweep);
  StatisticsTally(std::span<const Statistic> statistics, GenerationRange sweep);

  // The population as set up, before generation 0: its values are the final ones of a run
  // of no generations.
  void Begin(const PopulationPoint& start, std::span<const GroupRow> groups = {});
  void Begin(const World& world);

  // The point after generation `generation` (counted from 0), with every group's row when
  // NeedsGroups(). Generations come in increasing order.
  void Add(int64_t generation, const PopulationPoint& point, std::span<const GroupRow> groups = {});
  // The same, measured from the world (its groups only when a statistic needs them).
  void Add(int64_t generation, const World& world);

  bool NeedsGroups() const { return needsGroups_; }
  size_t size() const { return statistics_.size(); }
  const Statistic& statistic(size_t index) const { return *statistics_[index]; }
  // The statistic's value, or nothing where it is undefined.
  std::optional<double> Value(size_t index) const;

 private:
  // What one reduction over the window keeps.
  struct Accumulator {
    const WindowReduction* reduction = nullptr;
    GenerationRange window;
    int64_t n = 0;
    Real sum = 0;
    Real mean[2] = {0, 0};
    Real m2[2] = {0, 0};
    Real comoment = 0;
    Real lowest = 0;
    Real highest = 0;
    std::optional<int64_t> first;
    int64_t episodes = 0;
    bool previous = false;  // the condition held at the generation before
    bool seen = false;      // a generation of the window has come
    std::optional<Real> last;
    std::optional<Real> start;
    std::vector<Real> values;
  };

  void Take(Accumulator& a, int64_t generation, const PopulationPoint& point, std::span<const GroupRow> groups);
  std::optional<Real> Result(const Accumulator& a) const;
  std::optional<Real> OuterValue(size_t statistic, const Outer& outer) const;

  std::vector<const Statistic*> statistics_;
  std::vector<std::vector<Accumulator>> accumulators_;  // per statistic, per reduction
  bool needsGroups_ = false;
  bool added_ = false;
  std::vector<GroupRow> groups_;
};

// A term's value at one generation, or nothing where it is undefined: a division by 0, a
// reduction across fewer groups than it needs. Groups without members are left out of
// every reduction across groups.
std::optional<Real> TermValue(const Term& term, const PopulationPoint& point, std::span<const GroupRow> groups);

// The integrated autocorrelation time of a series, τ = 1 + 2 Σ ρ(t) summed up to Sokal's
// automatic window, the first lag M with M ≥ 5 τ(M); nothing below 2 values, for a
// constant series, where no lag of the series meets the window's rule, where the
// estimate falls to 0 or below, and for a series shorter than 50 times the estimate.
std::optional<Real> IntegratedAutocorrelationTime(std::span<const Real> x);

}  // namespace vantorel::study
