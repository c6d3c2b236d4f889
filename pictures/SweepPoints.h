#pragma once
// A statistic of a sweep summary at each value of a swept parameter: the replicates'
// mean and spread per point, one line per combination of the `--by` columns' values and
// one panel per value of `--facet`. Named cases (tables::RowCases) are the values of one more
// column, `case`. Rows are grouped by tables::RowGroups, so no column is pooled unnoticed.
// A first generation at which something happened (ColumnInfo::firstPassage) is summed up
// over every replicate, those that never reached it counted as later than their run's end.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CsvReader.h"
#include "FirstPassage.h"
#include "SampleSummary.h"

namespace vantorel::pictures {

struct SweepPlotRequest {
  std::string stat, param;
  std::vector<std::string> by;  // a line per combination of their values; with cases, `case` first
  std::string facet;
  std::vector<std::string> where;  // --where COLUMN=VALUE: the rows kept (tables::RowFilter)
  std::vector<std::string> cases;  // --case NAME:COLUMN=VALUE,...: named sets of rows (tables::RowCases)
};

struct SweepPoint {
  double x = 0;
  study::SampleSummary summary;  // of the values given (of a first passage: the runs that reached it)
  std::optional<study::FirstPassageSummary> passage;  // of every run, for a first passage
};

// True for a statistic that is a first generation at which something happened, left
// empty where it never did (ColumnInfo::firstPassage).
bool IsFirstPassage(std::string_view statistic);

struct SweepLine {
  std::vector<std::string> by;     // the --by columns' values (none without --by)
  std::vector<SweepPoint> points;  // by increasing x
};

struct SweepFacet {
  std::string facet;  // the --facet value (empty without --facet)
  std::vector<SweepLine> lines;
};

// The --by columns of a request: its own, with `case` first where cases are named and it is
// not already --by or --facet.
std::vector<std::string> LineColumns(const SweepPlotRequest& request);

// Reads the rest of `csv` (a sweep summary). Refuses a --stat that is no statistic, a
// --param that holds text or takes one value, a column named twice, a bad value (with
// its line) and columns that vary within a point.
std::optional<std::string> ReadSweepPoints(tables::CsvReader& csv, const SweepPlotRequest& request,
                                           std::vector<SweepFacet>& facets);

}  // namespace vantorel::pictures
