#pragma once
// Statistics of one's own: a window statistic a study names as an expression, a reduction
// applied to series of the trajectory columns, e.g. max(altruist_share),
// first_reach(altruist_share, 0.9), corr(altruist_share, mean_tax_rate), or across the
// groups at each generation, averaged over the window: groups.sd(altruist_share),
// groups.corr(altruist_share, tax_rate).
//
// The reductions are the entries of OwnReductions(); the series are the population rows'
// measures (PopulationSeries()) and, across groups, the per-group rows' measures
// (PerGroupColumns()) with each group's altruist share. Each statistic is a column of the
// sweep summary after the built-in ones, named by a normalised form of its expression that
// needs no quoting in CSV or in a comma list: max_altruist_share,
// first_reach_altruist_share_0.9, groups_corr_altruist_share_tax_rate.
//
// They are gathered during the run from the population and the groups, one generation at
// a time, in extended precision; nothing per generation is kept.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Columns.h"
#include "Precision.h"
#include "World.h"

namespace vantorel::study {

enum class OwnReduction { Mean, Sd, Min, Max, FirstReach, Corr };

// One reduction of the grammar, as the documentation describes it.
struct OwnReductionInfo {
  const char* name;  // as written: "mean", "first_reach"
  OwnReduction reduction;
  int series;                 // the series it takes: 1 or 2
  bool takesValue;            // a number after the series (first_reach)
  bool acrossGroups;          // also written groups.NAME(...)
  const char* overWindow;     // what NAME(...) is, over the window's generations
  const char* perGeneration;  // what groups.NAME(...) takes at each generation; empty if it is not taken
};

// Every reduction, in the order the documentation lists them.
std::span<const OwnReductionInfo> OwnReductions();

// A series of each group, for the reductions across groups.
struct GroupSeries {
  std::string name;
  std::string quantity;  // the object of a sentence: "the group's tax rate"
  std::string meaning;   // as its column declares it
  ValueKind kind;
  std::string unit;
  double (*get)(const GroupRow& row, size_t institution);
  size_t institution = 0;
};

// The groups' series: every measure of the per-group rows, then altruist_share (altruists
// / size).
std::span<const GroupSeries> GroupSeriesList();

struct OwnStatistic {
  bool acrossGroups = false;
  OwnReduction reduction = OwnReduction::Mean;
  // Indices into PopulationSeries() or, across groups, GroupSeriesList(); the second only
  // for corr.
  std::array<size_t, 2> series{};
  double value = 0;        // first_reach's
  std::string expression;  // the canonical text: "corr(altruist_share, mean_tax_rate)"
  ColumnInfo info;         // its column in the sweep summary; info.name is the normalised form
};

// Reads an expression (or the column name that an expression heads); refuses with a message
// that names the expression and, for a mistyped name, the nearest known one.
std::optional<std::string> ParseOwnStatistic(std::string_view text, OwnStatistic& statistic);

// Reads the --statistic texts of a sweep, in their order: each must parse, none may head a
// column the summary has already (mean(altruist_share) is mean_altruist_share), and none may
// come twice.
std::optional<std::string> ParseOwnStatistics(const std::vector<std::string>& texts, std::vector<OwnStatistic>& list);

// The column of an own statistic by its normalised name (or its expression), for readers of
// a summary; null for a name that is none. The pointer stays valid for the program's life.
const ColumnInfo* FindOwnStatisticColumn(std::string_view name);

// docs/columns.md's section on own statistics: the grammar, the reductions and the series.
std::string OwnStatisticsMarkdown();

// The own statistics of one run over a window (generations `from` to `to`, both included;
// no end: to the run's last), gathered as the generations pass.
class OwnStatisticsTally {
 public:
  OwnStatisticsTally(std::span<const OwnStatistic> statistics, int64_t from, std::optional<int64_t> to);

  // The population and its groups after generation `generation`, in increasing order.
  // The groups are measured only when a statistic is taken across them.
  void Add(int64_t generation, const PopulationPoint& point, const World& world);
  // The same from the measured groups (those of every group, in index order).
  void Add(int64_t generation, const PopulationPoint& point, std::span<const GroupRow> groups);

  bool NeedsGroups() const { return needsGroups_; }
  // The statistic's value, or nothing where it is undefined.
  std::optional<double> Value(size_t index) const;
  size_t size() const { return statistics_.size(); }
  std::span<const OwnStatistic> statistics() const { return statistics_; }

 private:
  struct Tally {
    int64_t n = 0;  // the generations that counted
    Real sum = 0;
    Real mean[2] = {0, 0};
    Real m2[2] = {0, 0};
    Real comoment = 0;
    Real lowest = 0;
    Real highest = 0;
    std::optional<int64_t> first;
  };
  void AddValue(Tally& tally, Real x, Real y);

  std::span<const OwnStatistic> statistics_;
  int64_t from_;
  std::optional<int64_t> to_;
  bool needsGroups_ = false;
  std::vector<Tally> tallies_;
  std::vector<GroupRow> groups_;
};

// A reduction across the groups of one generation: the groups with members count; nothing
// where it is undefined (no such group; sd below two; corr where either series is the same
// in every group).
std::optional<Real> AcrossGroups(const OwnStatistic& statistic, std::span<const GroupRow> groups);

}  // namespace vantorel::study
