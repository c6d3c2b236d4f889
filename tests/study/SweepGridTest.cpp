// The grid of a sweep: lists and ranges, the order of the tasks and their validation.
#include <charconv>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GridValues.h"
#include "ModelOptions.h"
#include "SweepGrid.h"

namespace vantorel::study {
namespace {

// Reads each text back as a double and requires the whole text to be used: "0.2x" would stop early
// and be reported. A failure is noted without ending the test, so the result still has one number
// per text.
std::vector<double> Numbers(const std::vector<std::string>& texts) {
  std::vector<double> numbers;
  for (const std::string& text : texts) {
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
    numbers.push_back(value);
  }
  return numbers;
}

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
  };
  for (const Case& c : cases) {
    std::vector<std::string> texts;
    const auto error = ExpandNumbers("--x", c.whole, c.text, texts);
    // *error is read just when the assertion fails, which is when there is an error to read.
    ASSERT_FALSE(error) << c.text << ": " << *error;
    EXPECT_EQ(Numbers(texts), c.values) << c.text;
  }
}

TEST(GridValues, MalformedListsAndRangesAreRefusedNamingTheOption) {
  // The cases are empty items, a range with too few or too many parts, a step of 0 or one leading
  // away from the end, parts that are no finite number, and a step that would make 10000001
  // values. Where whole numbers are wanted, a step of 0.5 and the form 1e3 are refused too.
  for (const auto& [whole, text] : std::vector<std::pair<bool, std::string>>{
           {false, ""}, {false, "0,,1"}, {false, "0,"}, {false, "0:1"}, {false, "0:1:0.1:2"},
           {false, "0:1:0"}, {false, "1:0:0.1"}, {false, "0:1:-0.1"}, {false, "0:x:0.1"},
           {false, "0:inf:1"}, {false, "0:1:1e-7"}, {true, "1:10:0.5"}, {true, "1:1e3:1"}}) {
    std::vector<std::string> texts;
    const auto error = ExpandNumbers("--migration", whole, text, texts);
    ASSERT_TRUE(error) << text;
    // rfind from position 0 can match just at the start, so this asks that the message begin with
    // the option's name.
    EXPECT_EQ(error->rfind("--migration", 0), 0u) << *error;
  }
}

TEST(SweepGrid, TasksRunThroughTheOptionsInOrderWithReplicatesInnermost) {
  std::vector<std::string> texts = DefaultModelTexts();
  texts[0] = "100,200";       // --agents
  texts[6] = "0:0.2:0.1";     // --migration
  SweepGrid grid;
  // Build returns an error if there is one, so false here means the grid was built.
  ASSERT_FALSE(SweepGrid::Build(texts, {"off", "on,off"}, 2, grid));
  ASSERT_EQ(grid.TaskCount(), 2 * 3 * 2 * 2);

  // Replicates change fastest: tasks 1 and 2 differ in the replicate, tax goes off at task 3,
  // migration moves to 0.1 at task 5 and agents to 200 at task 13. Numbers start at 1.
  int64_t number = 0;
  for (const int32_t agents : {100, 200}) {
    for (const double migration : {0.0, 0.1, 0.2}) {
      for (const bool tax : {true, false}) {
        for (const int64_t replicate : {1, 2}) {
          const SweepTask task = grid.Task(++number);
          EXPECT_EQ(task.number, number);
          EXPECT_EQ(task.replicate, replicate) << number;
          EXPECT_EQ(task.params.numAgents, agents) << number;
          EXPECT_EQ(task.params.migRate, migration) << number;
          EXPECT_EQ(task.params.taxOn, tax) << number;
          EXPECT_FALSE(task.params.segOn);
          EXPECT_EQ(task.params.numGroups, 20);  // single values stay the defaults
          EXPECT_EQ(task.params.kappa, 0.25);
        }
      }
    }
  }
}

TEST(SweepGrid, EveryCombinationIsValidatedNotOnlyEachValue) {
  std::vector<std::string> texts = DefaultModelTexts();
  texts[0] = "80,400";  // 80 agents are enough for 20 groups ...
  texts[1] = "20,25";   // ... but not for 25
  SweepGrid grid;
  // Build accepts the grid although 80 agents in 25 groups is invalid; combinations are checked by
  // FirstInvalidPoint, which has to be asked separately.
  ASSERT_FALSE(SweepGrid::Build(texts, {"off", "off"}, 1, grid));
  const auto problem = grid.FirstInvalidPoint();
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->rfind("--agents 80:", 0), 0u) << *problem;

  texts[0] = "100,400";
  ASSERT_FALSE(SweepGrid::Build(texts, {"off", "off"}, 1, grid));
  EXPECT_FALSE(grid.FirstInvalidPoint());
}

TEST(SweepGrid, GridsOfTooManyTasksAreRefusedAtTheOptionThatPassesTheLimit) {
  struct Case {
    int64_t replicates;
    std::string agents;
    std::string war;
    std::string refusedAt;  // empty: built
  };
  // The count starts with the replicates and is multiplied option by option: half the limit times
  // two war values is just allowed, times three is 1500000000 and refused at --war. One above the
  // limit is refused at --agents, the first option, though that has a single value. The last case
  // needs the limit tested without letting the product overflow.
  const std::vector<Case> cases = {
      {kMaxTasks, "400", "0.25", ""},
      {kMaxTasks + 1, "400", "0.25", "--agents"},
      {kMaxTasks / 2, "400", "0,1", ""},
      {kMaxTasks / 2, "400", "0,0.5,1", "--war"},
      {5000000000000000000, "400,401", "0.25", "--agents"},  // 2 * the replicates passes 2^63
  };
  for (const Case& c : cases) {
    std::vector<std::string> texts = DefaultModelTexts();
    texts[0] = c.agents;
    texts[7] = c.war;
    SweepGrid grid;
    const auto error = SweepGrid::Build(texts, {"off", "off"}, c.replicates, grid);
    if (c.refusedAt.empty()) {
      EXPECT_FALSE(error) << *error;
      EXPECT_EQ(grid.TaskCount(), c.replicates * (c.war == "0,1" ? 2 : 1));
      continue;
    }
    ASSERT_TRUE(error) << c.replicates << " " << c.agents << " " << c.war;
    EXPECT_EQ(*error, c.refusedAt + ": the grid up to this option already has more than 1000000000 tasks");
  }
}

}  // namespace
}  // namespace vantorel::study
