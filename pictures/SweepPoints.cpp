#include "SweepPoints.h"

#include <algorithm>
#include <set>

#include "ColumnKinds.h"
#include "GroupOrder.h"
#include "RowFilter.h"
#include "RowGroups.h"
#include "SummaryRows.h"

namespace vantorel::cli {

std::optional<std::string> ReadSweepPoints(CsvReader& csv, const SweepPlotRequest& request,
                                           std::vector<SweepFacet>& facets) {
  const int statColumn = csv.Column(request.stat);
  if (statColumn < 0) return "--stat " + request.stat + ": no such column in the summary";
  const std::optional<ValueKind> kind = StatisticKind(request.stat);
  if (!kind) return "--stat " + request.stat + ": not a statistic column (e.g. final_altruist_share, mean_tax_rate)";
  std::vector<GroupingColumn> grouping{{"--param", request.param}};
  if (!request.by.empty()) grouping.push_back({"--by", request.by});
  if (!request.facet.empty()) grouping.push_back({"--facet", request.facet});
  for (const GroupingColumn& g : grouping) {
    if (StatisticKind(g.name)) return g.option + " " + g.name + ": a statistic, not a setting of the sweep";
  }
  RowFilter filter;
  if (auto error = RowFilter::Make(csv.header(), request.where, filter)) return error;
  RowGroups groups;
  if (auto error = RowGroups::Make(csv.header(), grouping, groups)) return error;

  std::vector<std::vector<double>> values;
  std::vector<double> xs;
  std::vector<std::string_view> fields;
  const size_t paramColumn = static_cast<size_t>(csv.Column(request.param));
  SummaryRowCheck check;
  if (auto problem = check.Bind(csv)) return problem;
  while (csv.Next(fields)) {
    if (auto problem = check.Check(csv, fields)) return problem;
    if (!filter.Keeps(fields)) continue;
    const size_t group = groups.Add(fields, csv.line());
    if (group == values.size()) {
      double x = 0;
      if (!ParseNumber(fields[paramColumn], x)) {
        return csv.Where() + "--param " + request.param + " holds \"" + std::string(fields[paramColumn]) +
               "\", not a number: the x axis needs numbers (a text column can be --by or --facet)";
      }
      values.emplace_back();
      xs.push_back(x);
    }
    const std::string_view text = fields[static_cast<size_t>(statColumn)];
    if (text.empty()) continue;  // undefined for this task (e.g. no first majority)
    double v = 0;
    if (auto bad = ReadValue(request.stat, text, *kind, v)) return csv.Where() + *bad;
    values[group].push_back(v);
  }
  if (!csv.error().empty()) return csv.error();
  if (groups.size() == 0) {
    if (!filter.empty()) return csv.path() + ": no row is kept by " + filter.Text();
    return csv.path() + ": the file holds no rows to plot";
  }
  const auto suggest = [&](const std::vector<std::string>& varied) {
    if (request.by.empty()) return "--by " + varied.front() + (varied.size() > 1 ? " and --facet " + varied[1] : "");
    if (request.facet.empty()) return "--facet " + varied.front();
    return std::string("--by or --facet");
  };
  if (auto pooled = groups.PoolingProblem(suggest)) return pooled;
  if (std::set<double>(xs.begin(), xs.end()).size() < 2) {
    return "--param " + request.param + ": takes only one value in the summary; choose a column that the sweep varies";
  }

  // Facets and lines sorted by value, points by x.
  std::vector<size_t> order(groups.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto facetOf = [&](size_t g) { return request.facet.empty() ? std::string() : groups.Key(g).back(); };
  const auto byOf = [&](size_t g) { return request.by.empty() ? std::string() : groups.Key(g)[1]; };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (facetOf(a) != facetOf(b)) return KeyValueBefore(facetOf(a), facetOf(b));
    if (byOf(a) != byOf(b)) return KeyValueBefore(byOf(a), byOf(b));
    return xs[a] < xs[b];
  });
  for (size_t g : order) {
    if (facets.empty() || facets.back().facet != facetOf(g)) facets.push_back({facetOf(g), {}});
    std::vector<SweepLine>& lines = facets.back().lines;
    if (lines.empty() || lines.back().by != byOf(g)) lines.push_back({byOf(g), {}});
    lines.back().points.push_back({xs[g], study::Summarize(values[g])});
  }
  return std::nullopt;
}

}  // namespace vantorel::cli
