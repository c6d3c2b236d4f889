// Statistics of the grammar: expressions read and refused, their column names, and their
// values on small series and groups worked out by hand.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Statistics.h"
#include "StatisticsTally.h"
#include "SummaryColumns.h"

namespace vantorel::study {
namespace {

// Expressions written as text are turned into Statistic records and checked for their canonical
// text and column name, or for the wording of the refusal. The numeric tests then hand a list of
// such records to a StatisticsTally together with a range of generations, add one population point
// per generation in ascending order, and read the results by position in that list. Point and
// Group build the small fixtures the hand-worked values rest on, and AcrossGroups evaluates a
// group term without the tally's averaging over time. Parsed reports a refusal as a non-fatal
// failure, so the calling test goes on with whatever the record then holds.
Statistic Parsed(const std::string& text) {
  Statistic s;
  const auto problem = ParseStatistic(text, s);
  // The message dereferences problem, which is fine because gtest evaluates the streamed part on
  // failure alone, when a problem is present.
  EXPECT_FALSE(problem) << *problem;
  return s;
}

TEST(Statistics, ExpressionsGiveTheirCanonicalTextAndColumnName) {
  struct Case {
    const char* text;
    const char* expression;
    const char* column;
    ValueKind kind;
  };
  const Case cases[] = {
      {"max(altruist_share)", "max(altruist_share)", "max_altruist_share", ValueKind::Share},
      {"  min ( mean_tax_rate )", "min(mean_tax_rate)", "min_mean_tax_rate", ValueKind::Share},
      {"first_reach(altruist_share, 0.90)", "first_reach(altruist_share, 0.9)", "first_reach_altruist_share_0.9",
       ValueKind::Count},
      {"corr(altruist_share,mean_tax_rate)", "corr(altruist_share, mean_tax_rate)", "corr_altruist_share_mean_tax_rate",
       ValueKind::Correlation},
      {"groups.corr(altruist_share, tax_rate)", "groups.corr(altruist_share, tax_rate)",
       "groups_corr_altruist_share_tax_rate", ValueKind::Correlation},
      {"groups.sd(altruist_share)", "groups.sd(altruist_share)", "groups_sd_altruist_share", ValueKind::Real},
      // Arithmetic, comparisons, windows and names of one's own.
      {"mean(altruist_share>0.5)", "mean(altruist_share > 0.5)", "mean_altruist_share_gt_0.5", ValueKind::Share},
      {"max(altruist_share) − min(altruist_share)", "max(altruist_share) - min(altruist_share)",
       "max_altruist_share_minus_min_altruist_share", ValueKind::Real},
      {"mean_tax_rate / (1 - mean_seg_level)", "mean_tax_rate / (1 - mean_seg_level)",
       "mean_tax_rate_over_1_minus_mean_seg_level", ValueKind::Real},
      {"quantile(altruist_share, 0.9) over 100:200", "quantile(altruist_share, 0.9) over 100:200",
       "quantile_altruist_share_0.9_from_100_to_200", ValueKind::Share},
      {"fst = mean(groups.var(altruist_share) / (altruist_share * (1 - altruist_share))) over 10000:",
       "fst = mean(groups.var(altruist_share) / (altruist_share * (1 - altruist_share))) over 10000:", "fst",
       ValueKind::Real},
      {"groups.mean(size)", "groups.mean(size)", "groups_mean_size", ValueKind::Real},
      {"groups.max(avg_payoff)", "groups.max(avg_payoff)", "groups_max_avg_payoff", ValueKind::Real},
      // The column names are read as the expressions they stand for.
      {"first_reach_altruist_share_0.9", "first_reach(altruist_share, 0.9)", "first_reach_altruist_share_0.9",
       ValueKind::Count},
      {"groups_corr_altruist_share_tax_rate", "groups.corr(altruist_share, tax_rate)",
       "groups_corr_altruist_share_tax_rate", ValueKind::Correlation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Statistic s = Parsed(c.text);
    EXPECT_EQ(s.expression, c.expression);
    EXPECT_EQ(s.info.name, c.column);
    EXPECT_EQ(s.info.kind, c.kind);
    EXPECT_EQ(s.info.role, ColumnRole::Statistic);
    EXPECT_TRUE(s.info.In(OutputFile::SweepSummary));
    // Readers of a summary find the column by its name, as any other.
    const ColumnInfo* found = FindStudyColumn(c.column);
    // Fatal, since the next line dereferences the pointer. The lookup gets the heading alone, so
    // it must succeed even for fst, which says nothing of its formula.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->meaning, s.info.meaning);
  }
  // The lookup wants the heading exactly as written out, with 0.9. ParseStatistic's side is more
  // lenient: the sweep test below passes a column name ending in 0.50 and has it recognised as
  // 0.5.
  EXPECT_EQ(FindStudyColumn("first_reach_altruist_share_0.90"), nullptr) << "not the name a sweep writes";
  EXPECT_EQ(FindStudyColumn("max_altruist_shares"), nullptr);
}

// Positions count from 1 and the end of the text is one past its last character:
// max(altruist_share has 18 characters, so the missing parenthesis is reported at 19. The expected
// texts are fragments of the full message, which lets a row pin down the reason without repeating
// the rest.
TEST(Statistics, RefusesBadExpressionsSayingWhy) {
  // Each message names the place in the expression, counted in characters from 1.
  const std::pair<const char*, const char*> cases[] = {
      {"max(altruist_shar)",
       "at 5 (altruist_shar): altruist_shar is no series of the population; did you mean "
       "altruist_share?"},
      {"maxx(altruist_share)", "at 1 (maxx): no reduction maxx; did you mean max?"},
      {"max altruist_share", "at 5 (altruist_share): expected an operator, over or the end"},
      {"max(altruist_share", "at 19 (the end): expected ',' or ')' to close max("},
      {"corr(altruist_share)", "must be corr(TERM, TERM)"},
      {"max(altruist_share, mean_tax_rate)", "must be max(TERM)"},
      {"first_reach(altruist_share)", "with a condition such as altruist_share > 0.5"},
      {"first_reach(altruist_share, high)", "high is not a finite number"},
      {"first_reach(altruist_share, nan)", "nan is not a finite number"},
      {"groups.first_reach(altruist_share, 0.9)", "first_reach is not taken across groups"},
      {"corr(altruist_share, tax_rate)", "tax_rate is no series of the population; did you mean mean_tax_rate?"},
      {"groups.sd(mean_tax_rate)", "mean_tax_rate is no series of a group; did you mean tax_rate?"},
      {"max(size)", "it is one of each group: take it across the groups with groups."},
      {"max(run)", "the series are altruist_share, "},
      {"corr(, altruist_share)", "at 6 (,): expected a series, a number, a reduction or '('"},
      {"mean(altruist_share) - altruist_share", "at 24 (altruist_share): altruist_share stands outside a reduction"},
      {"mean(max(altruist_share))", "max is a reduction over the window; those do not nest"},
      {"groups.mean(groups.sd(size))", "groups. does not nest inside groups."},
      {"quantile(altruist_share, 1.5)", "q must be from 0 to 1"},
      {"mean(altruist_share) over 10", "expected ':'"},
      {"mean(altruist_share) over 10:5", "comes before its first"},
      {"Share = mean(altruist_share)", "a statistic's name is lower-case letters, digits and _"},
      {"mean(altruist_share) > 0.5", "a comparison of statistics is no statistic"},
      {"mean(altruist_share ? 2)", "at 21: ? has no meaning here"},
  };

  for (const auto& [text, message] : cases) {
    Statistic s;
    const auto problem = ParseStatistic(text, s);
    // Fatal, because the checks below read the message through problem.
    ASSERT_TRUE(problem) << text;
    EXPECT_NE(problem->find(message), std::string::npos) << *problem;
    // Whatever the reason, the message opens with the option and the expression exactly as typed,
    // not in canonical form, so that users recognise their own input.
    EXPECT_TRUE(problem->starts_with(std::string("--statistic ") + text)) << *problem;
  }
}

// Two statistics of a sweep may not share a column, whether the other one is built in or given by
// the user.
TEST(Statistics, ASweepRefusesBuiltInColumnsAndRepeats) {
  std::vector<Statistic> list;
  // The first expression is acceptable, the second yields the heading mean_altruist_share, which a
  // built-in statistic already has.
  auto problem = ParseOwnStatistics({"max(altruist_share)", "mean(altruist_share)"}, list);
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find("heads the column mean_altruist_share"), std::string::npos) << *problem;
  // The two texts differ in form and in digits, yet both reduce to first_reach(altruist_share,
  // 0.5). The repeat is therefore found on the canonical expression, which the message quotes.
  problem = ParseOwnStatistics({"first_reach(altruist_share, 0.5)", "first_reach_altruist_share_0.50"}, list);
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find("given twice (as first_reach(altruist_share, 0.5))"), std::string::npos) << *problem;
  EXPECT_FALSE(ParseOwnStatistics({"max(altruist_share)", "groups.sd(altruist_share)"}, list));
  // The same list went through the two refused calls before. A size of exactly 2 shows that
  // nothing from them remains next to the accepted pair.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].info.name, "groups_sd_altruist_share");
}

// Altruist shares over six generations, a segmentation level rising by 0.1 a generation and
// a constant tax rate (the fixture of the window statistics' tests).
const double kShares[] = {0.2, 0.6, 0.4, 0.8, 0.9, 0.3};

// Position of a built-in statistic in Statistics(), got by subtracting the start of that array
// from the pointer FindStatistic returns. The name must belong to a built-in, as the difference
// has a meaning only for a pointer into the array.
size_t Index(const std::string& builtIn) { return static_cast<size_t>(FindStatistic(builtIn) - Statistics().data()); }

// A statistic's one term across the groups, at one generation.
std::optional<Real> AcrossGroups(const Statistic& s, std::span<const GroupRow> groups) {
  // The population point stays at its defaults because the groups. terms tested here take their
  // values from the rows. The statistic must consist of one reduction with one term, which holds
  // for a plain groups.NAME(...) expression.
  return TermValue(s.formula->reductions[0].terms[0], PopulationPoint{}, groups);
}

// Generation g of the fixture, where g must be 0 to 5 to stay inside kShares. The segmentation
// level runs from 0.1 at generation 0 to 0.6 at generation 5.
PopulationPoint Point(int g) {
  PopulationPoint point{kShares[g]};
  point.meanLevel[Index(Institution::Segmentation)] = 0.1 * (g + 1);
  point.meanLevel[Index(Institution::Tax)] = 0.5;
  return point;
}

TEST(Statistics, ReduceTheSeriesOverTheWindow) {
  const std::vector<Statistic> own{
      Parsed("max(altruist_share)"),
      Parsed("min(altruist_share)"),
      Parsed("mean(altruist_share)"),
      Parsed("first_reach(altruist_share, 0.8)"),
      Parsed("first_reach(altruist_share, 0.2)"),   // reached at 0, before the sweep's window
      Parsed("first_reach(altruist_share, 0.95)"),  // never
      Parsed("corr(altruist_share, mean_tax_rate)"),
  };
  // Generations 1 to 4: shares 0.6, 0.4, 0.8, 0.9.
  StatisticsTally tally(own, GenerationRange{1, 4});
  // All six generations are added, including 0 and 5 outside the window; choosing the ones that
  // count is the tally's work. The minimum shows it: 0.2 at generation 0 and 0.3 at generation 5
  // are both below the expected 0.4.
  for (int g = 0; g < 6; ++g) tally.Add(g, Point(g));
  EXPECT_EQ(tally.Value(0), 0.9);
  EXPECT_EQ(tally.Value(1), 0.4);
  EXPECT_NEAR(*tally.Value(2), 2.7 / 4, 1e-15);
  // The share is exactly 0.8 at generation 3, so equality with the threshold counts as reaching
  // it.
  EXPECT_EQ(tally.Value(3), 3.0);
  EXPECT_EQ(tally.Value(4), 0.0) << "a first passage covers the whole run unless it names a window";
  EXPECT_FALSE(tally.Value(5)) << "never reached: empty";
  EXPECT_FALSE(tally.Value(6)) << "the tax rate is constant: no correlation";
}

// The quantile interpolates between sorted values: for q = 0.25 the position is 0.25 * 5 = 1.25, a
// quarter of the way from 0.3 to 0.4, hence 0.325. The variance divides by n - 1: the squares sum
// to 2.1, less 3.2 * 3.2 / 6 leaves 59/150, and that is divided by 5. For episodes the tally must
// know the generation before the window: shares above 0.5 begin at generation 3, so a window from
// 3 counts one and a window from 4, where the episode is already under way, counts none.
TEST(Statistics, ReductionsArithmeticAndWindowsOfTheirOwn) {
  // Over generations 0 to 5 the shares sorted are 0.2, 0.3, 0.4, 0.6, 0.8, 0.9; the tax
  // rate is 0.5 throughout.
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"median(altruist_share)", 0.5},
      {"quantile(altruist_share, 0.25)", 0.325},
      {"var(altruist_share)", 59.0 / 150 / 5},
      {"max(altruist_share) - min(altruist_share)", 0.7},
      {"mean(altruist_share / mean_tax_rate)", 3.2 / 6 * 2},
      {"mean(altruist_share) over 2:3", 0.6},
      {"final(altruist_share) over 0:3", 0.8},
      {"first_reach(altruist_share, 0.8) over 4:", 4.0},
      // An episode that starts at the window's first generation counts; one under way does not.
      {"episodes(altruist_share > 0.5) over 3:", 1.0},
      {"episodes(altruist_share > 0.5) over 4:", 0.0},
      // No generation in which the term is defined, or a division of statistics by 0: empty.
      {"mean(1 / (mean_tax_rate - 0.5))", std::nullopt},
      {"mean(altruist_share) / (mean(mean_tax_rate) - 0.5)", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    const std::vector<Statistic> own{Parsed(text)};
    // The default range sets no limits, so any narrowing comes from the expression's own over
    // clause.
    StatisticsTally tally(own, GenerationRange{});
    for (int g = 0; g < 6; ++g) tally.Add(g, Point(g));
    const auto value = tally.Value(0);
    // Fatal, so that the dereference of value below is reached only when both sides agree that
    // there is one.
    ASSERT_EQ(value.has_value(), expected.has_value());
    if (expected) {
      EXPECT_NEAR(*value, *expected, 1e-15);
    }
  }
}

TEST(Statistics, AutocorrelationTimeOfSeriesWhoseTimeIsKnown) {
  // An AR(1) series x' = phi x + noise has tau = (1 + phi) / (1 - phi): 3 for phi = 0.5,
  // 1 for independent draws. The noise is uniform, from a fixed linear congruential stream.
  uint64_t state = 12345;
  // One step of the generator, wrapping modulo 2^64 as unsigned arithmetic does. The top 53 bits
  // over 2^53 give a number in [0, 1), shifted here to [-0.5, 0.5) so that the mean is about 0.
  // The state is captured by reference and runs on through both cases and the tally at the end, so
  // reordering the calls changes the later draws.
  const auto noise = [&] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<Real>(state >> 11) / static_cast<Real>(1ULL << 53) - Real(0.5);
  };
  const std::pair<Real, double> cases[] = {{0.5, 3.0}, {0.0, 1.0}};
  for (const auto& [phi, tau] : cases) {
    SCOPED_TRACE(static_cast<double>(phi));
    std::vector<Real> x(100000);
    // x[0] stays 0, the mean of the process, and the recursion starts at index 1.
    for (size_t i = 1; i < x.size(); ++i) x[i] = phi * x[i - 1] + noise();
    const auto estimate = IntegratedAutocorrelationTime(x);
    ASSERT_TRUE(estimate);
    // The estimate comes from a finite sample, so it may be off by a tenth of the true time: 0.3
    // for 3 and 0.1 for 1.
    EXPECT_NEAR(static_cast<double>(*estimate), tau, 0.1 * tau);
  }
  // A constant series, a single value, and a step too slow for its 20 generations: empty.
  EXPECT_FALSE(IntegratedAutocorrelationTime(std::vector<Real>(50, 0.25)));
  EXPECT_FALSE(IntegratedAutocorrelationTime(std::vector<Real>{0.5}));
  std::vector<Real> step(20, 0);
  // Ten zeros followed by ten ones: neighbours stay alike over lags comparable to the whole
  // length, so no time can be settled on.
  std::fill(step.begin() + 10, step.end(), 1);
  EXPECT_FALSE(IntegratedAutocorrelationTime(step));
  // As statistics: the effective sample size is the window's size over the time.
  const std::vector<Statistic> own{Parsed("iact(altruist_share)"), Parsed("ess(altruist_share)")};
  StatisticsTally tally(own, GenerationRange{});
  // Adding 0.5 moves the draws back to [0, 1), the range of a share.
  for (int g = 0; g < 1000; ++g) tally.Add(g, PopulationPoint{static_cast<double>(noise() + Real(0.5))});
  // The time must be present before the next line divides by it.
  ASSERT_TRUE(tally.Value(0));
  EXPECT_NEAR(*tally.Value(1), 1000 / *tally.Value(0), 1e-9);
}

// The comparison is exact, with no tolerance: a user's expression and the built-in column of the
// same meaning must agree to the last digit. Changing the order of the additions in one of the two
// computations could already break it.
TEST(Statistics, EqualTheBuiltInStatisticsToTheBit) {
  const std::vector<Statistic> own{Parsed("mean(altruist_share)"), Parsed("sd(altruist_share)"),
                                   Parsed("corr(altruist_share, mean_seg_level)")};
  // The whole run, a window open at its end, and one closed at both ends that holds generations 1,
  // 2 and 3.
  const std::pair<int64_t, std::optional<int64_t>> windows[] = {{0, std::nullopt}, {2, std::nullopt}, {1, 3}};
  for (const auto& [from, to] : windows) {
    SCOPED_TRACE(from);
    StatisticsTally tally(own, GenerationRange{from, to});
    StatisticsTally builtIn(Statistics(), GenerationRange{from, to});
    for (int g = 0; g < 6; ++g) {
      tally.Add(g, Point(g));
      builtIn.Add(g, Point(g));
    }
    EXPECT_EQ(tally.Value(0), builtIn.Value(Index("mean_altruist_share")));
    EXPECT_EQ(tally.Value(1), builtIn.Value(Index("sd_altruist_share")));
    // The built-in correlation has a heading of its own, corr_altruists_seg_level, not the one
    // derived from the expression.
    EXPECT_EQ(tally.Value(2), builtIn.Value(Index("corr_altruists_seg_level")));
  }
}

// A group's row from its size, its number of altruists and its tax rate. The share is not stored:
// 2 altruists of 10 members make the 0.2 that the tests expect.
GroupRow Group(double size, double altruists, double tax) {
  GroupRow row{1, 0, 0, size, altruists};
  row.level[Index(Institution::Tax)] = tax;
  return row;
}

// Statistics with groups. work in two stages: a value across the groups within a generation, then
// the mean of those values over the window. The first loop checks stage one alone, the tally both
// together.
TEST(Statistics, ReduceAcrossTheGroupsThenAverageOverTheWindow) {
  // Generation 0: shares 0.2, 0.5, 0.5 at tax rates 0.1, 0.2, 0.3, and an empty group
  // that does not count. About the means 0.4 and 0.2 the deviations are -0.2, 0.1, 0.1
  // and -0.1, 0, 0.1: squares 0.06 and 0.02, products 0.03, so r = 0.03 / √0.0012 = √3 / 2.
  const std::vector<GroupRow> first{Group(10, 2, 0.1), Group(10, 5, 0.2), Group(20, 10, 0.3), Group(0, 0, 0.9)};
  // Generation 1: shares 0.1, 0.3, 0.5 at one tax rate: no correlation; SD 0.2.
  const std::vector<GroupRow> second{Group(10, 1, 0.2), Group(10, 3, 0.2), Group(20, 10, 0.2)};
  const std::vector<Statistic> own{Parsed("groups.corr(altruist_share, tax_rate)"), Parsed("groups.sd(altruist_share)"),
                                   Parsed("groups.mean(altruist_share)"), Parsed("groups.min(altruist_share)"),
                                   Parsed("groups.max(size)")};
  struct Generation {
    std::optional<double> corr;
    double sd, mean, min, largest;
  };
  // Groups count equally, whatever their size: generation 0 has mean (0.2 + 0.5 + 0.5) / 3 = 0.4,
  // where weighting by members would give 17/40 = 0.425. The SD divides by n - 1, so 0.06 / 2 =
  // 0.03 under the root.
  const Generation expected[] = {{std::sqrt(3.0) / 2, std::sqrt(0.03), 0.4, 0.2, 20},
                                 {std::nullopt, 0.2, 0.3, 0.1, 20}};
  const std::vector<GroupRow>* groups[] = {&first, &second};
  for (size_t g = 0; g < 2; ++g) {
    SCOPED_TRACE(g);
    const auto corr = AcrossGroups(own[0], *groups[g]);
    EXPECT_EQ(corr.has_value(), expected[g].corr.has_value());
    // Generation 1 has no correlation, and there is nothing to compare beyond its absence.
    if (corr) {
      EXPECT_NEAR(static_cast<double>(*corr), *expected[g].corr, 1e-15);
    }
    EXPECT_NEAR(static_cast<double>(*AcrossGroups(own[1], *groups[g])), expected[g].sd, 1e-15);
    EXPECT_NEAR(static_cast<double>(*AcrossGroups(own[2], *groups[g])), expected[g].mean, 1e-15);
    EXPECT_NEAR(static_cast<double>(*AcrossGroups(own[3], *groups[g])), expected[g].min, 1e-15);
    EXPECT_EQ(AcrossGroups(own[4], *groups[g]), expected[g].largest);
  }
  StatisticsTally tally(own, GenerationRange{});
  tally.Add(0, Point(0), first);
  tally.Add(1, Point(1), second);
  // Generation 1 neither enters the sum nor the count, so the mean is generation 0's value and not
  // half of it.
  EXPECT_NEAR(*tally.Value(0), std::sqrt(3.0) / 2, 1e-15) << "the generations without a correlation are left out";
  EXPECT_NEAR(*tally.Value(1), (std::sqrt(0.03) + 0.2) / 2, 1e-15);
  // (0.4 + 0.3) / 2, and for the minimum below (0.2 + 0.1) / 2.
  EXPECT_NEAR(*tally.Value(2), 0.35, 1e-15);
  EXPECT_NEAR(*tally.Value(3), 0.15, 1e-15);

  // One group with members, or none: no SD or correlation in any generation, so empty.
  const std::vector<GroupRow> alone{Group(10, 2, 0.1), Group(0, 0, 0.2)};
  StatisticsTally lonely(own, GenerationRange{});
  lonely.Add(0, Point(0), alone);
  // The temporary rows are gone once this statement ends, so the values read below cannot depend
  // on them still existing.
  lonely.Add(1, Point(1), std::vector<GroupRow>{Group(0, 0, 0.1)});
  EXPECT_FALSE(lonely.Value(0));
  EXPECT_FALSE(lonely.Value(1));
  // Exact equality holds because a mean over a single value involves no rounding.
  EXPECT_EQ(lonely.Value(2), 0.2) << "the mean of the one generation with a member";
}

}  // namespace
}  // namespace vantorel::study
