// The grid of a sweep: lists and ranges, the order of the tasks and their validation.
#include <charconv>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GridValues.h"
#include "SwitchTexts.h"
#include "ModelOptions.h"
#include "SweepGrid.h"

namespace vantorel::study {
namespace {

// Option texts are expanded into lists of values, combined into a grid, and read back as numbered
// tasks. The order matters: Build takes the texts, the switches and the number of replicates,
// SetCases then lays cases over the built grid, and the counts and tasks are read last. Faults are
// reported in stages: Build refuses malformed lists, repeats and oversized grids, while
// FirstInvalidPoint finds values that are out of range or do not fit together. Numbers turns
// expanded texts into doubles for exact comparison.
std::vector<double> Numbers(const std::vector<std::string>& texts) {
  std::vector<double> numbers;
  for (const std::string& text : texts) {
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both conditions are needed: from_chars also succeeds on a valid prefix, so 0.1x would pass
    // without the check of the end.
    EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
    numbers.push_back(value);
  }
  return numbers;
}

// Values are compared exactly as doubles, so a range must yield the same numbers as the typed
// decimals. The end is included only when a step lands on it: 10:1:-4 gives 10, 6, 2 and stops, as
// -2 would pass 1. Single values and ranges may be mixed in one list and keep their order.
TEST(GridValues, ListsAndRangesExpandToTheValuesAsIfTyped) {
  struct Case {
    bool whole;
    std::string text;
    std::vector<double> values;  // as C++ reads the literals: the doubles nearest the decimals
  };
  const std::vector<Case> cases = {
      {false, "0.2", {0.2}},
      {false, "0,0.1,0.2", {0, 0.1, 0.2}},
      // Stepping 0.05 in binary would give 0.15000000000000002 and 0.30000000000000004.
      {false, "0:0.3:0.05", {0, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3}},
      {false, "0.1:0.7:0.1", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}},
      {false, "0:0.25:0.1", {0, 0.1, 0.2}},  // the end is not on a step
      {false, "0.3:0:-0.1", {0.3, 0.2, 0.1, 0}},
      {false, "1e-3:5e-3:1e-3", {0.001, 0.002, 0.003, 0.004, 0.005}},
      {false, "-1:1:0.5", {-1, -0.5, 0, 0.5, 1}},
      {false, "0.5:0.5:0.1", {0.5}},
      {false, "0,0.5:0.7:0.1,1", {0, 0.5, 0.6, 0.7, 1}},
      {true, "100:400:100", {100, 200, 300, 400}},
      {true, "10:1:-4", {10, 6, 2}},
      {true, "010:30:010", {10, 20, 30}},  // leading zeros: decimal
      {false, "-0:0.2:0.1", {0, 0.1, 0.2}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> texts;
    const auto error = ExpandNumbers("--x", c.whole, c.text, texts);
    ASSERT_FALSE(error) << c.text << ": " << *error;
    EXPECT_EQ(Numbers(texts), c.values) << c.text;
  }
}

// Besides broken syntax the rows cover ranges that cannot end, such as a step of 0 or of the wrong
// sign, and fractions, exponents, hexadecimal or signs where whole numbers are wanted. 0:1:1e-7 is
// well formed but would make 10000001 values, and it is refused too.
TEST(GridValues, MalformedListsAndRangesAreRefusedNamingTheOption) {
  for (const auto& [whole, text] : std::vector<std::pair<bool, std::string>>{{false, ""},
                                                                             {false, "0,,1"},
                                                                             {false, "0,"},
                                                                             {false, "0:1"},
                                                                             {false, "0:1:0.1:2"},
                                                                             {false, "0:1:0"},
                                                                             {false, "1:0:0.1"},
                                                                             {false, "0:1:-0.1"},
                                                                             {false, "0:x:0.1"},
                                                                             {false, "0:inf:1"},
                                                                             {false, "0:1:1e-7"},
                                                                             {true, "1:10:0.5"},
                                                                             {true, "1:1e3:1"},
                                                                             {false, "+0:1:0.5"},
                                                                             {true, "+1:10:1"},
                                                                             {true, "0x1:10:1"},
                                                                             {true, "1:10: 1"},
                                                                             {true, "-1:10:1"}}) {
    std::vector<std::string> texts;
    const auto error = ExpandNumbers("--migration", whole, text, texts);
    ASSERT_TRUE(error) << text;
    // rfind from position 0 tests for a prefix: the message must begin with the option's name.
    EXPECT_EQ(error->rfind("--migration", 0), 0u) << *error;
  }
}

// With one item the message gives its text once; with several it adds which item is at fault. A
// decimal comma splits a number in two, so 0:0.3:0,05 is read as 0:0.3:0 and 05, and the complaint
// about a zero step would puzzle without the hint. No hint follows 0.1,0:1, where the number
// before the comma already has a point.
TEST(GridValues, AnItemOfSeveralIsNamedAndACommaBetweenDigitsHinted) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"0:0.3:0", "--migration 0:0.3:0: the step must not be 0"},
      {"0:0.3:0,05",
       "--migration 0:0.3:0,05: in 0:0.3:0, the step must not be 0 (the comma in 0,05 separates two list items; a "
       "decimal takes a point: 0.05)"},
      {"0,1:0:0.1",
       "--migration 0,1:0:0.1: in 1:0:0.1, the step must have the sign of END - START (the comma in 0,1 separates "
       "two list items; a decimal takes a point: 0.1)"},
      {"0.1,0:1", "--migration 0.1,0:1: in 0:1, a range is START:END:STEP"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> texts;
    // An accepted text turns into an empty string here and so fails against the expected message.
    EXPECT_EQ(ExpandNumbers("--migration", false, c.text, texts).value_or(""), c.message);
  }
  EXPECT_EQ(CommaHint("0.1,0.2"), "");
  // Only the first comma is explained: 12,5 could be 12.5, while the second stands before a number
  // that has its own point.
  EXPECT_EQ(CommaHint("12,5,0.1"), " (the comma in 12,5 separates two list items; a decimal takes a point: 12.5)");
}
// The nested loops below mirror the order of the grid, the last replicate loop turning fastest.
// Tasks 1 and 2 differ in the replicate, task 3 is the first with the tax off, and task 13 the
// first with 200 agents, after 3 * 2 * 2 = 12 tasks with 100.
TEST(SweepGrid, TasksRunThroughTheOptionsInOrderWithReplicatesInnermost) {
  std::vector<std::string> texts = DefaultModelTexts();
  texts[0] = "100,200";    // --agents
  texts[6] = "0:0.2:0.1";  // --migration
  SweepGrid grid;
  ASSERT_FALSE(SweepGrid::Build(texts, SwitchTexts({{Institution::Tax, "on,off"}}), 2, grid));
  // Fatal, since the loops ask for every number up to this count.
  ASSERT_EQ(grid.TaskCount(), 2 * 3 * 2 * 2);

  int64_t number = 0;
  for (const int32_t agents : {100, 200}) {
    for (const double migration : {0.0, 0.1, 0.2}) {
      // On comes before off because the list was typed that way.
      for (const bool tax : {true, false}) {
        for (const int64_t replicate : {1, 2}) {
          const SweepTask task = grid.Task(++number);
          EXPECT_EQ(task.number, number);
          EXPECT_EQ(task.replicate, replicate) << number;
          EXPECT_EQ(task.params.agentCount, agents) << number;
          EXPECT_EQ(task.params.migrationRate, migration) << number;
          EXPECT_EQ(task.params.startingSwitches[Institution::Tax], tax) << number;
          EXPECT_FALSE(task.params.startingSwitches[Institution::Segmentation]);
          EXPECT_EQ(task.params.groupCount, 20);  // single values stay the defaults
          EXPECT_EQ(task.params.warProbability, 0.25);
        }
      }
    }
  }
}

// Build accepts the lists, as each value is fine by itself; the fault shows only where 80 agents
// meet 25 groups, which is 3.2 agents a group. FirstInvalidPoint has to go through the
// combinations to find it.
TEST(SweepGrid, EveryCombinationIsValidatedNotOnlyEachValue) {
  std::vector<std::string> texts = DefaultModelTexts();
  texts[0] = "80,400";  // 80 agents are enough for 20 groups ...
  texts[1] = "20,25";   // ... but not for 25
  SweepGrid grid;
  ASSERT_FALSE(SweepGrid::Build(texts, SwitchTexts(), 1, grid));
  const auto problem = grid.FirstInvalidPoint();
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->rfind("--agents 80:", 0), 0u) << *problem;

  // 100 agents in 25 groups make 4 each, as do 80 in 20, so the smallest combination now passes.
  // The same grid object is built again and must keep nothing of the earlier lists.
  texts[0] = "100,400";
  ASSERT_FALSE(SweepGrid::Build(texts, SwitchTexts(), 1, grid));
  EXPECT_FALSE(grid.FirstInvalidPoint());
}

// The limit itself is allowed: half of it times two values of --war is exactly 1000000000 and
// builds, times three it is refused, and the option whose list passes the limit is the one named.
TEST(SweepGrid, GridsOfTooManyTasksAreRefusedAtTheOptionThatPassesTheLimit) {
  struct Case {
    int64_t replicates;
    std::string agents;
    std::string war;
    std::string refusal;  // empty: built
  };
  // The last row's 5000000000000000000 replicates times two would overflow a signed 64-bit
  // integer, so the number of replicates has to be checked before anything is multiplied.
  const std::string tooMany = ": the grid up to this option already has more than 1000000000 tasks";
  const std::vector<Case> cases = {
      {kMaxTasks, "400", "0.25", ""},
      {kMaxTasks + 1, "400", "0.25", "--replicates 1000000001: must be a whole number from 1 to 1000000000"},
      {kMaxTasks, "400,401", "0.25", "--agents" + tooMany},
      {kMaxTasks / 2, "400", "0,1", ""},
      {kMaxTasks / 2, "400", "0,0.5,1", "--war" + tooMany},
      {5000000000000000000, "400,401", "0.25",
       "--replicates 5000000000000000000: must be a whole number from 1 to 1000000000"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> texts = DefaultModelTexts();
    texts[0] = c.agents;
    texts[7] = c.war;
    SweepGrid grid;
    const auto error = SweepGrid::Build(texts, SwitchTexts(), c.replicates, grid);
    if (c.refusal.empty()) {
      EXPECT_FALSE(error) << *error;
      // Among the rows that build, 0,1 is the one list with two values; the others have a single
      // combination.
      EXPECT_EQ(grid.TaskCount(), c.replicates * (c.war == "0,1" ? 2 : 1));
      continue;
    }
    ASSERT_TRUE(error) << c.replicates << " " << c.agents << " " << c.war;
    EXPECT_EQ(*error, c.refusal);
  }
}

// Repeats are found by value and not by spelling, so -0 equals 0 and 0400 equals 400. The message
// adds the two spellings when they differ, and for a value out of a range it quotes the range. In
// 0,1,0.5,1,0 the second 1 comes before the second 0, so 1 is the value named.
TEST(SweepGrid, AValueListedTwiceInAnOptionIsRefused) {
  struct Case {
    size_t option;  // in ModelOptions() order
    std::string text;
    std::string refusal;  // empty: built
  };
  const std::vector<Case> cases = {
      {6, "0,0.1", ""},
      {6, "0,0.1,0", "--migration 0,0.1,0: 0 appears twice"},
      {6, "-0,0", "--migration -0,0: 0 appears twice (-0 and 0)"},
      {6, "0.1,0.10", "--migration 0.1,0.10: 0.1 appears twice (0.1 and 0.10)"},
      {7, "0,0.1:0.3:0.1,0.2", "--war 0,0.1:0.3:0.1,0.2: 0.2 appears twice (0.1:0.3:0.1 and 0.2)"},
      {7, "0,1,0.5,1,0", "--war 0,1,0.5,1,0: 1 appears twice"},  // the first value listed again
      {0, "400,0400", "--agents 400,0400: 400 appears twice (400 and 0400)"},
      {0, "400:800:400,800", "--agents 400:800:400,800: 800 appears twice (400:800:400 and 800)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> texts = DefaultModelTexts();
    texts[c.option] = c.text;
    SweepGrid grid;
    // A grid that builds gives an empty string, which matches the empty refusal of the first row.
    EXPECT_EQ(SweepGrid::Build(texts, SwitchTexts(), 1, grid).value_or(""), c.refusal) << c.text;
  }
  // Switch lists follow the same rule, with on and off as their values.
  SweepGrid grid;
  EXPECT_EQ(SweepGrid::Build(DefaultModelTexts(), SwitchTexts({{Institution::Segmentation, "on,off,on"}}), 1, grid)
                .value_or(""),
            "--segmentation on,off,on: on appears twice");
  EXPECT_EQ(SweepGrid::Build(DefaultModelTexts(), SwitchTexts({{Institution::Tax, "off,off"}}), 1, grid).value_or(""),
            "--tax off,off: off appears twice");
}

// 0,25 is a well-formed list of 0 and 25, so Build has no objection. The range check comes later
// and sees only 25, yet the hint has to quote the list as it was typed.
TEST(SweepGrid, AValueOutOfRangeFromADecimalCommaIsHinted) {
  std::vector<std::string> texts = DefaultModelTexts();
  texts[7] = "0,25";  // --war: 0 and 25
  SweepGrid grid;
  ASSERT_FALSE(SweepGrid::Build(texts, SwitchTexts(), 1, grid));
  EXPECT_EQ(grid.FirstInvalidPoint().value_or(""),
            "--war 25: must be a number from 0 to 1 (the comma in 0,25 separates two list items; a decimal takes a "
            "point: 0.25)");
}

TEST(SweepGrid, MostGenerationsIsTheLargestOfTheGrid) {
  std::vector<std::string> texts = DefaultModelTexts();
  SweepGrid grid;
  ASSERT_FALSE(SweepGrid::Build(texts, SwitchTexts(), 1, grid));
  EXPECT_EQ(grid.MostGenerations(), 50000);
  // The largest value stands in the middle, so neither the first nor the last entry would do.
  texts[2] = "10,300,20";
  ASSERT_FALSE(SweepGrid::Build(texts, SwitchTexts(), 1, grid));
  EXPECT_EQ(grid.MostGenerations(), 300);
}

// What a burn-in is checked against: the generations every task runs, which a case can set.
TEST(SweepGrid, FewestGenerationsIsTheShortestTaskCasesIncluded) {
  // A case that sets the generations replaces the listed ones for its tasks, and a case that does
  // not leaves them in force. The minimum is therefore taken over what tasks run: 30 with a case
  // of 100 gives 100, but 50 with an added case for migration alone gives 50.
  struct Case {
    std::string generations;
    std::vector<std::string> cases;
    int32_t fewest;
  };
  const std::vector<Case> cases = {
      {"10,300,20", {}, 10},
      {"300", {"generations=100"}, 100},
      {"30", {"generations=100"}, 100},  // every task runs the case's 100, none the listed 30
      {"300", {"generations=100", "migration=0.1"}, 100},
      {"50", {"generations=100", "migration=0.1"}, 50},  // the second case runs the listed 50
  };
  for (const Case& c : cases) {
    std::vector<std::string> texts = DefaultModelTexts();
    texts[2] = c.generations;
    SweepGrid grid;
    ASSERT_FALSE(SweepGrid::Build(texts, SwitchTexts(), 1, grid));
    // Cases are laid over a grid that has been built, so this call has to follow Build.
    ASSERT_FALSE(grid.SetCases(c.cases));
    EXPECT_EQ(grid.FewestGenerations(), c.fewest) << c.generations << " with " << c.cases.size() << " cases";
  }
}

}  // namespace
}  // namespace vantorel::study

namespace vantorel::study {
namespace {

// Cases vary together, slowest; the grid's own lists vary within each case.
TEST(SweepGridCases, EachCaseSetsItsValuesOverTheWholeGrid) {
  std::vector<std::string> texts = DefaultModelTexts();
  texts[6] = "0,0.1";  // --migration
  SweepGrid grid;
  ASSERT_FALSE(SweepGrid::Build(texts, SwitchTexts(), 1, grid));
  // The first case leaves the war probability at its default 0.25, and the second leaves both
  // switches off: a case's settings do not carry over to the next.
  ASSERT_FALSE(grid.SetCases({"segmentation=on,tax=on", "war=0.5"}));
  // Two cases times two migration rates.
  ASSERT_EQ(grid.TaskCount(), 4);
  struct Expected {
    double migration, war;
    bool seg, tax;
  };
  // The migration rate changes from task to task, the case only after both rates have run.
  const Expected expected[] = {
      {0, 0.25, true, true}, {0.1, 0.25, true, true}, {0, 0.5, false, false}, {0.1, 0.5, false, false}};
  for (int64_t n = 1; n <= 4; ++n) {
    const RunParameters p = grid.Task(n).params;
    // Tasks count from 1, the array from 0.
    const Expected& e = expected[n - 1];
    EXPECT_EQ(p.migrationRate, e.migration) << n;
    EXPECT_EQ(p.warProbability, e.war) << n;
    EXPECT_EQ(p.startingSwitches[Institution::Segmentation], e.seg) << n;
    EXPECT_EQ(p.startingSwitches[Institution::Tax], e.tax) << n;
  }
}

// The list for migration below is what makes migration=0.3 a conflict: an option takes its values
// from a list or from a case, not from both. A value that the option itself rejects, such as
// agents=x, is reported with that option's name inside the message.
TEST(SweepGridCases, RefusesWhatCannotBeACase) {
  struct Case {
    std::string text;
    std::string message;
  };
  for (const Case& c : {Case{"tax", "expected NAME=VALUE"}, Case{"wars=0.5", "unknown option wars (did you mean war?)"},
                        Case{"war=0.5,war=0.1", "war is set twice"}, Case{"migration=0.3", "also has a list"},
                        Case{"tax=maybe", "tax=maybe: must be on or off"}, Case{"agents=x", "--agents x"}}) {
    std::vector<std::string> texts = DefaultModelTexts();
    texts[6] = "0,0.1";
    SweepGrid grid;
    ASSERT_FALSE(SweepGrid::Build(texts, SwitchTexts(), 1, grid));
    const auto error = grid.SetCases({c.text});
    ASSERT_TRUE(error) << c.text;
    // The message opens with the whole case as typed; the reason is then looked for anywhere after
    // it.
    EXPECT_EQ(error->rfind("--case " + c.text + ": ", 0), 0u) << *error;
    EXPECT_NE(error->find(c.message), std::string::npos) << *error;
  }
}

}  // namespace
}  // namespace vantorel::study
