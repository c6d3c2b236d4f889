#include "SummaryTable.h"

#include <algorithm>
#include <functional>

#include "ColumnKinds.h"
#include "CsvReader.h"
#include "GroupOrder.h"
#include "RowGroups.h"
#include "RunStatistics.h"
#include "SummaryRows.h"
#include "SampleSummary.h"
#include "TrajectoryRows.h"
#include "WindowStatistics.h"

namespace vantorel::cli {
namespace {

// Rows to summarize, one at a time: (fields, line) until the callback has seen them all.
using RowVisitor = std::function<std::optional<std::string>(const std::vector<std::string_view>&, int64_t)>;
using RowSource = std::function<std::optional<std::string>(const RowVisitor&)>;

struct Column {
  std::string name;
  size_t index;
  ValueKind kind;
};

// Per group and statistic: the values present, and how many rows left it empty.
struct Values {
  std::vector<double> present;
  int64_t empty = 0;
};

std::optional<std::string> ChooseStats(const SummaryRequest& o, const std::vector<std::string>& header,
                                       std::vector<Column>& stats) {
  const auto find = [&](const std::string& name) { return std::find(header.begin(), header.end(), name); };
  std::vector<std::string> names = o.stats;
  if (names.empty()) {
    for (const std::string& name : DefaultSummaryStats()) {
      if (find(name) != header.end()) names.emplace_back(name);
    }
    if (names.empty()) return o.input + ": none of the usual statistic columns is there; name some with --stat";
  }
  for (const std::string& name : names) {
    const std::optional<ValueKind> kind = StatisticKind(name);
    if (!kind) return "--stat " + name + ": not a statistic column (e.g. " + DefaultSummaryStats().front() + ")";
    const auto at = find(name);
    if (at == header.end()) return "--stat " + name + ": no such column in " + o.input;
    for (const Column& c : stats) {
      if (c.name == name) return "--stat " + name + ": named twice";
    }
    stats.push_back({name, static_cast<size_t>(at - header.begin()), *kind});
  }
  return std::nullopt;
}

void AddStatColumns(TextTable& table, const std::string& stat) {
  for (const char* suffix : {"_n", "_mean", "_sd", "_se", "_ci_low", "_ci_high"}) table.header.push_back(stat + suffix);
  if (IsFirstReached(stat)) {
    table.header.push_back(stat + "_reached");
    table.header.push_back(stat + "_median");
  }
}

void AddStatCells(std::vector<std::string>& row, const std::string& stat, const Values& values, TableFormat format) {
  const study::SampleSummary s = study::Summarize(values.present);
  row.push_back(std::to_string(s.n));
  for (const std::optional<double>& v : {s.mean, s.sd, s.se, s.ciLow, s.ciHigh}) row.push_back(TableNumber(v, format));
  if (IsFirstReached(stat)) {
    // An empty first majority is a run that never reached one: the share of runs that did,
    // and the median generation among them.
    const double rows = static_cast<double>(s.n + values.empty);
    row.push_back(
        TableNumber(rows > 0 ? std::optional<double>(static_cast<double>(s.n) / rows) : std::nullopt, format));
    row.push_back(TableNumber(s.median, format));
  }
}

std::optional<std::string> Summarize(const SummaryRequest& o, const std::vector<std::string>& header,
                                     const RowSource& rows, TextTable& table) {
  const std::optional<TableFormat> format = ParseTableFormat(o.format);
  if (!format) return "--format " + o.format + ": must be csv, markdown or latex";
  std::vector<Column> stats;
  if (auto error = ChooseStats(o, header, stats)) return error;
  std::vector<GroupingColumn> grouping;
  for (const std::string& name : o.by) grouping.push_back({"--by", name});
  RowGroups groups;
  if (auto error = RowGroups::Make(header, grouping, groups)) return error;
  for (const GroupingColumn& g : grouping) {
    if (StatisticKind(g.name)) return "--by " + g.name + ": a statistic, not a setting to group by";
  }

  std::vector<std::vector<Values>> values;  // [group][stat]
  const auto problem =
      rows([&](const std::vector<std::string_view>& fields, int64_t line) -> std::optional<std::string> {
        const size_t group = groups.Add(fields, line);
        if (group == values.size()) values.emplace_back(stats.size());
        for (size_t s = 0; s < stats.size(); ++s) {
          const std::string_view text = fields[stats[s].index];
          if (text.empty()) {
            ++values[group][s].empty;
            continue;
          }
          double v = 0;
          if (auto bad = ReadValue(stats[s].name, text, stats[s].kind, v)) {
            return o.input + ": line " + std::to_string(line) + ": " + *bad;
          }
          values[group][s].present.push_back(v);
        }
        return std::nullopt;
      });
  if (problem) return problem;
  if (groups.size() == 0) return o.input + ": the file holds no rows";
  const auto byMore = [&](const std::vector<std::string>& varied) {
    std::string list;
    for (const std::string& name : o.by) list += (list.empty() ? "" : ",") + name;
    for (const std::string& name : varied) list += (list.empty() ? "" : ",") + name;
    return "--by " + list;
  };
  if (auto pooled = groups.PoolingProblem(byMore)) return pooled;

  table = TextTable();
  table.header = o.by;
  table.header.push_back("rows");
  for (const Column& c : stats) AddStatColumns(table, c.name);
  table.numeric.assign(o.by.size(), false);
  table.numeric.resize(table.header.size(), true);
  for (size_t group : GroupOrder(groups)) {
    std::vector<std::string> row = groups.Key(group);
    row.push_back(std::to_string(groups.Rows(group)));
    for (size_t s = 0; s < stats.size(); ++s) AddStatCells(row, stats[s].name, values[group][s], *format);
    table.rows.push_back(std::move(row));
  }
  return std::nullopt;
}

// Every row of the rest of `csv`, then its error if it stopped at a malformed one.
RowSource RowsOf(CsvReader& csv) {
  return [&csv](const RowVisitor& visit) -> std::optional<std::string> {
    std::vector<std::string_view> fields;
    while (csv.Next(fields)) {
      if (auto problem = visit(fields, csv.line())) return problem;
    }
    if (!csv.error().empty()) return csv.error();
    return std::nullopt;
  };
}

}  // namespace

std::vector<std::string> DefaultSummaryStats() {
  std::vector<std::string> names;
  for (const study::Statistic& s : study::Statistics()) {
    if (s.reduction == study::Reduction::Mean || s.reduction == study::Reduction::ShareAbove) {
      names.push_back(s.info.name);
    }
  }
  return names;
}

bool IsFirstReached(const std::string& name) {
  const study::Statistic* s = study::FindStatistic(name);
  return s != nullptr && s->reduction == study::Reduction::FirstAbove;
}

std::optional<std::string> SummarizeFile(const SummaryRequest& o, TextTable& table) {
  CsvReader csv;
  if (!csv.Open(o.input)) return csv.error();
  const FileKind kind = KindOf(csv.header());
  if (kind == FileKind::SweepSummary) {
    if (o.burnIn != 0) {
      return "--burn-in applies to run files; a sweep's statistics take theirs from `sweep --burn-in`";
    }
    // Checked as a summary's rows: known columns, each task once, settings as numbers.
    SummaryRowCheck check;
    if (auto problem = check.Bind(csv)) return problem;
    const RowSource rows = RowsOf(csv);
    return Summarize(
        o, csv.header(),
        [&](const RowVisitor& visit) {
          return rows([&](const std::vector<std::string_view>& fields, int64_t line) -> std::optional<std::string> {
            if (auto problem = check.Check(csv, fields)) return problem;
            return visit(fields, line);
          });
        },
        table);
  }
  if (kind != FileKind::Population) {
    return o.input +
           ": expected a summary written by `vantorel-cli sweep` or population rows written by "
           "`vantorel-cli run` (without --per-group)";
  }
  if (o.burnIn < 0) return "--burn-in " + std::to_string(o.burnIn) + ": must be 0 or more";
  study::RunStatistics statistics(o.burnIn);
  const auto add = [&](const PopulationRow& row) { statistics.Add(row.run, row.generation, row.point, csv.line()); };
  if (auto problem = ReadPopulationRows(csv, add)) return problem;
  study::RunStatisticsTable runs;
  if (auto problem = statistics.Table(csv.path(), runs)) return problem;
  return Summarize(
      o, runs.header,
      [&](const RowVisitor& visit) -> std::optional<std::string> {
        std::vector<std::string_view> fields;
        for (size_t r = 0; r < runs.rows.size(); ++r) {
          fields.assign(runs.rows[r].begin(), runs.rows[r].end());
          if (auto problem = visit(fields, runs.lines[r])) return problem;
        }
        return std::nullopt;
      },
      table);
}

std::optional<std::string> VariedSettings(const std::string& path, std::vector<std::string>& columns) {
  CsvReader csv;
  if (!csv.Open(path)) return csv.error();
  if (KindOf(csv.header()) != FileKind::SweepSummary) return path + ": not a summary written by `vantorel-cli sweep`";
  RowGroups all;
  if (auto error = RowGroups::Make(csv.header(), {}, all)) return error;
  if (auto problem = RowsOf(csv)([&](const std::vector<std::string_view>& fields, int64_t line) {
        all.Add(fields, line);
        return std::optional<std::string>();
      })) {
    return problem;
  }
  columns = all.VariedColumns();
  return std::nullopt;
}

}  // namespace vantorel::cli
