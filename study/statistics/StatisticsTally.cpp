/*
 * Computes window statistics while a run passes, one generation at a time. The constructor makes
 * an accumulator for each reduction in each statistic's formula. Begin records starting values,
 * Add measures a generation and passes it through Take into the accumulators, and Value evaluates
 * the formula's outer expression, asking Result for the reductions it uses. An empty optional
 * means undefined: it spreads through an expression, but within a mean, extreme or moment it only
 * leaves that generation out. Generations must come in increasing order, because first passages,
 * episodes and final values depend on it.
 */
#include "StatisticsTally.h"

#include <algorithm>
#include <cmath>

#include "Series.h"
#include "TrajectoryCsv.h"

namespace vantorel::study {
namespace {

// A binary operator of a term applied to its operands' values; nothing for a division by 0.
std::optional<Real> Apply(Term::Kind kind, Real x, Real y) {
  switch (kind) {
    case Term::Kind::Add:
      return x + y;
    case Term::Kind::Subtract:
      return x - y;
    case Term::Kind::Multiply:
      return x * y;
    case Term::Kind::Divide:
      if (y == 0) return std::nullopt;
      return x / y;
    // Comparisons give 1 or 0 so that they can be averaged: one that holds in 3 of 4 generations
    // has the mean 0.75.
    case Term::Kind::Above:
      return x > y ? 1 : 0;
    case Term::Kind::AtLeast:
      return x >= y ? 1 : 0;
    case Term::Kind::Below:
      return x < y ? 1 : 0;
    case Term::Kind::AtMost:
      return x <= y ? 1 : 0;
    default:
      return std::nullopt;
  }
}

// Evaluates a term for a single group by recursion, reading each series from that group's row;
// AcrossGroups then reduces the results.
std::optional<Real> GroupTermValue(const Term& term, const GroupRow& row) {
  switch (term.kind) {
    case Term::Kind::Number:
      return term.number;
    case Term::Kind::Series:
      return GroupSeriesValue(term.series, row);
    case Term::Kind::Negate: {
      const auto x = GroupTermValue(term.parts[0], row);
      if (!x) return std::nullopt;
      return -*x;
    }
    // Every other kind is taken as a binary operator, so such a term must have two parts.
    default: {
      const auto x = GroupTermValue(term.parts[0], row);
      const auto y = GroupTermValue(term.parts[1], row);
      if (!x || !y) return std::nullopt;
      return Apply(term.kind, *x, *y);
    }
  }
}

// A reduction across the groups with members of one generation: the sums in two passes.
std::optional<Real> AcrossGroups(const Term& term, std::span<const GroupRow> groups) {
  const bool pairs = term.across == Reduction::Corr;
  // The buffers keep their capacity between calls, since this runs anew for each generation.
  // GroupTermValue never calls back into this function, so no nested call can overwrite them.
  thread_local std::vector<Real> xs, ys;
  xs.clear();
  ys.clear();
  Real sumX = 0, sumY = 0, lowest = 0, highest = 0;
  for (const GroupRow& row : groups) {
    if (row.size <= 0) continue;
    const auto x = GroupTermValue(term.parts[0], row);
    // Outside a correlation y is a constant 0, which passes the check below and keeps both buffers
    // the same length.
    const auto y = pairs ? GroupTermValue(term.parts[1], row) : std::optional<Real>(0);
    // A group counts only if both its terms are defined, so xs[i] and ys[i] belong to the same
    // group.
    if (!x || !y) continue;
    // The first value kept seeds both extremes; otherwise the initial 0 would win over a lowest
    // value of 3 or a highest of -3.
    lowest = xs.empty() ? *x : std::min(lowest, *x);
    highest = xs.empty() ? *x : std::max(highest, *x);
    sumX += *x;
    sumY += *y;
    xs.push_back(*x);
    ys.push_back(*y);
  }
  const size_t k = xs.size();
  if (k == 0) return std::nullopt;
  switch (term.across) {
    case Reduction::Mean:
      return sumX / static_cast<Real>(k);
    case Reduction::Min:
      return lowest;
    case Reduction::Max:
      return highest;
    default:
      break;
  }
  // The remaining reductions measure spread, which one group cannot show. For the values 2 and 4
  // the mean is 3, xx is 2 and the variance is 2 / (2 - 1) = 2.
  if (k < 2) return std::nullopt;
  const Real meanX = sumX / static_cast<Real>(k), meanY = sumY / static_cast<Real>(k);
  Real xx = 0, yy = 0, xy = 0;
  for (size_t i = 0; i < k; ++i) {
    const Real dx = xs[i] - meanX;
    xx += dx * dx;
    if (pairs) {
      const Real dy = ys[i] - meanY;
      yy += dy * dy;
      xy += dx * dy;
    }
  }
  if (term.across == Reduction::Sd) return std::sqrt(xx / static_cast<Real>(k - 1));
  if (term.across == Reduction::Var) return xx / static_cast<Real>(k - 1);
  // If either term is the same in all groups, the divisor below would be 0 and the correlation has
  // no meaning.
  if (xx <= 0 || yy <= 0) return std::nullopt;
  // Rounding can carry the quotient slightly past 1 or -1, hence the clamp.
  return std::clamp<Real>(xy / std::sqrt(xx * yy), -1, 1);
}

// An undefined condition counts as one that does not hold.
bool Holds(std::optional<Real> condition) { return condition && *condition != 0; }

// A first passage's or an episode's condition: the comparison, or the term at the value
// or more.
std::optional<Real> ConditionValue(const WindowReduction& r, const PopulationPoint& point,
                                   std::span<const GroupRow> groups) {
  // Without a number the term is itself the condition and holds when it is not 0. With the number
  // 0.5, a value of exactly 0.5 already holds.
  const auto x = TermValue(r.terms[0], point, groups);
  if (!x || !r.number) return x;
  return *x >= *r.number ? 1 : 0;
}

}  // namespace

std::optional<Real> IntegratedAutocorrelationTime(std::span<const Real> x) {
  const size_t n = x.size();
  if (n < 2) return std::nullopt;
  Real mean = 0;
  for (Real v : x) mean += v;
  mean /= static_cast<Real>(n);
  std::vector<Real> d(n);
  for (size_t i = 0; i < n; ++i) d[i] = x[i] - mean;
  // Each lag's sum is divided by n rather than by its n - lag products, which damps the noisy long
  // lags. Each call walks the series, so the cost grows with the number of lags tried.
  const auto autocovariance = [&](size_t lag) {
    Real sum = 0;
    for (size_t i = 0; i + lag < n; ++i) sum += d[i] * d[i + lag];
    return sum / static_cast<Real>(n);
  };
  const Real c0 = autocovariance(0);
  if (c0 <= 0) return std::nullopt;
  // Sokal's automatic window: the first M with M >= 5 tau(M).
  Real tau = 1;
  // If tau stands at 1.1 when lag 6 is reached, 6 >= 5.5 ends the sum, and the series must then
  // hold at least 55 values.
  for (size_t lag = 1; lag < n; ++lag) {
    tau += 2 * autocovariance(lag) / c0;
    if (tau <= 0) return std::nullopt;  // a series too anti-correlated for the estimate
    if (static_cast<Real>(lag) >= 5 * tau) {
      // Below 50 times the time, the estimate itself is not to be trusted.
      if (static_cast<Real>(n) < 50 * tau) return std::nullopt;
      return tau;
    }
  }
  return std::nullopt;
}

namespace {

// The list holds addresses of the span's own elements, not copies, so the array behind the span
// must stay in place while the tally is in use.
std::vector<const Statistic*> Pointers(std::span<const Statistic> statistics) {
  std::vector<const Statistic*> list;
  for (const Statistic& s : statistics) list.push_back(&s);
  return list;
}

}  // namespace

// Evaluates a term for the whole population: series come from the population point, and only an
// Across term looks at the groups.
std::optional<Real> TermValue(const Term& term, const PopulationPoint& point, std::span<const GroupRow> groups) {
  switch (term.kind) {
    case Term::Kind::Number:
      return term.number;
    case Term::Kind::Series:
      return PopulationSeriesValue(term.series, point);
    case Term::Kind::Across:
      return AcrossGroups(term, groups);
    case Term::Kind::Negate: {
      const auto x = TermValue(term.parts[0], point, groups);
      if (!x) return std::nullopt;
      return -*x;
    }
    default:
      break;
  }
  const auto x = TermValue(term.parts[0], point, groups);
  const auto y = TermValue(term.parts[1], point, groups);
  if (!x || !y) return std::nullopt;
  return Apply(term.kind, *x, *y);
}

StatisticsTally::StatisticsTally(std::vector<const Statistic*> statistics, GenerationRange sweep)
    : statistics_(std::move(statistics)) {
  for (const Statistic* s : statistics_) {
    // One statistic that needs groups is enough to have them measured for the whole tally.
    needsGroups_ = needsGroups_ || s->formula->needsGroups;
    // The lists run parallel to statistics_, and each follows the order of its formula's
    // reductions, because OuterValue finds an accumulator by those two indices.
    std::vector<Accumulator>& list = accumulators_.emplace_back();
    for (const WindowReduction& r : s->formula->reductions) {
      Accumulator a;
      a.reduction = &r;
      a.window = WindowOf(*s, r, sweep);
      list.push_back(std::move(a));
    }
  }
}

StatisticsTally::StatisticsTally(std::span<const Statistic> statistics, GenerationRange sweep)
    : StatisticsTally(Pointers(statistics), sweep) {}

void StatisticsTally::Begin(const PopulationPoint& start, std::span<const GroupRow> groups) {
  for (std::vector<Accumulator>& list : accumulators_) {
    for (Accumulator& a : list) {
      // Only a final value can fall back on the starting population, so the other reductions
      // ignore it.
      if (a.reduction->reduction == Reduction::Final) a.start = TermValue(a.reduction->terms[0], start, groups);
    }
  }
}

void StatisticsTally::Begin(const World& world) {
  // The rows live in a member that is refilled each time, which reuses its memory from generation
  // to generation.
  groups_.clear();
  if (needsGroups_) {
    for (size_t i = 0; i < world.size(); ++i) groups_.push_back(MeasureGroup(0, 0, static_cast<int32_t>(i), world[i]));
  }
  Begin(MeasurePopulation(world), groups_);
}

void StatisticsTally::Add(int64_t generation, const World& world) {
  groups_.clear();
  if (needsGroups_) {
    for (size_t i = 0; i < world.size(); ++i) {
      groups_.push_back(MeasureGroup(0, static_cast<int32_t>(generation), static_cast<int32_t>(i), world[i]));
    }
  }
  Add(generation, MeasurePopulation(world), groups_);
}

void StatisticsTally::Add(int64_t generation, const PopulationPoint& point, std::span<const GroupRow> groups) {
  // Set for generations outside the window too: once any has come, the starting population no
  // longer stands in for the final one.
  added_ = true;
  for (std::vector<Accumulator>& list : accumulators_) {
    for (Accumulator& a : list) Take(a, generation, point, groups);
  }
}

// Folds one generation into one accumulator. Episodes come before the window check because they
// also need the generation just ahead of the window.
void StatisticsTally::Take(Accumulator& a, int64_t generation, const PopulationPoint& point,
                           std::span<const GroupRow> groups) {
  const WindowReduction& r = *a.reduction;
  const bool inWindow = a.window.Holds(generation);
  if (r.reduction == Reduction::Episodes) {
    // An episode starts where a generation in which the condition holds follows one in
    // which it does not; the generation before the window tells. Before generation 0
    // there is none: a run that starts with the condition holding starts one.
    if (!inWindow && generation + 1 != a.window.from) return;
    const bool holds = Holds(ConditionValue(r, point, groups));
    if (inWindow && holds && !a.previous) ++a.episodes;
    // With a window from 10, a condition that holds at 9 and 10 sets previous at 9 and adds no
    // episode at 10; one that fails at 9 and holds at 10 adds one.
    a.previous = holds;
    return;
  }
  if (!inWindow) return;
  // Set before the term is evaluated, so that an undefined final value stays undefined and is not
  // replaced by the start.
  a.seen = true;
  if (r.reduction == Reduction::FirstReach) {
    if (!a.first && Holds(ConditionValue(r, point, groups))) a.first = generation;
    return;
  }
  const auto x = TermValue(r.terms[0], point, groups);
  if (r.reduction == Reduction::Final) {
    // Stored even when undefined: the final value belongs to the window's last generation, not to
    // the last one that had a value.
    a.last = x;
    return;
  }
  // From here on n and values cover only the generations in which the term is defined.
  if (!x) return;
  switch (r.reduction) {
    case Reduction::Mean:
      ++a.n;
      a.sum += *x;
      return;
    case Reduction::Min:
    case Reduction::Max:
      // n must still be the old count here, since 0 marks the first value; it is raised only
      // afterwards.
      a.lowest = a.n == 0 ? *x : std::min(a.lowest, *x);
      a.highest = a.n == 0 ? *x : std::max(a.highest, *x);
      ++a.n;
      return;
    case Reduction::Median:
    case Reduction::Quantile:
    case Reduction::Iact:
    case Reduction::Ess:
      // These reductions need the whole series, in the order of the generations for the
      // autocorrelation, so memory grows with the window.
      a.values.push_back(*x);
      return;
    case Reduction::Sd:
    case Reduction::Var:
    case Reduction::Corr: {
      std::optional<Real> y = *x;
      if (r.reduction == Reduction::Corr) {
        // Fetched before n is raised, so a generation lacking either term leaves both means and
        // moments untouched.
        y = TermValue(r.terms[1], point, groups);
        if (!y) return;
      }
      // Welford's running moments; a correlation's co-moment takes the second term's
      // deviation before its update and the first's after.
      ++a.n;
      const Real n = static_cast<Real>(a.n);
      // For the values 2 and 4: the first gives mean 2 and moment 0; the second has deviation 2
      // before the update, mean 3 and deviation 1 after, so the moment is 2 and the variance 2 / 1
      // = 2.
      const Real beforeX = *x - a.mean[0];
      a.mean[0] += beforeX / n;
      const Real afterX = *x - a.mean[0];
      a.m2[0] += beforeX * afterX;
      if (r.reduction == Reduction::Corr) {
        const Real beforeY = *y - a.mean[1];
        a.mean[1] += beforeY / n;
        a.m2[1] += beforeY * (*y - a.mean[1]);
        a.comoment += beforeY * afterX;
      }
      return;
    }
    default:
      return;
  }
}

std::optional<Real> StatisticsTally::Result(const Accumulator& a) const {
  const WindowReduction& r = *a.reduction;
  const Real n = static_cast<Real>(a.n);
  switch (r.reduction) {
    case Reduction::Mean:
      if (a.n == 0) return std::nullopt;
      return a.sum / n;
    case Reduction::Sd:
      if (a.n < 2) return std::nullopt;
      return std::sqrt(a.m2[0] / static_cast<Real>(a.n - 1));
    case Reduction::Var:
      if (a.n < 2) return std::nullopt;
      return a.m2[0] / static_cast<Real>(a.n - 1);
    case Reduction::Min:
      if (a.n == 0) return std::nullopt;
      return a.lowest;
    case Reduction::Max:
      if (a.n == 0) return std::nullopt;
      return a.highest;
    case Reduction::Final:
      if (a.seen) return a.last;
      // A run of no generations: its start.
      if (!added_ && a.window.from == 0) return a.start;
      return std::nullopt;
    case Reduction::Median:
    case Reduction::Quantile: {
      if (a.values.empty()) return std::nullopt;
      // A copy is sorted because the accumulator is const here and later generations may still be
      // added to it.
      std::vector<Real> sorted = a.values;
      std::ranges::sort(sorted);
      // Interpolated between the nearest order statistics: x[h] with h = (n - 1) q.
      const Real q = r.reduction == Reduction::Median ? Real(0.5) : *r.number;
      const Real h = static_cast<Real>(sorted.size() - 1) * q;
      const size_t low = static_cast<size_t>(h);
      // Reached with a single value or with q = 1, where there is no next value to interpolate
      // towards.
      if (low + 1 >= sorted.size()) return sorted.back();
      // For the median of 1, 2, 4 and 8, h is 1.5 and low is 1, giving 2 + 0.5 * (4 - 2) = 3.
      return sorted[low] + (h - static_cast<Real>(low)) * (sorted[low + 1] - sorted[low]);
    }
    case Reduction::Iact:
      return IntegratedAutocorrelationTime(a.values);
    case Reduction::Ess: {
      const auto tau = IntegratedAutocorrelationTime(a.values);
      if (!tau) return std::nullopt;
      // With an autocorrelation time of 4, 1000 values count as 250 independent ones.
      return static_cast<Real>(a.values.size()) / *tau;
    }
    case Reduction::FirstReach:
      if (!a.first) return std::nullopt;
      return static_cast<Real>(*a.first);
    case Reduction::Episodes:
      // A window without episodes, or without any generation, gives 0 rather than nothing.
      return static_cast<Real>(a.episodes);
    case Reduction::Corr: {
      // A constant term (its moment exactly 0: Welford's updates add nothing for it) has
      // no correlation with anything.
      if (a.n < 2 || a.m2[0] <= 0 || a.m2[1] <= 0) return std::nullopt;
      return std::clamp<Real>(a.comoment / std::sqrt(a.m2[0] * a.m2[1]), -1, 1);
    }
  }
  return std::nullopt;
}

// Evaluates the arithmetic around the reductions by recursion; its leaves are plain numbers and
// results of this statistic's own accumulators.
std::optional<Real> StatisticsTally::OuterValue(size_t statistic, const Outer& outer) const {
  switch (outer.kind) {
    case Outer::Kind::Number:
      return outer.number;
    case Outer::Kind::Reduce:
      return Result(accumulators_[statistic][outer.reduction]);
    case Outer::Kind::Negate: {
      const auto x = OuterValue(statistic, outer.parts[0]);
      if (!x) return std::nullopt;
      return -*x;
    }
    default:
      break;
  }
  const auto x = OuterValue(statistic, outer.parts[0]);
  const auto y = OuterValue(statistic, outer.parts[1]);
  if (!x || !y) return std::nullopt;
  switch (outer.kind) {
    case Outer::Kind::Add:
      return *x + *y;
    case Outer::Kind::Subtract:
      return *x - *y;
    case Outer::Kind::Multiply:
      return *x * *y;
    // Whatever is not handled above is taken as a division.
    default:
      if (*y == 0) return std::nullopt;
      return *x / *y;
  }
}

// The value is narrowed to double only here, so the arithmetic between reductions keeps the
// precision of Real.
std::optional<double> StatisticsTally::Value(size_t index) const {
  const auto value = OuterValue(index, statistics_[index]->formula->outer);
  if (!value) return std::nullopt;
  return static_cast<double>(*value);
}

}  // namespace vantorel::study
