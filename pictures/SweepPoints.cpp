/*
 * Reads a sweep's summary and gathers one statistic into facets, each with lines of points along
 * the swept parameter. Every option is checked against the header before any row is read. Each row
 * then passes through the cases, the filter and the grouping, and its value joins the group that
 * shares its parameter, line and facet values. After the last row, groups that would pool
 * different settings are refused, and the rest are sorted, summarized and cut into facets and
 * lines.
 */
#include "SweepPoints.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>

#include "ColumnKinds.h"
#include "GroupOrder.h"
#include "RowCases.h"
#include "RowFilter.h"
#include "RowGroups.h"
#include "SummaryColumns.h"
#include "SummaryRows.h"

namespace vantorel::pictures {

// A name that the registry does not know counts as no first passage.
bool IsFirstPassage(std::string_view statistic) {
  const ColumnInfo* info = study::FindStudyColumn(statistic);
  return info != nullptr && info->firstPassage;
}

std::vector<std::string> LineColumns(const SweepPlotRequest& request) {
  std::vector<std::string> by = request.by;
  // Cases draw lines of their own unless they already make the facets or are listed among the
  // columns. They go first, so lines sort by case before anything else.
  if (!request.cases.empty() && request.facet != tables::kCaseColumn &&
      std::find(by.begin(), by.end(), tables::kCaseColumn) == by.end()) {
    by.insert(by.begin(), tables::kCaseColumn);
  }
  return by;
}

std::optional<std::string> ReadSweepPoints(tables::CsvReader& csv, const SweepPlotRequest& request,
                                           std::vector<SweepFacet>& facets) {
  // The header first: it makes the statistics of one's own that the record lists known.
  tables::SummaryRowCheck check;
  if (auto problem = check.Bind(csv)) return problem;
  const int statColumn = csv.Column(request.stat);
  if (statColumn < 0) return "--stat " + request.stat + ": no such column in the summary";
  const std::optional<ValueKind> kind = tables::StatisticKind(request.stat);
  if (!kind) return "--stat " + request.stat + ": not a statistic column (e.g. final_altruist_share, mean_tax_rate)";
  tables::RowCases cases;
  if (auto error = tables::RowCases::Make(csv.header(), request.cases, cases)) return error;
  // From here on the header is the one that includes the cases, so the filter and the groups must
  // be given `fields`, not the raw `row`.
  const std::vector<std::string>& header = cases.Header();
  const std::vector<std::string> by = LineColumns(request);
  // The order matters: the parameter comes first, the line columns next and the facet last, and
  // byOf and facetOf below pick the parts of a group's key by these places. Each name travels with
  // its option so that a refusal can say which one to change.
  std::vector<tables::GroupingColumn> grouping{{"--param", request.param}};
  for (const std::string& name : by) grouping.push_back({name == tables::kCaseColumn ? "--case" : "--by", name});
  if (!request.facet.empty()) grouping.push_back({"--facet", request.facet});
  for (const tables::GroupingColumn& g : grouping) {
    if (tables::StatisticKind(g.name)) return g.option + " " + g.name + ": a statistic, not a setting of the sweep";
  }
  tables::RowFilter filter;
  if (auto error = tables::RowFilter::Make(header, request.where, filter)) return error;
  tables::RowGroups groups;
  if (auto error = tables::RowGroups::Make(header, grouping, groups)) return error;

  std::vector<std::vector<double>> values;
  // A first passage's runs that never reached it, per point: censored at their end (the
  // runs of one point have one length, their settings alike), not missing.
  std::vector<int64_t> notReached;
  const bool firstPassage = IsFirstPassage(request.stat);
  std::vector<double> xs;
  std::vector<std::string_view> row, fields;
  const size_t paramColumn = static_cast<size_t>(csv.Column(request.param));
  while (csv.Next(row)) {
    if (auto problem = check.Check(csv, row)) return problem;
    if (cases.empty()) {
      // Without cases the row is used as it is, and the swap hands it over without copying.
      fields.swap(row);
    } else {
      std::optional<size_t> found;
      if (auto overlap = cases.Find(row, csv.line(), found)) return csv.path() + ": " + *overlap;
      // A row that belongs to no case is left out of the picture without a message.
      if (!found) continue;
      cases.Extend(row, *found, fields);
    }
    if (!filter.Keeps(fields)) continue;
    const size_t group = groups.Add(fields, csv.line());
    // A group number equal to the count so far means a new group. `values`, `notReached` and `xs`
    // grow together here and are all indexed by that number. The parameter is parsed only once for
    // each group, as it is part of the key and so the same in all its rows.
    if (group == values.size()) {
      double x = 0;
      if (!tables::ParseNumber(fields[paramColumn], x)) {
        return csv.Where() + "--param " + request.param + " holds \"" + std::string(fields[paramColumn]) +
               "\", not a number: the x axis needs numbers (a text column can be --by or --facet)";
      }
      values.emplace_back();
      notReached.push_back(0);
      xs.push_back(x);
    }
    const std::string_view text = fields[static_cast<size_t>(statColumn)];
    if (text.empty()) {
      // Undefined for this task (e.g. no correlation of a constant series), or a first
      // passage that never came.
      if (firstPassage) ++notReached[group];
      // The group has been made by now, so a point whose fields are all empty still appears, with
      // no values to summarize.
      continue;
    }
    double v = 0;
    if (auto bad = tables::ReadValue(request.stat, text, *kind, v)) return csv.Where() + *bad;
    values[group].push_back(v);
  }
  // The loop also ends when reading fails, so this must be ruled out before the groups are trusted
  // to be complete.
  if (!csv.error().empty()) return csv.error();
  if (groups.size() == 0) {
    // An empty result is explained by the filter first, then by the cases, and only then by the
    // file itself.
    if (!filter.empty()) return csv.path() + ": no row is kept by " + filter.Text();
    if (!cases.empty()) return csv.path() + ": no row is in any --case";
    return csv.path() + ": the file holds no rows to plot";
  }
  // Words the advice for settings that vary within a point. With no --by or --facet given and `a`
  // and `b` varying, it reads "--by a and --facet b (or --by a,b)"; once a facet is taken, only a
  // longer --by is offered. `varied` must not be empty, as its first name is used.
  const auto suggest = [&](const std::vector<std::string>& varied) {
    std::string list;
    for (const std::string& name : request.by) list += name + ",";
    for (const std::string& name : varied) list += name + ",";
    list.pop_back();
    if (request.by.empty() && varied.size() > 1 && request.facet.empty()) {
      return "--by " + varied.front() + " and --facet " + varied[1] + " (or --by " + list + ")";
    }
    if (request.facet.empty()) return "--facet " + varied.front() + " or --by " + list;
    return "--by " + list;
  };
  if (auto pooled = groups.PoolingProblem(suggest)) return pooled;
  // Counts distinct values over all lines and facets together, so a single line may still have
  // only one point.
  if (std::set<double>(xs.begin(), xs.end()).size() < 2) {
    return "--param " + request.param + ": takes only one value in the summary; choose a column that the sweep varies";
  }

  // Facets and lines sorted by value, points by x.
  std::vector<size_t> order(groups.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto facetOf = [&](size_t g) { return request.facet.empty() ? std::string() : groups.Key(g).back(); };
  const auto byOf = [&](size_t g) {
    const auto& key = groups.Key(g);
    return std::vector<std::string>(key.begin() + 1, key.begin() + 1 + static_cast<std::ptrdiff_t>(by.size()));
  };
  const auto orderOf = [&](const std::string& column) {
    // Cases are compared with their list of names as the order; other columns pass none.
    return column == tables::kCaseColumn ? &cases.Names() : nullptr;
  };
  // Sorts group numbers rather than the groups, so the arrays indexed by them stay as they are.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const std::vector<std::string>* facetOrder = orderOf(request.facet);
    if (facetOf(a) != facetOf(b)) return tables::ValueBefore(facetOf(a), facetOf(b), facetOrder);
    const auto x = byOf(a), y = byOf(b);
    for (size_t i = 0; i < by.size(); ++i) {
      if (x[i] != y[i]) return tables::ValueBefore(x[i], y[i], orderOf(by[i]));
    }
    return xs[a] < xs[b];
  });
  for (size_t g : order) {
    // Comparing with the last facet, and below with the last line, is enough because the sort has
    // put equal ones next to each other. `facets` should come in empty, or a last facet of the
    // same name would be continued.
    if (facets.empty() || facets.back().facet != facetOf(g)) facets.push_back({facetOf(g), {}});
    std::vector<SweepLine>& lines = facets.back().lines;
    if (lines.empty() || lines.back().by != byOf(g)) lines.push_back({byOf(g), {}});
    SweepPoint point{xs[g], study::Summarize(values[g]), std::nullopt};
    // A first passage also needs the count of runs that never reached it, which the plain summary
    // of `values` cannot show.
    if (firstPassage) point.passage = study::SummarizeFirstPassage(values[g], notReached[g]);
    lines.back().points.push_back(std::move(point));
  }
  return std::nullopt;
}

}  // namespace vantorel::pictures
