#pragma once
// The series a statistic may read: the population rows' measures (PopulationSeries(),
// run/Columns.h) and each group's, which are the per-group rows' measures with each
// group's altruist share.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Columns.h"

namespace vantorel::study {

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

std::vector<std::string> PopulationSeriesNames();
std::vector<std::string> GroupSeriesNames();
std::optional<size_t> PopulationSeriesIndex(std::string_view name);
std::optional<size_t> GroupSeriesIndex(std::string_view name);

// The institution whose level a series is, or nothing.
std::optional<size_t> PopulationSeriesInstitution(size_t series);
std::optional<size_t> GroupSeriesInstitution(size_t series);

// A series as a table's header names it: "altruist share", "segmentation level".
std::string PopulationSeriesNoun(size_t series);

// The value of a population series at a point, and of a group series in a row.
double PopulationSeriesValue(size_t series, const PopulationPoint& point);
double GroupSeriesValue(size_t series, const GroupRow& row);

}  // namespace vantorel::study
