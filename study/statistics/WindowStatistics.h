#pragma once
// Per-run statistics over a window of generations (the generations from the burn-in on),
// gathered one population point at a time in memory that does not grow with the run.
//
// Each statistic is one entry of Statistics(): a series of the population rows (the
// altruist share, an institution's mean level; see run/Columns.h) and a reduction of it.
// Its column in sweep summaries and run statistics is named by the entry; its kind,
// meaning and unit follow from the reduction and the series.
//
// The window's means are plain sums divided by the window's size (in extended precision,
// as the model computes), so with no burn-in they are the figures summaries have always
// reported. Standard deviations and correlations come from Welford's running moments,
// which stay accurate over millions of generations.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Columns.h"
#include "Precision.h"

namespace vantorel::study {

enum class Reduction {
  Mean,           // the plain sum over the window divided by its size; empty for an empty window
  SampleSd,       // the standard deviation with n - 1; empty below 2 generations
  Final,          // the value after the run's last generation (the start's for a run of none)
  ShareAbove,     // the share of the window's generations with the series above the threshold
  FirstAbove,     // the first generation of the whole run, burn-in included, above the threshold
  EpisodesAbove,  // the window's stretches above the threshold, each counted where it starts
  Correlation,    // Pearson's correlation with a second series; empty where either is constant
};

struct Statistic {
  Reduction reduction;
  size_t series;     // its index in PopulationSeries()
  size_t other = 0;  // the correlation's second series
  double threshold = 0;
  // Placed after a summary's wars, final_state and draws: the statistics added after
  // those columns follow them, so that the older columns keep their places.
  bool late = false;
  ColumnInfo info;  // its column
};

// The institution whose level a statistic reduces (its series, or a correlation's second
// series), or nothing: such a statistic means nothing for a run in which the institution
// was off throughout.
std::optional<size_t> LevelInstitution(const Statistic& statistic);

// Every statistic, in the order of their columns.
std::span<const Statistic> Statistics();
// A statistic by its column's name, or null.
const Statistic* FindStatistic(std::string_view name);

class WindowStatistics {
 public:
  // The window: generations `burnIn` to `end` (both included; no end: to the run's last).
  explicit WindowStatistics(int64_t burnIn = 0, std::optional<int64_t> end = std::nullopt);

  // The population as set up, before generation 0: its values are the final ones of a run
  // of no generations.
  void Begin(const PopulationPoint& start) { start_ = start; }

  // The point after generation `generation` (counted from 0). Generations come in
  // increasing order; those before the burn-in only count towards a first generation
  // above a threshold and as the generation before the window.
  void Add(int64_t generation, const PopulationPoint& point);

  int64_t burnIn() const { return burnIn_; }
  int64_t WindowSize() const { return n_; }

  // The statistic's value, or nothing where it is undefined (see Reduction).
  std::optional<double> Value(const Statistic& statistic) const;
  // The same by the statistic's column name; nothing for a name that is none.
  std::optional<double> Value(std::string_view column) const;

 private:
  // Per series: the plain sum and Welford's running mean and second moment, with the
  // last point's deviations from the mean before and after its update.
  struct Moments {
    Real sum = 0;
    Real mean = 0;
    Real m2 = 0;
    Real before = 0;
    Real after = 0;
  };
  // Per statistic: what its reduction counts.
  struct Tally {
    int64_t count = 0;
    std::optional<int64_t> first;
    Real comoment = 0;
  };
  std::optional<double> Mean(Real sum) const;

  int64_t burnIn_;
  std::optional<int64_t> end_;
  int64_t n_ = 0;
  std::vector<Moments> series_;
  std::vector<Tally> tallies_;
  std::optional<PopulationPoint> last_;
  std::optional<PopulationPoint> start_;
};

// Refuses a burn-in that is negative or leaves no generation of a run of `generations`
// (a burn-in of 0 is always allowed, even for a run of no generations).
std::optional<std::string> BurnInProblem(int64_t burnIn, int64_t generations);

// A window with an end, --window FROM:TO: generations FROM to TO, both included, counted
// from 0 as --burn-in counts them.
struct Window {
  int64_t from = 0;
  int64_t to = 0;
};

// Reads "FROM:TO"; refuses another form and FROM >= TO.
std::optional<std::string> ParseWindow(const std::string& text, Window& window);

// Refuses a window whose end lies beyond the last generation of a run of `generations`.
std::optional<std::string> WindowProblem(const Window& window, int64_t generations);

}  // namespace vantorel::study
