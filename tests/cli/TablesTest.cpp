// The pieces under summarize and plot that need no Qt: the CSV reader, the trajectory
// rows read by column name, the per-pixel reduction of long series and the heat map's grid,
// numbers to a chosen number of digits and Holm's adjustment.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CliProcess.h"
#include "GroupHeatMap.h"
#include "SeriesReducer.h"
#include "CsvReader.h"
#include "TextTable.h"
#include "TrajectoryRows.h"
#include "Contrast.h"

namespace vantorel::cli {
namespace {

// The stream is a temporary that closes at the end of its statement, so the text is on disk before
// the path is returned. Binary mode keeps the \r\n endings as given. A second call with the same
// name replaces the earlier content.
std::string Write(const std::string& name, const std::string& text) {
  const std::string path = testing::ScratchPath(name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Copies each field into a string of its own, because the views passed to Next do not own their
// text. The loop ends at the end of the file and at a bad line alike, so a caller that must tell
// them apart checks csv.error() afterwards.
std::vector<std::vector<std::string>> ReadAll(tables::CsvReader& csv) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string_view> fields;
  while (csv.Next(fields)) rows.emplace_back(fields.begin(), fields.end());
  return rows;
}

TEST(CsvReader, ReadsQuotedFieldsLineEndingsAndLongLines) {
  const std::string longField(3 << 20, 'x');  // longer than the reader's buffer
  tables::CsvReader csv;
  // Mixes \r\n and \n endings. The second row starts with two empty fields, so its long field has
  // index 2.
  ASSERT_TRUE(csv.Open(Write("good.csv", "a,b,c\r\n1,\"x, y\",\"say \"\"hi\"\"\"\r\n,," + longField + "\n3,4,5\n")));
  EXPECT_EQ(csv.header(), (std::vector<std::string>{"a", "b", "c"}));
  const auto rows = ReadAll(csv);
  EXPECT_EQ(csv.error(), "");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "x, y", "say \"hi\""}));
  EXPECT_EQ(rows[1][2].size(), longField.size());
  EXPECT_EQ(rows[2], (std::vector<std::string>{"3", "4", "5"}));
  EXPECT_EQ(csv.line(), 4);
}

TEST(CsvReader, StopsAtTheFirstBadLine) {
  struct Case {
    std::string text, mentions;
  };
  // A row is judged against the header's two fields. The blank line in the second case is an error
  // too: it is not skipped as the end of the file.
  const Case cases[] = {
      {"a,b\n1,2\n3\n4,5\n", "line 3: has 1 fields where the header has 2"},
      {"a,b\n1,2\n\n", "line 3"},
      {"a,b\n1,\"2\n", "line 2: a quoted field is not closed"},
      {"a,b\n1,2\"\n", "line 2: a quote inside"},
      {"a,b\n\"1\"x,2\n", "line 2: text after a closing quote"},
  };
  for (const Case& c : cases) {
    tables::CsvReader csv;
    // The header is good in each case, so Open succeeds and the error appears only once rows are
    // read.
    ASSERT_TRUE(csv.Open(Write("bad.csv", c.text)));
    ReadAll(csv);
    EXPECT_NE(csv.error().find(c.mentions), std::string::npos) << csv.error();
  }
  // Without a header there is nothing to check rows against, so an empty file already fails in
  // Open.
  tables::CsvReader empty;
  EXPECT_FALSE(empty.Open(Write("empty.csv", "")));
  EXPECT_NE(empty.error().find("empty"), std::string::npos);
}

// A trajectory file of one row with the file's columns in reverse order and a column the
// runner does not write in the middle, each column's value given by `value`; `without`
// leaves that column out.
template <typename ValueOf>
std::string TrajectoryFile(std::span<const TrajectoryColumn* const> columns, ValueOf value,
                           const std::string& without = "") {
  std::vector<std::string> names, values;
  for (auto c = columns.rbegin(); c != columns.rend(); ++c) {
    // Skips the name and its value together, which keeps the two lists aligned.
    if ((*c)->info.name == without) continue;
    names.push_back((*c)->info.name);
    values.push_back(value(**c));
  }
  // 0.5 fits every column of either file: read by position, it would land in one of them.
  names.insert(names.begin() + static_cast<long>(names.size() / 2), "note");
  // Both lists have equal length before their insertion, so the extra name and value land at the
  // same index: with 7 columns, index 3.
  values.insert(values.begin() + static_cast<long>(values.size() / 2), "0.5");
  std::string text;
  for (const auto& line : {names, values}) {
    for (size_t i = 0; i < line.size(); ++i) text += (i == 0 ? "" : ",") + line[i];
    text += "\n";
  }
  return text;
}

// Distinct values for each institution's level.
std::string LevelText(const TrajectoryColumn& c) {
  // Multiples of 0.125 are exact in binary and need at most three decimals, while to_string writes
  // six. The value read back can therefore be compared with plain equality.
  return std::to_string(0.125 * static_cast<double>(c.institution + 1));
}

TEST(TrajectoryRows, FindTheirColumnsByNameWhateverElseTheFileHolds) {
  tables::CsvReader population;
  ASSERT_TRUE(population.Open(Write(
      "population-by-name.csv", TrajectoryFile(PopulationColumns(), [](const auto& c) {
        const std::string& name = c.info.name;
        return name == "run" ? "3" : name == "generation" ? "7" : name == "altruist_share" ? "0.25" : LevelText(c);
      }))));
  EXPECT_EQ(tables::KindOf(population.header()), tables::FileKind::Population);
  std::vector<PopulationRow> points;
  EXPECT_EQ(tables::ReadPopulationRows(population, [&](const PopulationRow& row) { points.push_back(row); }),
            std::nullopt);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].run, 3);
  EXPECT_EQ(points[0].generation, 7);
  EXPECT_EQ(points[0].point.altruistShare, 0.25);
  // Each institution has its own value, so two swapped level columns would show up here.
  for (size_t i = 0; i < kInstitutionCount; ++i)
    EXPECT_EQ(points[0].point.meanLevel[i], 0.125 * static_cast<double>(i + 1));

  tables::CsvReader perGroup;
  ASSERT_TRUE(perGroup.Open(Write("per-group-by-name.csv", TrajectoryFile(PerGroupColumns(), [](const auto& c) {
                                    const std::string& name = c.info.name;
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
  // The text 1 reads as a whole number and as a real one, so no value gives a reason to refuse the
  // file before the left-out column does.
  const auto one = [](const TrajectoryColumn&) { return "1"; };
  for (const TrajectoryColumn* c : PopulationColumns()) {
    tables::CsvReader csv;
    const std::string path = Write("population-without.csv", TrajectoryFile(PopulationColumns(), one, c->info.name));
    // The reader accepts any header; it is ReadPopulationRows that misses the column.
    ASSERT_TRUE(csv.Open(path));
    // FAIL returns from the lambda only, but it still marks the test as failed if a row is
    // delivered.
    const auto problem = tables::ReadPopulationRows(csv, [](const PopulationRow&) { FAIL() << "no row may be read"; });
    ASSERT_TRUE(problem.has_value()) << c->info.name;
    // rfind with position 0 matches only at the start, so the message must begin with the path and
    // the column's name.
    EXPECT_EQ(problem->rfind(path + ": no column " + c->info.name + ", which population rows have", 0), 0u) << *problem;
  }
  for (const TrajectoryColumn* c : PerGroupColumns()) {
    tables::CsvReader csv;
    const std::string path = Write("per-group-without.csv", TrajectoryFile(PerGroupColumns(), one, c->info.name));
    ASSERT_TRUE(csv.Open(path));
    const auto problem = tables::ReadGroupRows(csv, [](const GroupRow&) { FAIL() << "no row may be read"; });
    ASSERT_TRUE(problem.has_value()) << c->info.name;
    EXPECT_EQ(problem->rfind(path + ": no column " + c->info.name + ", which per-group rows have", 0), 0u) << *problem;
  }
}

TEST(SeriesReducer, KeepsEverySlicesExtremesAndEnds) {
  constexpr int kSlices = 200;
  constexpr int64_t kPoints = 100003;
  pictures::SeriesReducer reducer(kSlices);
  std::vector<double> ys;
  for (int64_t x = 0; x < kPoints; ++x) {
    ys.push_back(std::sin(static_cast<double>(x) * 0.37) * std::cos(static_cast<double>(x) * 0.0011));
    reducer.Add(x, ys.back());
  }
  const auto points = reducer.Points();
  // Four points a slice leave room for its first, last, lowest and highest, at most 800 here.
  ASSERT_LE(points.size(), 4u * kSlices);
  EXPECT_TRUE(std::is_sorted(points.begin(), points.end(),
                             [](const pictures::SeriesPoint& a, const pictures::SeriesPoint& b) { return a.x < b.x; }));
  EXPECT_EQ(points.front().x, 0);
  EXPECT_EQ(points.back().x, kPoints - 1);
  // The slices doubled until 200 of them reach the last point: 512 points each. Each
  // slice's lowest and highest point is kept.
  const int64_t width = 512;
  for (int64_t start = 0; start < kPoints; start += width) {
    // The last slice is short: it starts at 99840 and holds 163 points. Without the minimum, the
    // iterators below would run past the end of ys.
    const auto end = std::min(kPoints, start + width);
    const auto [low, high] = std::minmax_element(ys.begin() + start, ys.begin() + end);
    // Compares exactly, since a kept point must carry a y that was added, not an average. The
    // range check on x stops an equal value in another slice from counting.
    const auto kept = [&](double y) {
      return std::any_of(points.begin(), points.end(),
                         [&](const pictures::SeriesPoint& p) { return p.x >= start && p.x < end && p.y == y; });
    };
    EXPECT_TRUE(kept(*low) && kept(*high)) << "slice from " << start;
  }
}

TEST(GroupGrid, CellsAreMeansOverTheirSlice) {
  pictures::GroupGrid grid(1, 4);
  for (int g = 0; g < 10; ++g) {
    grid.Add(g, 0, g);
    // Group 2 has rows in even generations only, and group 1 has none at all.
    if (g % 2 == 0) grid.Add(g, 2, 1.0);
  }
  // Ten generations in four slices: each slice spans four generations.
  EXPECT_EQ(grid.sliceWidth(), 4);
  EXPECT_EQ(grid.Slices(), 3u);
  EXPECT_EQ(grid.Groups(), 3u);
  EXPECT_EQ(grid.Cell(0, 0), 1.5);
  // The last slice holds only generations 8 and 9, so the mean is 17 / 2, not 17 / 4.
  EXPECT_EQ(grid.Cell(2, 0), 8.5);
  // Generations 4 and 6 give 2 / 2; dividing by the slice's width would give 0.5.
  EXPECT_EQ(grid.Cell(1, 2), 1.0);
  EXPECT_FALSE(grid.Cell(1, 1)) << "group 1 had no rows";
}

TEST(SignificantNumber, KeepsTrailingZerosSoThatAColumnReadsAlike) {
  struct Case {
    double value;
    int digits;
    const char* text;
  };
  // Leading zeros do not count as digits, and a whole part is never cut to fit: 123456.7 at 3
  // digits stays 123457. Decimals are settled after rounding, so 0.99996 at 4 digits gives 1.000,
  // not 1.0000. Among the small values, -0.0004 stays plain while -0.00004 takes an exponent.
  const Case cases[] = {
      {0.51, 4, "0.5100"},      {0.58333333, 4, "0.5833"}, {0.029550479, 4, "0.02955"},
      {-0.10519, 4, "-0.1052"}, {2750.5, 4, "2750"},       {123456.7, 3, "123457"},
      {0, 3, "0.00"},           {0.99996, 4, "1.000"},     {-0.00001, 2, "-1.0e-05"},
      {-0.0004, 1, "-0.0004"},  {-0.00004, 1, "-4e-05"},   {1e16, 3, "1.00e+16"},
      {0.5, 1, "0.5"},          {-0.04, 1, "-0.04"},
  };
  for (const Case& c : cases) EXPECT_EQ(tables::SignificantNumber(c.value, c.digits), c.text) << c.value;
}

TEST(HolmAdjusted, StepsDownOverThePValuesPresent) {
  // Sorted 0.01, 0.02, 0.04 against 3, 2, 1 tests: 0.03, 0.04, 0.04 (kept monotone).
  const std::vector<std::optional<double>> p{0.04, std::nullopt, 0.01, 0.02};
  const auto holm = study::HolmAdjusted(p);
  ASSERT_EQ(holm.size(), 4u);
  EXPECT_DOUBLE_EQ(*holm[0], 0.04);
  EXPECT_FALSE(holm[1]);
  EXPECT_DOUBLE_EQ(*holm[2], 0.03);
  EXPECT_DOUBLE_EQ(*holm[3], 0.04);
  // The smaller value gives 0.6 * 2 = 1.2 before the cap.
  EXPECT_DOUBLE_EQ(*study::HolmAdjusted({0.6, 0.7})[0], 1.0);  // capped at 1
}

}  // namespace
}  // namespace vantorel::cli
