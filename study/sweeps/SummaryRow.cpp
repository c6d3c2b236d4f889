/*
 * Turns sweep tasks and their results into lines of CSV text, and recognises header lines laid out
 * the same way. The columns come from the SummaryColumns() table, so the header, the two halves of
 * a row and the header checks stay in step without lists of their own. A row is made in two parts
 * to be joined as text: TaskRowPrefix writes up to the first statistic and ends with a comma, and
 * TaskRowRest goes on from that statistic to the newline.
 */
#include "SummaryRow.h"

#include <algorithm>

#include "ModelOptions.h"
#include "NumberFormat.h"
#include "StreamChoice.h"
#include "SummaryColumns.h"
#include "TrajectoryCsv.h"

namespace vantorel::study {
namespace {

// Also true for the columns after the statistics, such as Wars and Draws, so callers must combine
// it with position: one stops at the first statistic, the other starts there.
bool Identifying(const SummaryColumn& column) { return column.source != SummarySource::Statistic; }

}  // namespace

std::string SummaryHeader(std::span<const Statistic> own) {
  std::string header;
  for (const SummaryColumn& c : SummaryColumns()) header += (header.empty() ? "" : ",") + c.info.name;
  for (const Statistic& s : own) header += "," + s.info.name;
  return header + "\n";
}

bool IsSummaryHeader(std::string_view line) {
  static const std::string builtIn = SummaryHeader().substr(0, SummaryHeader().size() - 1);
  if (!line.starts_with(builtIn)) return false;
  line.remove_prefix(builtIn.size());
  // Each pass takes a comma and the name after it. Text that merely lengthens the last built-in
  // name fails here for want of a comma.
  while (!line.empty()) {
    if (line.front() != ',') return false;
    line.remove_prefix(1);
    const std::string_view name = line.substr(0, line.find(','));
    if (FindOwnStatisticColumn(name) == nullptr) return false;
    line.remove_prefix(name.size());
  }
  return true;
}

std::vector<std::string> ColumnsAddedSince(std::string_view line) {
  const std::span<const SummaryColumn> columns = SummaryColumns();
  std::vector<std::string> added;
  size_t next = 0;   // the first built-in column not met yet
  bool own = false;  // an own statistic met: only own statistics follow
  // The <= lets an empty name after a trailing comma be examined instead of dropped. After the
  // last name, start is line.size() + 1, which ends the loop.
  for (size_t start = 0; start <= line.size();) {
    const size_t end = std::min(line.find(',', start), line.size());
    const std::string_view name = line.substr(start, end - start);
    start = end + 1;
    size_t at = next;
    while (at < columns.size() && columns[at].info.name != name) ++at;
    // With built-in columns A, B, C and the line "A,C", A moves next to 1, C is found at 2, so B
    // is added and next becomes 3. The search starts at next, so a repeated or misplaced column is
    // not found and must pass as an own statistic or end the scan.
    if (!own && at < columns.size()) {
      for (; next < at; ++next) added.push_back(columns[next].info.name);
      next = at + 1;
    } else if (FindOwnStatisticColumn(name) != nullptr) {
      own = true;
    } else {
      return {};  // no column of a summary, or a built-in one out of its place
    }
  }
  for (; next < columns.size(); ++next) added.push_back(columns[next].info.name);
  return added;
}

std::string EarlierVersionText(const std::vector<std::string>& added) {
  std::string list;
  for (const std::string& name : added) list += (list.empty() ? "" : ", ") + name;
  return std::string("written by an earlier version (no column") + (added.size() > 1 ? "s " : " ") + list +
         ", which this version writes)";
}

std::string SwitchesColumn(const std::vector<study::SwitchChange>& changes) {
  std::string text;
  for (const study::SwitchChange& change : changes) {
    if (!text.empty()) text += ' ';
    text += std::to_string(change.generation) + ":";
    bool first = true;
    for (const Institution i : kInstitutions) {
      const std::optional<bool>& set = change.set[Index(i)];
      // No value in this change is not the same as off, so the institution is left out of the
      // text.
      if (!set) continue;
      text += std::string(first ? "" : ";") + Info(i).shortName + "=" + (*set ? "on" : "off");
      first = false;
    }
  }
  return text;
}

std::string TaskRowPrefix(const study::SweepTask& task, const std::string& switches, RandomStream::Kind kind,
                          const std::string& startState) {
  std::string row;
  for (const SummaryColumn& c : SummaryColumns()) {
    // Relies on the table keeping the identifying columns ahead of the first statistic. What
    // c.index counts depends on the source: model options in one case, starting switches in
    // another.
    if (!Identifying(c)) break;
    switch (c.source) {
      case SummarySource::Task:
        AppendInt(row, task.number);
        break;
      case SummarySource::ModelOption:
        row += FormatField(ModelOptions()[c.index], task.params);
        break;
      case SummarySource::StartsOn:
        row += task.params.startingSwitches.on[c.index] ? "on" : "off";
        break;
      case SummarySource::Switches:
        row += switches;
        break;
      case SummarySource::Replicate:
        AppendInt(row, task.replicate);
        break;
      case SummarySource::Rng:
        row += RngName(kind);
        break;
      case SummarySource::StartState:
        row += startState;
        break;
      default:
        break;  // not before the first statistic
    }
    row += ',';
  }
  return row;
}

void AppendStatistic(std::string& row, const ColumnInfo& column, std::optional<double> value) {
  // An undefined value adds no text. The callers have already added the comma or the cell, so the
  // field keeps its place.
  if (value) AppendValue(row, column, *value);
}

std::string TaskRowRest(const TaskFigures& figures) {
  std::string row;
  bool started = false;
  for (const SummaryColumn& c : SummaryColumns()) {
    // Once started, Identifying is no longer asked, so the columns after the statistics are
    // written too. The first one gets no comma because the prefix already ended with it.
    if (!started && Identifying(c)) continue;
    if (started) row += ',';
    started = true;
    switch (c.source) {
      case SummarySource::Statistic:
        AppendStatistic(row, c.info, figures.statistics.Value(c.index));
        break;
      case SummarySource::Wars:
        AppendInt(row, figures.wars);
        break;
      case SummarySource::FinalState:
        row += figures.finalState;
        break;
      case SummarySource::Draws:
        row += std::to_string(figures.draws);
        break;
      default:
        break;  // identifying columns come before the first statistic
    }
  }
  // The tally holds the sweep's own statistics after the built-in ones: with 10 built in and 2
  // own, this writes 10 and 11.
  for (size_t i = Statistics().size(); i < figures.statistics.size(); ++i) {
    row += ',';
    AppendStatistic(row, figures.statistics.statistic(i).info, figures.statistics.Value(i));
  }
  return row + "\n";
}

std::vector<std::string> RunStatisticsCells(const PopulationRow& last, const StatisticsTally& statistics) {
  std::vector<std::string> cells;
  for (const TrajectoryColumn& c : TrajectoryColumns()) {
    if (!c.info.In(OutputFile::RunStatistics)) continue;
    cells.emplace_back();
    AppendValue(cells.back(), c.info, c.population.get(last, c.institution));
  }
  for (size_t i = 0; i < Statistics().size(); ++i) {
    cells.emplace_back();
    AppendStatistic(cells.back(), Statistics()[i].info, statistics.Value(i));
  }
  return cells;
}

}  // namespace vantorel::study
