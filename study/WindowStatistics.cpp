/*
 * Reduces a run to a few figures in constant memory. Add takes one population point per generation
 * and updates sums, counts and running moments; Value turns these into a statistic on request and
 * can be called at any time, since it changes nothing. Points before the burn-in touch only the
 * first majority and the remembered last point.
 */
#include "WindowStatistics.h"

#include <algorithm>
#include <cmath>

namespace vantorel::study {
namespace {

constexpr WindowStatInfo kStats[] = {
    {WindowStat::MeanAltruistShare, "mean_altruist_share"},
    {WindowStat::AltruistMajorityShare, "altruist_majority_share"},
    {WindowStat::MeanSegLevel, "mean_seg_level"},
    {WindowStat::MeanTaxRate, "mean_tax_rate"},
    {WindowStat::SdAltruistShare, "sd_altruist_share"},
    {WindowStat::FirstMajorityGeneration, "first_majority_generation"},
    {WindowStat::AltruistEpisodes, "altruist_episodes"},
    {WindowStat::CorrAltruistsSegLevel, "corr_altruists_seg_level"},
    {WindowStat::CorrAltruistsTaxRate, "corr_altruists_tax_rate"},
};

}  // namespace

std::span<const WindowStatInfo> WindowStats() { return kStats; }

void WindowStatistics::Add(int64_t generation, const PopulationPoint& point) {
  const bool majority = point.altruistShare > 0.5;
  // Stands outside the burn-in test, so the first majority may lie before the window. Exactly half
  // is no majority.
  if (majority && !firstMajority_) firstMajority_ = generation;
  if (generation >= burnIn_) {
    // An episode starts where a majority follows a generation without one. Before
    // generation 0 there is none: a run that starts with a majority starts an episode.
    const bool before = last_ && last_->altruistShare > 0.5;
    // With a burn-in of 100, a majority at both 99 and 100 starts no episode; lost at 101 and back
    // at 102, it counts one.
    if (majority && !before) ++episodes_;
    ++n_;
    altruistSum_ += point.altruistShare;
    segSum_ += point.meanLevel[Index(Institution::Segmentation)];
    taxSum_ += point.meanLevel[Index(Institution::Tax)];
    if (majority) ++majority_;
    const Real n = static_cast<Real>(n_);
    // These deviations must be taken before the means move: each moment grows by the deviation
    // from the old mean times that from the new one. Shares 0.2 and 0.6 give a second step of 0.4
    // * 0.2 = 0.08, the sum of squares about their mean 0.4.
    const Real dA = point.altruistShare - meanA_;
    const Real dS = point.meanLevel[Index(Institution::Segmentation)] - meanS_;
    const Real dT = point.meanLevel[Index(Institution::Tax)] - meanT_;
    meanA_ += dA / n;
    meanS_ += dS / n;
    meanT_ += dT / n;
    const Real afterA = point.altruistShare - meanA_;
    m2A_ += dA * afterA;
    m2S_ += dS * (point.meanLevel[Index(Institution::Segmentation)] - meanS_);
    m2T_ += dT * (point.meanLevel[Index(Institution::Tax)] - meanT_);
    // Each co-moment pairs the old deviation of one series with the new deviation of the other;
    // two old or two new ones would give a wrong sum.
    cAS_ += dS * afterA;
    cAT_ += dT * afterA;
  }
  // Stored during the burn-in too, so the window's first generation can be compared with the one
  // before it.
  last_ = point;
}

std::optional<double> WindowStatistics::Mean(Real sum) const {
  if (n_ == 0) return std::nullopt;
  return static_cast<double>(sum / static_cast<Real>(n_));
}

std::optional<double> WindowStatistics::Correlation(Real comoment, Real m2Other) const {
  // A constant series (its moment exactly 0: Welford's updates add nothing for it) has
  // no correlation with anything.
  if (n_ < 2 || m2A_ <= 0 || m2Other <= 0) return std::nullopt;
  // The raw sums suffice, as the divisor n - 1 would cancel between numerator and denominator.
  const Real r = comoment / std::sqrt(m2A_ * m2Other);
  // Rounding can carry r slightly past 1 in size.
  return static_cast<double>(std::clamp<Real>(r, -1, 1));
}

std::optional<double> WindowStatistics::Value(WindowStat stat) const {
  switch (stat) {
    case WindowStat::MeanAltruistShare:
      return Mean(altruistSum_);
    case WindowStat::AltruistMajorityShare:
      return Mean(static_cast<Real>(majority_));
    case WindowStat::MeanSegLevel:
      return Mean(segSum_);
    case WindowStat::MeanTaxRate:
      return Mean(taxSum_);
    case WindowStat::SdAltruistShare:
      if (n_ < 2) return std::nullopt;
      // The sample form, divided by n - 1: shares 0.2 and 0.6 give the root of 0.08 / 1, about
      // 0.283.
      return static_cast<double>(std::sqrt(m2A_ / static_cast<Real>(n_ - 1)));
    case WindowStat::FirstMajorityGeneration:
      if (!firstMajority_) return std::nullopt;
      return static_cast<double>(*firstMajority_);
    case WindowStat::AltruistEpisodes:
      // Zero, not empty, when the window holds no generations.
      return static_cast<double>(episodes_);
    case WindowStat::CorrAltruistsSegLevel:
      return Correlation(cAS_, m2S_);
    case WindowStat::CorrAltruistsTaxRate:
      return Correlation(cAT_, m2T_);
  }
  return std::nullopt;
}

std::optional<std::string> BurnInProblem(int64_t burnIn, int64_t generations) {
  if (burnIn < 0) return "--burn-in " + std::to_string(burnIn) + ": must be 0 or more";
  // With 100 generations a burn-in of 99 leaves one and passes, while 100 is refused.
  if (burnIn > 0 && burnIn >= generations) {
    return "--burn-in " + std::to_string(burnIn) + ": beyond the last generation of a run of " +
           std::to_string(generations) + " generations (generations are counted from 0, so at most " +
           std::to_string(generations > 0 ? generations - 1 : 0) + ")";
  }
  return std::nullopt;
}

}  // namespace vantorel::study
