#include "SummarizeCommand.h"

#include <algorithm>
#include <functional>

#include <CLI/CLI.hpp>

#include "Arguments.h"
#include "Messages.h"
#include "RunStatistics.h"
#include "SampleSummary.h"
#include "ColumnKinds.h"
#include "CsvReader.h"
#include "GroupOrder.h"
#include "RowGroups.h"
#include "StagedFiles.h"
#include "SummaryRows.h"
#include "TextTable.h"
#include "TrajectoryRows.h"
#include "WindowStatistics.h"

namespace vantorel::cli {
namespace {

// Summed up unless --stat says otherwise: the window's means and shares.
std::vector<std::string> DefaultStats() {
  std::vector<std::string> names;
  for (const study::Statistic& s : study::Statistics()) {
    if (s.reduction == study::Reduction::Mean || s.reduction == study::Reduction::ShareAbove) {
      names.push_back(s.info.name);
    }
  }
  return names;
}

// A first generation above a threshold is empty for a run that never got there: such a
// statistic also gets the share of rows that did and their median.
bool IsFirstReached(const std::string& name) {
  const study::Statistic* s = study::FindStatistic(name);
  return s != nullptr && s->reduction == study::Reduction::FirstAbove;
}

std::string CommaList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  return list;
}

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

std::optional<std::string> ChooseStats(const SummarizeOptions& o, const std::vector<std::string>& header,
                                       std::vector<Column>& stats) {
  const auto find = [&](const std::string& name) { return std::find(header.begin(), header.end(), name); };
  std::vector<std::string> names = o.stats;
  if (names.empty()) {
    for (const std::string& name : DefaultStats()) {
      if (find(name) != header.end()) names.emplace_back(name);
    }
    if (names.empty()) return o.input + ": none of the usual statistic columns is there; name some with --stat";
  }
  for (const std::string& name : names) {
    const std::optional<ValueKind> kind = StatisticKind(name);
    if (!kind) return "--stat " + name + ": not a statistic column (e.g. " + DefaultStats().front() + ")";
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

int Summarize(const SummarizeOptions& o, const std::vector<std::string>& header, const RowSource& rows) {
  const std::optional<TableFormat> format = ParseTableFormat(o.format);
  if (!format) return Refuse("--format " + o.format + ": must be csv, markdown or latex");
  std::vector<Column> stats;
  if (auto error = ChooseStats(o, header, stats)) return Refuse(*error);
  std::vector<GroupingColumn> grouping;
  for (const std::string& name : o.by) grouping.push_back({"--by", name});
  RowGroups groups;
  if (auto error = RowGroups::Make(header, grouping, groups)) return Refuse(*error);
  for (const GroupingColumn& g : grouping) {
    if (StatisticKind(g.name)) return Refuse("--by " + g.name + ": a statistic, not a setting to group by");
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
  if (problem) return Refuse(*problem);
  if (groups.size() == 0) return Refuse(o.input + ": the file holds no rows");
  const auto byMore = [&](const std::vector<std::string>& varied) {
    std::string list;
    for (const std::string& name : o.by) list += (list.empty() ? "" : ",") + name;
    for (const std::string& name : varied) list += (list.empty() ? "" : ",") + name;
    return "--by " + list;
  };
  if (auto pooled = groups.PoolingProblem(byMore)) return Refuse(*pooled);

  TextTable table;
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
  const std::string text = FormatTable(table, *format);
  if (o.output.empty() || o.output == "-") {
    if (WriteStandardOutput(text)) return 0;
    Tell("the summary could not be written to standard output");
    return 1;
  }
  StagedFiles files;
  if (!files.Stage("--output", o.output, text) || !files.Commit()) {
    Tell(files.error());
    return 1;
  }
  return 0;
}

}  // namespace

CLI::App* AddSummarizeCommand(CLI::App& app, SummarizeOptions& o) {
  CLI::App* cmd = app.add_subcommand(
      "summarize", "Sum up the replicates of a sweep summary (or the runs of a run file) per group of rows");
  std::vector<std::string> firstReached;
  for (const study::Statistic& s : study::Statistics()) {
    if (IsFirstReached(s.info.name)) firstReached.push_back(s.info.name);
  }
  cmd->footer(
      "For each statistic: n, mean, standard deviation (n - 1), standard error and a 95 % confidence\n"
      "interval from Student's t; for " +
      CommaList(firstReached) +
      " also the share of rows that reached a\n"
      "majority and the median generation among them. Columns that vary within a group (other than\n"
      "task, replicate, run, the stream states, draws and the statistics) are refused, not pooled.");
  cmd->add_option("input", o.input, "CSV written by `sweep`, or population rows written by `run`")->required();
  cmd->add_option("--by", o.by, "one output row per combination of these columns (comma list or repeated)")
      ->type_name("COLUMN")
      ->delimiter(',');
  cmd->add_option("--stat", o.stats, "statistic columns to summarize (default: " + CommaList(DefaultStats()) + ")")
      ->type_name("COLUMN")
      ->delimiter(',');
  cmd->add_option("--burn-in", o.burnIn, "run files: the statistics cover generations G and later")
      ->type_name("G")
      ->transform(WholeNumber("--burn-in", 0, INT32_MAX))
      ->capture_default_str();
  cmd->add_option("--format", o.format, "csv, markdown or latex")->capture_default_str();
  cmd->add_option("--output", o.output, "file to write (default: standard output)")->type_name("FILE");
  return cmd;
}

int ExecuteSummarize(const SummarizeOptions& o) {
  CsvReader csv;
  if (!csv.Open(o.input)) return Refuse(csv.error());
  const FileKind kind = KindOf(csv.header());
  if (kind == FileKind::SweepSummary) {
    if (o.burnIn != 0) {
      return Refuse("--burn-in applies to run files; a sweep's statistics take theirs from `sweep --burn-in`");
    }
    SummaryRowCheck check;
    if (auto problem = check.Bind(csv)) return Refuse(*problem);
    return Summarize(o, csv.header(), [&](const RowVisitor& visit) -> std::optional<std::string> {
      std::vector<std::string_view> fields;
      while (csv.Next(fields)) {
        if (auto problem = check.Check(csv, fields)) return problem;
        if (auto problem = visit(fields, csv.line())) return problem;
      }
      if (!csv.error().empty()) return csv.error();
      return std::nullopt;
    });
  }
  if (kind != FileKind::Population) {
    return Refuse(o.input +
                  ": expected a summary written by `vantorel-cli sweep` or population rows written by "
                  "`vantorel-cli run` (without --per-group)");
  }
  if (o.burnIn < 0) return Refuse("--burn-in " + std::to_string(o.burnIn) + ": must be 0 or more");
  study::RunStatistics statistics(o.burnIn);
  const auto add = [&](const PopulationRow& row) { statistics.Add(row.run, row.generation, row.point, csv.line()); };
  if (auto problem = ReadPopulationRows(csv, add)) return Refuse(*problem);
  study::RunStatisticsTable table;
  if (auto problem = statistics.Table(csv.path(), table)) return Refuse(*problem);
  return Summarize(o, table.header, [&](const RowVisitor& visit) -> std::optional<std::string> {
    std::vector<std::string_view> fields;
    for (size_t r = 0; r < table.rows.size(); ++r) {
      fields.assign(table.rows[r].begin(), table.rows[r].end());
      if (auto problem = visit(fields, table.lines[r])) return problem;
    }
    return std::nullopt;
  });
}

}  // namespace vantorel::cli
