/*
 * Declares a fixed list of statistics over the population's series and computes them as
 * generations pass. MakeStatistics describes each one from its series and reduction. Add folds a
 * population point into moments kept per series and tallies kept per statistic, both indexed in
 * the order of those lists, and Value turns them into figures. Points must come in the order of
 * their generations, since the one before decides where an episode starts and the latest gives the
 * final values. The last functions check the window options.
 */
#include "WindowStatistics.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

#include "NumberFormat.h"
#include "WholeNumber.h"

namespace vantorel::study {
namespace {

// An altruist majority: a share above one half.
constexpr double kMajority = 0.5;

// A series by its column's name in population rows (run/Columns.cpp).
size_t SeriesIndex(std::string_view name) {
  const auto series = PopulationSeries();
  for (size_t i = 0; i < series.size(); ++i) {
    if (series[i]->info.name == name) return i;
  }
  // The names come from the list built below, not from a user, so a miss is a programming error.
  // It shows as soon as the list is first built.
  throw std::logic_error("a statistic names " + std::string(name) + ", which is no series of the population rows");
}

std::string Capitalized(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF, which a plain char may hold.
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

// The institution whose mean level a series is, or nothing.
std::optional<size_t> SeriesInstitution(size_t series) {
  // A series is recognised by its name alone, so meanLevelName must match the column's name
  // exactly.
  for (size_t i = 0; i < kInstitutionCount; ++i) {
    if (PopulationSeries()[series]->info.name == kInstitutionInfo[i].meanLevelName) return i;
  }
  return std::nullopt;
}

// A series as a table's header names it: "altruist share", "segmentation level".
std::string SeriesNoun(size_t series) {
  // An institution's title is put in lower case so that it can stand inside a phrase; Title
  // capitalizes it again where it comes first.
  if (const auto institution = SeriesInstitution(series)) {
    std::string noun = kInstitutionInfo[*institution].levelTitle;
    for (char& c : noun) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return noun;
  }
  return PopulationSeries()[series]->title;
}

// The statistic's header in tables people read.
std::string Title(const Statistic& s) {
  const std::string noun = SeriesNoun(s.series);
  const std::string above = noun + " above " + FormatDouble(s.threshold);
  switch (s.reduction) {
    case Reduction::Mean:
      return Capitalized(noun);
    case Reduction::SampleSd:
      return "SD of " + noun;
    case Reduction::Final:
      return "Final " + noun;
    case Reduction::ShareAbove:
      return "Share of generations with " + above;
    case Reduction::FirstAbove:
      return "First generation with " + above;
    case Reduction::EpisodesAbove:
      return "Episodes of " + above;
    case Reduction::Correlation:
      return "Correlation of " + noun + " and " + SeriesNoun(s.other);
  }
  return {};
}

// The statistic's column: its kind, meaning and unit from its reduction and series.
ColumnInfo Describe(std::string name, const Statistic& s) {
  const TrajectoryColumn& series = *PopulationSeries()[s.series];
  const std::string& q = series.quantity;
  const std::string above = q + " was above " + FormatDouble(s.threshold);
  const std::string window = "the generations from the burn-in on";
  // Kind and unit start as those of the series, which suit a mean, a standard deviation or a final
  // value; the reductions that yield a share, count or correlation replace them below.
  ColumnInfo info{std::move(name),
                  series.info.kind,
                  ColumnRole::Statistic,
                  OutputFile::SweepSummary | OutputFile::RunStatistics,
                  "",
                  series.info.unit,
                  true};
  switch (s.reduction) {
    case Reduction::Mean:
      info.meaning = "The mean of " + q + " over " + window + ".";
      break;
    case Reduction::SampleSd:
      info.meaning = "The standard deviation (with n - 1) of " + q + " over " + window + ".";
      break;
    case Reduction::Final:
      info.meaning = Capitalized(q) + " after the run's last generation.";
      // Value falls back on the starting point when no generation has been added, so the column
      // need not be empty.
      info.mayBeEmpty = false;
      break;
    case Reduction::ShareAbove:
      info.kind = ValueKind::Share;
      info.meaning = "The share of " + window + " in which " + above + ".";
      info.unit = "share of generations";
      break;
    case Reduction::FirstAbove:
      info.kind = ValueKind::Count;
      info.meaning =
          "The first generation of the run, burn-in included, in which " + above + "; empty if there was none.";
      info.unit = "generation";
      info.firstPassage = true;
      break;
    case Reduction::EpisodesAbove:
      info.kind = ValueKind::Count;
      info.meaning = "The number of stretches of " + window + " in which " + above +
                     ", each counted where it starts (one that starts before the burn-in is not counted).";
      info.unit = "episodes";
      // Without any episode the count is 0, which is still a value.
      info.mayBeEmpty = false;
      break;
    case Reduction::Correlation:
      info.kind = ValueKind::Correlation;
      info.meaning = "Pearson's correlation between " + q + " and " + PopulationSeries()[s.other]->quantity + " over " +
                     window + "; empty where either is constant.";
      info.unit = "";
      break;
  }
  info.title = Title(s);
  return info;
}

// The statistics in the order of their columns.
std::vector<Statistic> MakeStatistics() {
  std::vector<Statistic> list;
  // The lambda below reads this by reference, so switching it halfway marks every statistic added
  // afterwards as late.
  bool late = false;
  const auto add = [&](std::string name, Reduction reduction, size_t series, double threshold = 0, size_t other = 0) {
    // The fields are filled in first and the description last, because Describe works from the
    // reduction, series and threshold.
    Statistic s{reduction, series, other, threshold, late, {}};
    s.info = Describe(std::move(name), s);
    list.push_back(std::move(s));
  };
  const size_t altruists = SeriesIndex("altruist_share");
  add("mean_altruist_share", Reduction::Mean, altruists);
  add("altruist_majority_share", Reduction::ShareAbove, altruists, kMajority);
  add("final_altruist_share", Reduction::Final, altruists);
  for (const InstitutionInfo& institution : kInstitutionInfo) {
    const size_t level = SeriesIndex(institution.meanLevelName);
    add(std::string("mean_") + institution.levelName, Reduction::Mean, level);
    add(std::string("final_") + institution.levelName, Reduction::Final, level);
  }
  // Added after the summary's wars, final_state and draws.
  late = true;
  add("sd_altruist_share", Reduction::SampleSd, altruists);
  add("first_majority_generation", Reduction::FirstAbove, altruists, kMajority);
  add("altruist_episodes", Reduction::EpisodesAbove, altruists, kMajority);
  for (const InstitutionInfo& institution : kInstitutionInfo) {
    // The 0 only fills the threshold's place so that the second series can be passed; a
    // correlation's value does not use it.
    add(std::string("corr_altruists_") + institution.levelName, Reduction::Correlation, altruists, 0,
        SeriesIndex(institution.meanLevelName));
  }
  return list;
}

// The row's first two fields are set to 0, so the result is right only for series that depend on
// the point alone.
double SeriesValue(size_t series, const PopulationPoint& point) {
  const TrajectoryColumn& column = *PopulationSeries()[series];
  return column.population.get(PopulationRow{0, 0, point}, column.institution);
}

}  // namespace

// Built once and never changed, which Value relies on when it works out a statistic's index from
// its address.
std::span<const Statistic> Statistics() {
  static const std::vector<Statistic> statistics = MakeStatistics();
  return statistics;
}

// For a correlation of the altruist share with an institution's level, the first series belongs to
// no institution, so the second one decides.
std::optional<size_t> LevelInstitution(const Statistic& statistic) {
  if (auto institution = SeriesInstitution(statistic.series)) return institution;
  if (statistic.reduction == Reduction::Correlation) return SeriesInstitution(statistic.other);
  return std::nullopt;
}

const Statistic* FindStatistic(std::string_view name) {
  for (const Statistic& s : Statistics()) {
    if (s.info.name == name) return &s;
  }
  return nullptr;
}

WindowStatistics::WindowStatistics(int64_t burnIn, std::optional<int64_t> end)
    : burnIn_(burnIn), end_(end), series_(PopulationSeries().size()), tallies_(Statistics().size()) {}

// Works in two passes: first the threshold tallies of each statistic, then the moments of each
// series. Both must run before last_ is replaced, since episodes compare with the point before.
void WindowStatistics::Add(int64_t generation, const PopulationPoint& point) {
  const PopulationRow row{0, static_cast<int32_t>(generation), point};
  const auto series = PopulationSeries();
  const auto statistics = Statistics();
  // Both ends are included: a burn-in of 10 with an end of 20 covers 11 generations.
  const bool inWindow = generation >= burnIn_ && (!end_ || generation <= *end_);
  for (size_t i = 0; i < statistics.size(); ++i) {
    const Statistic& s = statistics[i];
    Tally& tally = tallies_[i];
    const TrajectoryColumn& column = *series[s.series];
    // Strictly above: a share of exactly one half is not a majority.
    const bool above = column.population.get(row, column.institution) > s.threshold;
    switch (s.reduction) {
      case Reduction::FirstAbove:
        // The window is left out on purpose of this case: a first passage counts from the start of
        // the run.
        if (above && !tally.first) tally.first = generation;
        break;
      case Reduction::ShareAbove:
        if (inWindow && above) ++tally.count;
        break;
      case Reduction::EpisodesAbove: {
        // An episode starts where a generation above the threshold follows one that is
        // not. Before generation 0 there is none: a run that starts above starts one.
        const bool before = last_ && SeriesValue(s.series, *last_) > s.threshold;
        // last_ may lie before the window, so a stretch already under way at the burn-in adds
        // nothing: above at 9 and 10 with a burn-in of 10 counts no episode, while below at 9 and
        // above at 10 counts one.
        if (inWindow && above && !before) ++tally.count;
        break;
      }
      default:
        break;
    }
  }
  // Moments are kept once per series, so the mean, deviation and correlations of the same series
  // share them.
  if (inWindow) {
    ++n_;
    const Real n = static_cast<Real>(n_);
    for (size_t k = 0; k < series.size(); ++k) {
      const double x = series[k]->population.get(row, series[k]->institution);
      Moments& m = series_[k];
      m.sum += x;
      // For the values 1 and 3: the first gives mean 1 and m2 0; the second has before = 2, mean 2
      // and after = 1, so m2 is 2 and the standard deviation the square root of 2 / 1. Both
      // deviations are stored for the co-moments below.
      m.before = x - m.mean;
      m.mean += m.before / n;
      m.after = x - m.mean;
      m.m2 += m.before * m.after;
    }
    // A separate loop, because a co-moment needs this generation's deviations of two series and
    // both must be up to date. With 1, 3 in the first series and 2, 6 in the other, it adds 2 * 0
    // and then 4 * 1; the moments are 2 and 8, so r = 4 / sqrt(16) = 1.
    for (size_t i = 0; i < statistics.size(); ++i) {
      const Statistic& s = statistics[i];
      if (s.reduction == Reduction::Correlation) {
        tallies_[i].comoment += series_[s.other].before * series_[s.series].after;
      }
    }
  }
  // Kept for generations outside the window too, both for the next episode check and for the final
  // value.
  last_ = point;
}

// Divides by the window's size, for sums and for counts alike: 30 generations above the threshold
// in a window of 120 give a share of 0.25.
std::optional<double> WindowStatistics::Mean(Real sum) const {
  if (n_ == 0) return std::nullopt;
  return static_cast<double>(sum / static_cast<Real>(n_));
}

std::optional<double> WindowStatistics::Value(const Statistic& statistic) const {
  // The index comes from the address, so the argument must be an element of Statistics() itself; a
  // copy would give a meaningless index.
  const size_t i = static_cast<size_t>(&statistic - Statistics().data());
  const Tally& tally = tallies_[i];
  const Moments& m = series_[statistic.series];
  switch (statistic.reduction) {
    case Reduction::Mean:
      return Mean(m.sum);
    case Reduction::ShareAbove:
      return Mean(static_cast<Real>(tally.count));
    case Reduction::SampleSd:
      if (n_ < 2) return std::nullopt;
      return static_cast<double>(std::sqrt(m.m2 / static_cast<Real>(n_ - 1)));
    case Reduction::Final:
      // The latest point added counts, whether or not it lies in the window; the starting point
      // serves only when none was added.
      if (last_) return SeriesValue(statistic.series, *last_);
      if (start_) return SeriesValue(statistic.series, *start_);
      return std::nullopt;
    case Reduction::FirstAbove:
      if (!tally.first) return std::nullopt;
      return static_cast<double>(*tally.first);
    case Reduction::EpisodesAbove:
      return static_cast<double>(tally.count);
    case Reduction::Correlation: {
      // A constant series (its moment exactly 0: Welford's updates add nothing for it)
      // has no correlation with anything.
      const Real other = series_[statistic.other].m2;
      if (n_ < 2 || m.m2 <= 0 || other <= 0) return std::nullopt;
      // The co-moment and both moments are undivided sums, so the factors n - 1 cancel and need
      // not appear. The clamp below takes off what rounding adds beyond 1 or -1.
      const Real r = tally.comoment / std::sqrt(m.m2 * other);
      return static_cast<double>(std::clamp<Real>(r, -1, 1));
    }
  }
  return std::nullopt;
}

// An unknown column and an undefined statistic both give nothing, so a caller that must tell them
// apart has to ask FindStatistic first.
std::optional<double> WindowStatistics::Value(std::string_view column) const {
  const Statistic* statistic = FindStatistic(column);
  if (statistic == nullptr) return std::nullopt;
  return Value(*statistic);
}

std::optional<std::string> BurnInProblem(int64_t burnIn, int64_t generations) {
  if (burnIn < 0) return "--burn-in " + std::to_string(burnIn) + ": must be 0 or more";
  // A burn-in of 0 skips the length check, so a run of no generations is accepted with it.
  if (burnIn > 0 && burnIn >= generations) {
    return "--burn-in " + std::to_string(burnIn) + ": beyond the last generation of a run of " +
           std::to_string(generations) + " generations (generations are counted from 0, so at most " +
           std::to_string(generations > 0 ? generations - 1 : 0) + ")";
  }
  return std::nullopt;
}

std::optional<std::string> ParseWindow(const std::string& text, Window& window) {
  const size_t colon = text.find(':');
  int64_t from = 0, to = 0;
  // The missing colon is tested first, because the second substr would otherwise start at npos +
  // 1, which wraps round to 0. Both parts must then read as whole numbers.
  if (colon == std::string::npos || !ParseWhole(std::string_view(text).substr(0, colon), from) ||
      !ParseWhole(std::string_view(text).substr(colon + 1), to)) {
    return "--window " + text + ": must be FROM:TO, two generations counted from 0, e.g. 2000:10000";
  }
  if (from >= to) return "--window " + text + ": FROM must come before TO";
  window = {from, to};
  return std::nullopt;
}

std::optional<std::string> WindowProblem(const Window& window, int64_t generations) {
  // Generations count from 0, so a run of 500 ends at 499: TO may be 499 but not 500.
  if (window.to >= generations) {
    return "--window " + std::to_string(window.from) + ":" + std::to_string(window.to) +
           ": TO lies beyond the last generation of a run of " + std::to_string(generations) +
           " generations (generations are counted from 0, so at most " +
           std::to_string(generations > 0 ? generations - 1 : 0) + ")";
  }
  return std::nullopt;
}

}  // namespace vantorel::study
