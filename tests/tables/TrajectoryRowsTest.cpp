// Trajectory rows read by column name, whatever else the file holds.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CliProcess.h"
#include "CsvReader.h"
#include "TrajectoryRows.h"

namespace vantorel::tables {
namespace {

// A trajectory file of one row with the file's columns in reverse order and a column the
// runner does not write in the middle, each column's value given by `value`; `without`
// leaves that column out.
template <typename ValueOf>
std::string TrajectoryFile(std::span<const TrajectoryColumn* const> columns, ValueOf value,
                           const std::string& without = "") {
  // The two lists grow in step, so that a name and its value share an index.
  std::vector<std::string> names, values;
  for (auto c = columns.rbegin(); c != columns.rend(); ++c) {
    if ((*c)->info.name == without) continue;
    names.push_back((*c)->info.name);
    values.push_back(value(**c));
  }
  // 0.5 fits every column of either file: read by position, it would land in one of them.
  names.insert(names.begin() + static_cast<long>(names.size() / 2), "note");
  // Both lists had the same length before the extra column went in, so half of each is the same
  // index and "0.5" lands under "note".
  values.insert(values.begin() + static_cast<long>(values.size() / 2), "0.5");
  std::string text;
  // The header line is written first, then the single row.
  for (const auto& line : {names, values}) {
    for (size_t i = 0; i < line.size(); ++i) text += (i == 0 ? "" : ",") + line[i];
    text += "\n";
  }
  return text;
}

// Distinct values for each institution's level; any other column a value of its kind, so
// that a column added to the lists reads as well.
std::string LevelText(const TrajectoryColumn& c) {
  // A count has to read as a whole number, so a fraction would not do here.
  if (c.info.kind == ValueKind::Count) return "1";
  // Institution 0 gives 0.125, institution 1 gives 0.25, and so on. Multiples of an eighth are
  // exact in binary and fit the six decimals of to_string, so the tests can compare the values
  // read back with plain equality.
  return std::to_string(0.125 * static_cast<double>(c.institution + 1));
}

TEST(TrajectoryRows, FindTheirColumnsByNameWhateverElseTheFileHolds) {
  tables::CsvReader population;
  ASSERT_TRUE(population.Open(testing::WriteScratch(
      "population-by-name.csv", TrajectoryFile(PopulationColumns(), [](const auto& c) {
        const std::string& name = c.info.name;
        // Run and generation get different numbers, so a mix-up of the two would show; columns not
        // named here fall back to LevelText.
        return name == "run" ? "3" : name == "generation" ? "7" : name == "altruist_share" ? "0.25" : LevelText(c);
      }))));
  // The kind has to be recognised from the header although its columns are reversed and "note"
  // stands among them.
  EXPECT_EQ(tables::KindOf(population.header()), tables::FileKind::Population);
  std::vector<PopulationRow> points;
  EXPECT_EQ(tables::ReadPopulationRows(population, [&](const PopulationRow& row) { points.push_back(row); }),
            std::nullopt);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].run, 3);
  EXPECT_EQ(points[0].generation, 7);
  EXPECT_EQ(points[0].point.altruistShare, 0.25);
  // The level at index i must be the one LevelText wrote for institution i: 0.125 at index 0, 0.25
  // at index 1. A shift or a swap between institutions fails here.
  for (size_t i = 0; i < kInstitutionCount; ++i)
    EXPECT_EQ(points[0].point.meanLevel[i], 0.125 * static_cast<double>(i + 1));

  tables::CsvReader perGroup;
  ASSERT_TRUE(
      perGroup.Open(testing::WriteScratch("per-group-by-name.csv", TrajectoryFile(PerGroupColumns(), [](const auto& c) {
                                            const std::string& name = c.info.name;
                                            // The whole-number columns get values that differ from
                                            // each other, and the payoff is negative to show that
                                            // the sign survives; -1.5 is exact in binary as well.
                                            return name == "run"          ? "3"
                                                   : name == "generation" ? "7"
                                                   : name == "group"      ? "2"
                                                   : name == "size"       ? "10"
                                                   : name == "altruists"  ? "4"
                                                   : name == "avg_payoff" ? "-1.5"
                                                                          : LevelText(c);
                                          }))));
  EXPECT_EQ(tables::KindOf(perGroup.header()), tables::FileKind::PerGroup);
  std::vector<GroupRow> groups;
  EXPECT_EQ(tables::ReadGroupRows(perGroup, [&](const GroupRow& row) { groups.push_back(row); }), std::nullopt);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].run, 3);
  EXPECT_EQ(groups[0].generation, 7);
  EXPECT_EQ(groups[0].group, 2);
  EXPECT_EQ(groups[0].size, 10);
  EXPECT_EQ(groups[0].altruists, 4);
  EXPECT_EQ(groups[0].averagePayoff, -1.5);
  for (size_t i = 0; i < kInstitutionCount; ++i) EXPECT_EQ(groups[0].level[i], 0.125 * static_cast<double>(i + 1));
}

TEST(TrajectoryRows, RefuseAFileWithoutAColumnTheyNeedNamingIt) {
  // "1" reads as a count and as a fraction, so the missing column is the only thing wrong with the
  // file.
  const auto one = [](const TrajectoryColumn&) { return "1"; };
  // Each column is left out in turn, so a column added to the list is covered without a change
  // here.
  for (const TrajectoryColumn* c : PopulationColumns()) {
    tables::CsvReader csv;
    const std::string path =
        testing::WriteScratch("population-without.csv", TrajectoryFile(PopulationColumns(), one, c->info.name));
    ASSERT_TRUE(csv.Open(path));
    // The file does hold one row, so this callback would fail the test if the columns were checked
    // only after rows had been handed over.
    const auto problem = tables::ReadPopulationRows(csv, [](const PopulationRow&) { FAIL() << "no row may be read"; });
    ASSERT_TRUE(problem.has_value()) << c->info.name;
    // Searching backwards from position 0 can only match at the start, so this asks that the
    // message begin with the path and the column's name.
    EXPECT_EQ(problem->rfind(path + ": no column " + c->info.name + ", which population rows have", 0), 0u) << *problem;
  }
  for (const TrajectoryColumn* c : PerGroupColumns()) {
    tables::CsvReader csv;
    const std::string path =
        testing::WriteScratch("per-group-without.csv", TrajectoryFile(PerGroupColumns(), one, c->info.name));
    ASSERT_TRUE(csv.Open(path));
    const auto problem = tables::ReadGroupRows(csv, [](const GroupRow&) { FAIL() << "no row may be read"; });
    ASSERT_TRUE(problem.has_value()) << c->info.name;
    EXPECT_EQ(problem->rfind(path + ": no column " + c->info.name + ", which per-group rows have", 0), 0u) << *problem;
  }
}

// A reader that takes the measures a file of an earlier version lacks gets the rows
// without each one and its name; the columns that identify a row it still needs.
TEST(TrajectoryRows, AReaderThatCanDoWithoutAMeasureGetsItsNameAndTheRest) {
  // Every column gets a value of its kind, which leaves the absent column as the only possible
  // cause of a problem.
  const auto half = [](const TrajectoryColumn& c) { return c.info.kind == ValueKind::Count ? "1" : "0.5"; };
  // Writes the file without one column and reads it with the reader that belongs to the list; rows
  // counts what the callback receives, and absent collects the names of measures the reader did
  // without.
  const auto read = [&](std::span<const TrajectoryColumn* const> columns, const TrajectoryColumn& without,
                        std::vector<std::string>& absent, int& rows) {
    tables::CsvReader csv;
    // An ASSERT macro returns without a value, which a lambda that returns a result cannot do, so
    // this is an EXPECT.
    EXPECT_TRUE(
        csv.Open(testing::WriteScratch("trajectory-without.csv", TrajectoryFile(columns, half, without.info.name))));
    // The two lists have the same type, so they are told apart by where their data starts. This
    // relies on PerGroupColumns() giving a view of the same storage at each call.
    const bool perGroup = columns.data() == PerGroupColumns().data();
    // Passing &absent is what lets a measure be missing; the test above leaves the argument out
    // and gets a problem for every column.
    return perGroup ? tables::ReadGroupRows(
                          csv, [&](const GroupRow&) { ++rows; }, &absent)
                    : tables::ReadPopulationRows(
                          csv, [&](const PopulationRow&) { ++rows; }, &absent);
  };
  for (const auto columns : {PopulationColumns(), PerGroupColumns()}) {
    for (const TrajectoryColumn* c : columns) {
      // Both start afresh for each column, so the checks below see the result of one read only.
      std::vector<std::string> absent;
      int rows = 0;
      const auto problem = read(columns, *c, absent, rows);
      if (c->info.role == ColumnRole::Measure) {
        EXPECT_EQ(problem, std::nullopt) << c->info.name;
        // Exactly one name is expected: the other columns are present and must not be reported.
        EXPECT_EQ(absent, std::vector<std::string>{c->info.name});
        EXPECT_EQ(rows, 1) << c->info.name;
      } else {
        ASSERT_TRUE(problem.has_value()) << c->info.name;
        EXPECT_NE(problem->find(": no column " + c->info.name + ", which "), std::string::npos) << *problem;
        // A column with another role is still required, and its absence must be noticed before the
        // row is handed over.
        EXPECT_EQ(rows, 0);
      }
    }
  }
}

}  // namespace
}  // namespace vantorel::tables
