#pragma once
// A statistic of a sweep summary at each value of a swept parameter: the replicates'
// mean and spread per point, one line per value of `--by` and one panel per value of
// `--facet`. Rows are grouped by RowGroups, so no column is pooled unnoticed.
#include <optional>
#include <string>
#include <vector>

#include "SampleSummary.h"
#include "CsvReader.h"

namespace vantorel::cli {

struct SweepPlotRequest {
  std::string stat, param, by, facet;
  std::vector<std::string> where;  // --where COLUMN=VALUE: the rows kept (RowFilter)
};

struct SweepPoint {
  double x = 0;
  study::SampleSummary summary;
};

struct SweepLine {
  std::string by;                  // the --by value (empty without --by)
  std::vector<SweepPoint> points;  // by increasing x
};

struct SweepFacet {
  std::string facet;  // the --facet value (empty without --facet)
  std::vector<SweepLine> lines;
};

// Reads the rest of `csv` (a sweep summary). Refuses a --stat that is no statistic, a
// --param that holds text or takes one value, a column named twice, a bad value (with
// its line) and columns that vary within a point.
std::optional<std::string> ReadSweepPoints(CsvReader& csv, const SweepPlotRequest& request,
                                           std::vector<SweepFacet>& facets);

}  // namespace vantorel::cli
