/*
 * Turns a sweep summary, or population rows first reduced to statistics per run, into a table with
 * a row per group or per contrasted pair of groups. SummarizeFile tells the two kinds of file
 * apart by their header and hands either to Summarize as a RowSource, so grouping, filtering and
 * arithmetic are shared. Summarize settles the request against the header, streams the rows into
 * values per group and statistic, and then has Tables lay out the cells. Problems travel back as
 * text, and an empty optional means success.
 */
#include "SummaryTable.h"

#include <algorithm>
#include <functional>

#include "AbsentColumns.h"
#include "ColumnKinds.h"
#include "Contrast.h"
#include "CsvReader.h"
#include "FirstPassage.h"
#include "GroupOrder.h"
#include "Institution.h"
#include "RowCases.h"
#include "RowFilter.h"
#include "RowGroups.h"
#include "RunStatistics.h"
#include "SummaryRows.h"
#include "SampleSummary.h"
#include "SummaryColumns.h"
#include "TrajectoryRows.h"
#include "Statistics.h"
#include "SweepWindow.h"

namespace vantorel::tables {
namespace {

// Rows to summarize, one at a time: (fields, line) until the callback has seen them all.
using RowVisitor = std::function<std::optional<std::string>(const std::vector<std::string_view>&, int64_t)>;
using RowSource = std::function<std::optional<std::string>(const RowVisitor&)>;

// A statistic to sum up, with where its cell stands in a row and how to read it. The positions
// refer to the header that RowCases gives, so they fit only rows that have been through the same
// RowCases.
struct Column {
  std::string name;
  size_t index;
  ValueKind kind;
  // For a level of an institution: the columns saying whether it was ever on (its
  // starting switch, and the switch schedule), when the file has them.
  std::optional<size_t> startsOn, switches;
  std::string turnsOn;  // "seg=on": the schedule's item that switches it on
};

// Per group and statistic: the values present, how many rows left it empty, and whether
// it does not apply (an institution off throughout the run).
struct Values {
  std::vector<double> present;
  int64_t empty = 0;
  bool notApplicable = false;
};

// The file read, as summarize sees it: a sweep summary, or the run statistics of
// population rows with the measures the rows lack (a file of an earlier version).
struct Source {
  OutputFile file = OutputFile::SweepSummary;
  std::vector<std::string> absentSeries;
};

// The series of population rows that a run statistic is computed from.
std::vector<std::string> SeriesOf(const std::string& statistic) {
  const study::Statistic* s = study::FindStatistic(statistic);
  // An unknown name, or a statistic without a formula, depends on no series here, so
  // AbsentSeriesOf finds nothing missing for it.
  if (s == nullptr || s->formula == nullptr) return {};
  // The call below fills both lists, but only the population one is turned into names.
  std::vector<size_t> population, groups;
  for (const study::WindowReduction& r : s->formula->reductions) {
    for (const study::Term& term : r.terms) study::SeriesOf(term, population, groups);
  }
  std::vector<std::string> series;
  for (size_t i : population) series.push_back(PopulationSeries()[i]->info.name);
  return series;
}

// The absent series a run statistic needs, or nothing.
std::optional<std::string> AbsentSeriesOf(const Source& source, const std::string& statistic) {
  // Stops at the first absent series: one is enough to rule the statistic out and to explain why.
  for (const std::string& series : SeriesOf(statistic)) {
    if (std::find(source.absentSeries.begin(), source.absentSeries.end(), series) != source.absentSeries.end()) {
      return series;
    }
  }
  return std::nullopt;
}

// The statistics asked for, or the usual ones the file has. One that was asked for and is
// not in the file is refused, with why it may be missing; a usual one the file lacks (it
// was written by an earlier version) is left out, and `notes` says so once.
std::optional<std::string> ChooseStats(const SummaryRequest& o, const Source& source,
                                       const std::vector<std::string>& header, std::vector<Column>& stats,
                                       std::vector<std::string>& notes) {
  const auto find = [&](const std::string& name) { return std::find(header.begin(), header.end(), name); };
  std::vector<std::string> names = o.stats;
  // Only the usual statistics may be missing quietly; names given by the user skip this block and
  // are refused in the loop below when the file lacks them.
  if (names.empty()) {
    std::vector<std::string> missing;
    for (const std::string& name : DefaultSummaryStats()) {
      if (find(name) != header.end()) {
        names.emplace_back(name);
      } else if (auto series = AbsentSeriesOf(source, name)) {
        // Several statistics can rest on one absent series, so it is listed once however many it
        // takes away.
        if (std::find(missing.begin(), missing.end(), *series) == missing.end()) missing.push_back(*series);
      } else {
        missing.push_back(name);
      }
    }
    if (names.empty()) return o.input + ": none of the usual statistic columns is there; name some with --stat";
    if (!missing.empty()) {
      // For a sweep summary absentSeries is empty, so `missing` holds the statistics' own names.
      // For population rows it can hold series instead, and the note then has to add what became
      // of the statistics computed from them.
      notes.push_back(source.file == OutputFile::SweepSummary
                          ? AbsentNote(o.input, missing)
                          : AbsentNote(o.input, missing,
                                       std::string("the statistics computed from ") +
                                           (missing.size() > 1 ? "them" : "it") + " are left out"));
    }
  }
  for (const std::string& name : names) {
    const std::optional<ValueKind> kind = StatisticKind(name);
    if (!kind) return "--stat " + name + ": not a statistic column (e.g. " + DefaultSummaryStats().front() + ")";
    const auto at = find(name);
    if (at == header.end()) {
      // The statistic is a real one, but LeaveOutAbsent took its column away; naming the series
      // tells the user what the file itself lacks.
      if (auto series = AbsentSeriesOf(source, name)) {
        return "--stat " + name + ": computed from " + *series + ", which " + o.input +
               " lacks (written by an earlier version, before the column was added)";
      }
      return "--stat " + name + ": no such column in " + o.input + MissingColumnReason(name, source.file);
    }
    for (const Column& c : stats) {
      // Named twice, a statistic would give two sets of columns under the same headers.
      if (c.name == name) return "--stat " + name + ": named twice";
    }
    Column column{name, static_cast<size_t>(at - header.begin()), *kind, {}, {}, {}};
    const study::Statistic* statistic = study::FindStatistic(name);
    // Only a statistic that is an institution's level gets the extra positions. For the others
    // startsOn stays empty, and OffThroughout is then false.
    if (const auto institution = statistic ? study::LevelInstitution(*statistic) : std::nullopt) {
      const InstitutionInfo& info = kInstitutionInfo[*institution];
      const auto startsOn = find(info.name);
      const auto switches = find("switches");
      if (startsOn != header.end()) column.startsOn = static_cast<size_t>(startsOn - header.begin());
      if (switches != header.end()) column.switches = static_cast<size_t>(switches - header.begin());
      column.turnsOn = std::string(info.shortName) + "=on";
    }
    stats.push_back(std::move(column));
  }
  return std::nullopt;
}

// A level of an institution that started off and that no switch turned on.
bool OffThroughout(const Column& c, const std::vector<std::string_view>& fields) {
  // Without the starting switch's column nothing can be said, so the statistic counts as applying.
  if (!c.startsOn || fields[*c.startsOn] != "off") return false;
  // An institution that starts off and has an empty schedule was off throughout; one whose
  // schedule holds "seg=on" anywhere was not. A file without the schedule's column is judged by
  // the start alone.
  return !c.switches || fields[*c.switches].find(c.turnsOn) == std::string_view::npos;
}

// The contrast asked for: COLUMN=A:B.
struct ContrastRequest {
  std::string column, a, b;
};

std::optional<std::string> ParseContrast(const std::string& text, ContrastRequest& contrast) {
  const size_t equals = text.find('=');
  // The colon is looked for after the equals sign, so one inside the column's name does not split
  // the values. In "tax=off:on" equals is 3 and colon 7, which gives "tax", "off" and "on". Only
  // the first such colon splits: "x=1:2:3" compares 1 with 2:3.
  const size_t colon = text.find(':', equals == std::string::npos ? 0 : equals);
  if (equals == std::string::npos || equals == 0 || colon == std::string::npos || colon == equals + 1 ||
      colon + 1 == text.size()) {
    return "--contrast " + text + ": must be COLUMN=A:B, e.g. tax=off:on (the difference B - A)";
  }
  contrast = {text.substr(0, equals), text.substr(equals + 1, colon - equals - 1), text.substr(colon + 1)};
  if (contrast.a == contrast.b) return "--contrast " + text + ": compares a value with itself";
  return std::nullopt;
}

// "0.5100 [0.4800, 0.5400]", or the estimate alone without an interval.
std::string Compact(std::optional<double> estimate, std::optional<double> low, std::optional<double> high,
                    TableFormat format, std::optional<int> digits) {
  if (!estimate) return {};
  std::string text = TableNumber(estimate, format, digits);
  if (low && high) text += " [" + TableNumber(low, format, digits) + ", " + TableNumber(high, format, digits) + "]";
  return text;
}

// Lays out headers and cells per statistic. Each header method and its cell method must agree on
// the number and order of columns, or later cells slide under the wrong header: a summary takes 1
// compact, else 6, or 8 for a first passage; a contrast takes 2 compact, else 8. The request and
// the statistics are held by reference and must outlive the object.
class Tables {
 public:
  // Digits the user gave win; otherwise compact cells get 4, and the full form passes none and
  // leaves the choice to TableNumber.
  Tables(const SummaryRequest& o, TableFormat format, const std::vector<Column>& stats)
      : o_(o),
        format_(format),
        stats_(stats),
        digits_(o.digits ? o.digits : (o.compact ? std::optional<int>(4) : std::nullopt)) {}

  std::string Number(std::optional<double> v) const { return TableNumber(v, format_, digits_); }

  void SummaryHeader(TextTable& table) const {
    for (const Column& c : stats_) {
      if (o_.compact) {
        table.header.push_back(study::ColumnTitle(c.name));
        continue;
      }
      if (IsFirstPassage(c.name)) {
        // n counts every run; the mean and its interval are over the runs that reached.
        for (const char* suffix : {"_n", "_reached", "_median", "_reached_mean", "_reached_sd", "_reached_se",
                                   "_reached_ci_low", "_reached_ci_high"}) {
          table.header.push_back(c.name + suffix);
        }
        continue;
      }
      for (const char* suffix : {"_n", "_mean", "_sd", "_se", "_ci_low", "_ci_high"}) {
        table.header.push_back(c.name + suffix);
      }
    }
  }

  void SummaryCells(std::vector<std::string>& row, const Column& c, const Values& values) const {
    const bool firstPassage = IsFirstPassage(c.name);
    // Must match what SummaryHeader adds for the same statistic, since the not-applicable branch
    // fills exactly this many cells.
    const size_t cells = o_.compact ? 1 : firstPassage ? 8 : 6;
    if (values.notApplicable) {
      row.insert(row.end(), cells, NotApplicable(format_));
      return;
    }
    if (firstPassage) {
      FirstPassageCells(row, values);
      return;
    }
    // Empty cells do not enter here, so n can be smaller than the group's row count: 10 rows with
    // 2 empty give n = 8 beside rows = 10.
    const study::SampleSummary s = study::Summarize(values.present, o_.level);
    if (o_.compact) {
      row.push_back(Compact(s.mean, s.ciLow, s.ciHigh, format_, digits_));
      return;
    }
    row.push_back(std::to_string(s.n));
    for (const std::optional<double>& v : {s.mean, s.sd, s.se, s.ciLow, s.ciHigh}) row.push_back(Number(v));
  }

  // An empty first passage is a run that never reached it, censored at its end: how many
  // of all the runs reached, the median over all of them where at least half reached, and
  // (in full) the mean over those that reached, headed as theirs.
  void FirstPassageCells(std::vector<std::string>& row, const Values& values) const {
    // The empty count goes in along with the values, unlike for other statistics: leaving those
    // runs out would make the passage look faster than it was.
    const study::FirstPassageSummary f = study::SummarizeFirstPassage(values.present, values.empty);
    // A generation, or halfway between two: written as it is ("19", "17758.5"), not to digits.
    const std::string median = TableNumber(f.median, TableFormat::Csv);
    if (o_.compact) {
      row.push_back(f.median ? "median " + median + " (" + study::ReachedText(f) + ")" : study::ReachedText(f));
      return;
    }
    row.push_back(std::to_string(f.runs));
    row.push_back(std::to_string(f.reached));
    // CSV stays data, so it gets no sentence in place of a missing median; the formats people read
    // get one.
    row.push_back(f.median || format_ == TableFormat::Csv ? median : study::NoMedianText(f));
    // This summary sees only the runs that reached, which is why its columns are headed
    // "_reached_" and can rest on fewer runs than "_n" says.
    const study::SampleSummary s = study::Summarize(values.present, o_.level);
    for (const std::optional<double>& v : {s.mean, s.sd, s.se, s.ciLow, s.ciHigh}) row.push_back(Number(v));
  }

  void ContrastHeader(TextTable& table, const ContrastRequest& contrast) const {
    for (const Column& c : stats_) {
      if (o_.compact) {
        // The header spells out the direction of the difference, B first, because the sign of the
        // cell depends on it.
        table.header.push_back(study::ColumnTitle(c.name) + ": " + contrast.b + " - " + contrast.a);
        table.header.push_back("p (Holm)");
        continue;
      }
      for (const char* suffix : {"_n_a", "_n_b", "_diff", "_ci_low", "_ci_high", "_df", "_p", "_p_holm"}) {
        table.header.push_back(c.name + suffix);
      }
    }
  }

  // `w` and `holm` are not read when the contrast does not apply, so the caller may pass them
  // unfilled.
  void ContrastCells(std::vector<std::string>& row, const study::WelchContrast& w, std::optional<double> holm,
                     bool notApplicable) const {
    if (notApplicable) {
      row.insert(row.end(), o_.compact ? 2 : 8, NotApplicable(format_));
      return;
    }
    if (o_.compact) {
      row.push_back(Compact(w.difference, w.ciLow, w.ciHigh, format_, digits_));
      // The compact form shows only the adjusted p; the plain one appears in the full form alone.
      row.push_back(Number(holm));
      return;
    }
    row.push_back(std::to_string(w.nA));
    row.push_back(std::to_string(w.nB));
    for (const std::optional<double>& v : {w.difference, w.ciLow, w.ciHigh, w.df, w.p, holm}) row.push_back(Number(v));
  }

 private:
  const SummaryRequest& o_;
  TableFormat format_;
  const std::vector<Column>& stats_;
  std::optional<int> digits_;
};

// Lets a value typed on the command line find the file's spelling of the same number: 0.10 matches
// 0.1, while "off" matches only "off".
bool SameKey(const std::string& a, const std::string& b) {
  if (a == b) return true;
  double x = 0, y = 0;
  return ParseNumber(a, x) && ParseNumber(b, y) && x == y;
}

// Works in three stages: the request is checked in full against the header, the rows are read in
// one pass, and the cells are laid out once pooling has been ruled acceptable. A bad option is
// thus refused before a row is visited.
std::optional<std::string> Summarize(const SummaryRequest& o, const Source& source,
                                     const std::vector<std::string>& fileHeader, const RowSource& rows,
                                     TextTable& table, std::vector<std::string>& notes) {
  // Named cases are one more column, `case`, grouped by first unless named elsewhere.
  RowCases cases;
  if (auto error = RowCases::Make(fileHeader, o.cases, cases)) return error;
  // From here on each position is looked up in this header and not in fileHeader, because the rows
  // are extended to match it before they are used.
  const std::vector<std::string>& header = cases.Header();
  const std::optional<TableFormat> format = ParseTableFormat(o.format);
  if (!format) return "--format " + o.format + ": must be csv, markdown or latex";
  if (o.compact && *format == TableFormat::Csv) {
    return "--compact is for --format markdown or latex; CSV keeps every column in full, as data";
  }
  if (o.digits && (*o.digits < 1 || *o.digits > 17)) {
    return "--digits " + std::to_string(*o.digits) + ": must be from 1 to 17";
  }
  std::vector<Column> stats;
  if (auto error = ChooseStats(o, source, header, stats, notes)) return error;
  ContrastRequest contrast;
  std::vector<std::string> keyNames = o.by;
  // The contrast is still raw text at this point, so a contrast on the case column is recognised
  // by its start, "case column=". The column is then left out of the keys, as the contrast itself
  // splits by it.
  if (!cases.empty() && std::find(keyNames.begin(), keyNames.end(), kCaseColumn) == keyNames.end() &&
      o.contrast.rfind(std::string(kCaseColumn) + "=", 0) != 0) {
    keyNames.insert(keyNames.begin(), kCaseColumn);
  }
  if (!o.contrast.empty()) {
    if (auto error = ParseContrast(o.contrast, contrast)) return error;
    for (const Column& c : stats) {
      // A difference of means over the runs that reached would compare unlike sets of
      // runs, each shorn of its slowest: refused rather than shown.
      if (IsFirstPassage(c.name)) {
        return "--contrast " + o.contrast + ": " + c.name +
               " is a first passage, empty in the runs that never reached it (censored at their end), so a "
               "difference of means over the runs that reached would not compare like with like; summarize it "
               "without --contrast for how many reached and the median over all runs";
      }
    }
    // The contrasted column must not also be a key, or A and B would never share one. With --by
    // tax,rate and a contrast on tax, the key is rate alone.
    keyNames.erase(std::remove(keyNames.begin(), keyNames.end(), contrast.column), keyNames.end());
  }
  std::vector<GroupingColumn> grouping;
  for (const std::string& name : keyNames) grouping.push_back({"--by", name});
  // Added last on purpose: the contrast branch takes the final element of a group's key as the
  // contrasted value.
  if (!o.contrast.empty()) grouping.push_back({"--contrast", contrast.column});
  // Only names with a known reason for being missing are answered here; the others go on to
  // RowGroups::Make, which is given the same header and grouping.
  for (const GroupingColumn& g : grouping) {
    if (std::find(header.begin(), header.end(), g.name) == header.end()) {
      if (const std::string why = MissingColumnReason(g.name, source.file); !why.empty()) {
        return g.option + " " + g.name + ": no such column in " + o.input + why;
      }
    }
  }
  RowGroups groups;
  if (auto error = RowGroups::Make(header, grouping, groups)) return error;
  for (const GroupingColumn& g : grouping) {
    if (StatisticKind(g.name)) return g.option + " " + g.name + ": a statistic, not a setting to group by";
  }
  RowFilter filter;
  if (auto error = RowFilter::Make(header, o.where, filter)) return error;

  std::vector<std::vector<Values>> values;  // [group][stat]
  // Kept outside the callback so that its storage is reused from row to row.
  std::vector<std::string_view> extended;
  const auto problem = rows([&](const std::vector<std::string_view>& row, int64_t line) -> std::optional<std::string> {
    // Points at the row as read or, with cases, at the copy that has the case's name added, so the
    // code below need not know which.
    const std::vector<std::string_view>* kept = &row;
    if (!cases.empty()) {
      std::optional<size_t> found;
      // A row that falls into more than one case stops the whole summary, as it would otherwise
      // have to be counted in one of them arbitrarily.
      if (auto overlap = cases.Find(row, line, found)) return o.input + ": " + *overlap;
      if (!found) return std::nullopt;
      cases.Extend(row, *found, extended);
      kept = &extended;
    }
    const std::vector<std::string_view>& fields = *kept;
    // Comes after the case is added, so --where can also select by case.
    if (!filter.Keeps(fields)) return std::nullopt;
    const size_t group = groups.Add(fields, line);
    // A new group gets the next number, which equals values.size() at that moment: the third
    // distinct key returns 2 while `values` holds 2 entries. That keeps `values` in step with
    // `groups` without a lookup.
    if (group == values.size()) {
      values.emplace_back(stats.size());
      // Settled by the group's first row and not looked at again for later ones.
      for (size_t s = 0; s < stats.size(); ++s) values[group][s].notApplicable = OffThroughout(stats[s], fields);
    }
    for (size_t s = 0; s < stats.size(); ++s) {
      const std::string_view cell = fields[stats[s].index];
      if (cell.empty()) {
        // Counted rather than skipped, because for a first passage an empty cell is a run that
        // never reached it.
        ++values[group][s].empty;
        continue;
      }
      double v = 0;
      if (auto bad = ReadValue(stats[s].name, cell, stats[s].kind, v)) {
        return o.input + ": line " + std::to_string(line) + ": " + *bad;
      }
      values[group][s].present.push_back(v);
    }
    return std::nullopt;
  });
  if (problem) return problem;
  if (groups.size() == 0) {
    if (!filter.empty()) return o.input + ": no row is kept by " + filter.Text();
    if (!cases.empty()) return o.input + ": no row is in any --case";
    return o.input + ": the file holds no rows";
  }
  // Builds the --by option to suggest: with --by rate and tax found to vary, "--by rate,tax". It
  // starts from o.by and not keyNames, so a case column put in above is not shown as something the
  // user typed.
  const auto byMore = [&](const std::vector<std::string>& varied) {
    std::string list;
    for (const std::string& name : o.by) list += (list.empty() ? "" : ",") + name;
    for (const std::string& name : varied) list += (list.empty() ? "" : ",") + name;
    return "--by " + list;
  };
  // Must come before any cell is laid out: a group mixing different settings would give a mean and
  // an interval that describe neither.
  if (auto pooled = groups.PoolingProblem(byMore)) return pooled;

  const Tables tables(o, *format, stats);
  table = TextTable();
  table.header = keyNames;
  if (o.compact) {
    for (std::string& name : table.header) name = name == kCaseColumn ? "Case" : study::ColumnTitle(name);
  }
  ListedOrder listed;
  // One entry per grouping column, in the same order. Cases bring their own order of names; a null
  // entry says that the column has no listed order.
  for (const GroupingColumn& g : grouping) listed.push_back(g.name == kCaseColumn ? &cases.Names() : nullptr);
  const std::vector<size_t> order = GroupOrder(groups, listed);
  if (o.contrast.empty()) {
    table.header.push_back(o.compact ? "Runs" : "rows");
    tables.SummaryHeader(table);
    for (size_t group : order) {
      // Without a contrast the grouping is exactly keyNames, so the key's cells line up with the
      // header set above.
      std::vector<std::string> row = groups.Key(group);
      row.push_back(std::to_string(groups.Rows(group)));
      for (size_t s = 0; s < stats.size(); ++s) tables.SummaryCells(row, stats[s], values[group][s]);
      table.rows.push_back(std::move(row));
    }
  } else {
    // One row per combination of the other --by columns, in the groups' order: the
    // groups holding A and B there.
    struct Pair {
      std::vector<std::string> key;
      // Either may stay empty when only one of the two values occurs with this key.
      std::optional<size_t> a, b;
    };
    std::vector<Pair> pairs;
    bool anyA = false, anyB = false;
    for (size_t group : order) {
      std::vector<std::string> key = groups.Key(group);
      // The contrasted column was put last in `grouping`, so its value is at the back; what
      // remains is the key that A and B share.
      const std::string value = key.back();
      key.pop_back();
      const bool isA = SameKey(value, contrast.a), isB = SameKey(value, contrast.b);
      // Groups with a third value of the column take no part in the contrast.
      if (!isA && !isB) continue;
      // A search in order rather than a map, so that the pairs keep the order in which `order`
      // first meets them.
      auto at = std::find_if(pairs.begin(), pairs.end(), [&](const Pair& p) { return p.key == key; });
      if (at == pairs.end()) at = pairs.insert(pairs.end(), Pair{key, {}, {}});
      (isA ? at->a : at->b) = group;
      anyA = anyA || isA;
      anyB = anyB || isB;
    }
    // It is enough that each value occurs somewhere; a single pair may still lack one side. When
    // neither occurs, A is the one named.
    if (!anyA || !anyB) {
      return "--contrast " + o.contrast + ": no row has " + contrast.column + "=" + (anyA ? contrast.b : contrast.a);
    }
    tables.ContrastHeader(table, contrast);
    // [pair][stat]; Holm's adjustment runs over the pairs, statistic by statistic.
    std::vector<std::vector<study::WelchContrast>> welch(pairs.size(), std::vector<study::WelchContrast>(stats.size()));
    std::vector<std::vector<bool>> notApplicable(pairs.size(), std::vector<bool>(stats.size()));
    // Indexed [stat][pair], the other way round from `welch`, because the adjustment takes all the
    // p values of one statistic together.
    std::vector<std::vector<std::optional<double>>> holm(stats.size());
    for (size_t s = 0; s < stats.size(); ++s) {
      std::vector<std::optional<double>> p(pairs.size());
      for (size_t i = 0; i < pairs.size(); ++i) {
        // Stands in for a side that has no group, so Welch is given an empty sample there and the
        // pair keeps its row.
        const Values none;
        const Values& a = pairs[i].a ? values[*pairs[i].a][s] : none;
        const Values& b = pairs[i].b ? values[*pairs[i].b][s] : none;
        notApplicable[i][s] = a.notApplicable || b.notApplicable;
        // Leaves p[i] empty, so no p value for this pair is handed to the adjustment.
        if (notApplicable[i][s]) continue;
        // The order matters: A goes first and B second, to fit the "_n_a", "_n_b" and B - A
        // headers.
        welch[i][s] = study::Welch(a.present, b.present, o.level);
        p[i] = welch[i][s].p;
      }
      holm[s] = study::HolmAdjusted(p);
    }
    for (size_t i = 0; i < pairs.size(); ++i) {
      std::vector<std::string> row = pairs[i].key;
      for (size_t s = 0; s < stats.size(); ++s) tables.ContrastCells(row, welch[i][s], holm[s][i], notApplicable[i][s]);
      table.rows.push_back(std::move(row));
    }
  }
  // Key columns are text and all that follow are numbers: two keys, the row count and one
  // statistic in full make 9 columns, the first 2 false and the other 7 true.
  table.numeric.assign(keyNames.size(), false);
  table.numeric.resize(table.header.size(), true);
  return std::nullopt;
}

// Drops the statistics of the measures the rows lack: computed from nothing, they are no figures.
void LeaveOutAbsent(const Source& source, study::RunStatisticsTable& runs) {
  // Worked out for the whole header first, since the header is itself cut down below and the rows
  // still need the original positions. Columns that are not computed from a series are kept.
  std::vector<bool> keep(runs.header.size());
  for (size_t i = 0; i < runs.header.size(); ++i) keep[i] = !AbsentSeriesOf(source, runs.header[i]);
  const auto kept = [&](std::vector<std::string>& cells) {
    std::vector<std::string> out;
    for (size_t i = 0; i < cells.size(); ++i) {
      if (keep[i]) out.push_back(std::move(cells[i]));
    }
    cells = std::move(out);
  };
  // Header and rows are cut by the same mask and so stay aligned. With its name gone from the
  // header, a dropped statistic is then reported by ChooseStats as absent.
  kept(runs.header);
  for (std::vector<std::string>& row : runs.rows) kept(row);
}

// Every row of the rest of `csv`, then its error if it stopped at a malformed one.
RowSource RowsOf(CsvReader& csv) {
  // Holds `csv` by reference, so the reader must outlive the returned source. The rows are used up
  // as they are visited: a second call would not start again from the top.
  return [&csv](const RowVisitor& visit) -> std::optional<std::string> {
    std::vector<std::string_view> fields;
    while (csv.Next(fields)) {
      if (auto problem = visit(fields, csv.line())) return problem;
    }
    // Next returns false both at the end of the file and at a malformed row; only the error text
    // tells them apart, and without this test a broken file would pass as a shorter one.
    if (!csv.error().empty()) return csv.error();
    return std::nullopt;
  };
}

}  // namespace

// The order is that of study::Statistics(), and it becomes the order of the table's columns when
// no statistic is named.
std::vector<std::string> DefaultSummaryStats() {
  std::vector<std::string> names;
  for (const study::Statistic& s : study::Statistics()) {
    if (s.shownByDefault) names.push_back(s.info.name);
  }
  return names;
}

// A name that is no study column gives false, so callers need not check it beforehand.
bool IsFirstPassage(const std::string& name) {
  const ColumnInfo* column = study::FindStudyColumn(name);
  return column != nullptr && column->role == ColumnRole::Statistic && column->firstPassage;
}

// `notes` may be null, in which case remarks about left-out statistics are collected and dropped.
// The header alone decides how the file is read, and any kind other than the two handled is
// refused.
std::optional<std::string> SummarizeFile(const SummaryRequest& o, TextTable& table, std::vector<std::string>* notes) {
  std::vector<std::string> ignored;
  std::vector<std::string>& said = notes != nullptr ? *notes : ignored;
  CsvReader csv;
  if (!csv.Open(o.input)) return csv.error();
  const FileKind kind = KindOf(csv.header());
  if (kind == FileKind::SweepSummary) {
    // The rows of a sweep summary are already reduced over their window, so another one cannot be
    // applied here. A burnIn of 0 counts as not given, here and below.
    if (o.burnIn != 0 || !o.window.empty()) {
      return std::string(o.burnIn != 0 ? "--burn-in" : "--window") +
             " applies to run files; a sweep's statistics take their window from `sweep --burn-in` or "
             "`sweep --window`";
    }
    // Checked as a summary's rows: known columns, each task once, settings as numbers.
    SummaryRowCheck check;
    if (auto problem = check.Bind(csv)) return problem;
    const RowSource rows = RowsOf(csv);
    return Summarize(
        o, Source{}, csv.header(),
        [&](const RowVisitor& visit) {
          // The check wraps the visitor, so it sees each row as it stands in the file, before
          // cases are added and before --where drops any. A repeated task is therefore reported
          // even among rows the filter would leave out.
          return rows([&](const std::vector<std::string_view>& fields, int64_t line) -> std::optional<std::string> {
            if (auto problem = check.Check(csv, fields)) return problem;
            return visit(fields, line);
          });
        },
        table, said);
  }
  if (kind != FileKind::Population) {
    return o.input +
           ": expected a summary written by `vantorel-cli sweep` or population rows written by "
           "`vantorel-cli run` (without --per-group)";
  }
  if (o.burnIn < 0) return "--burn-in " + std::to_string(o.burnIn) + ": must be 0 or more";
  // Stays empty unless --window gives an end; --burn-in sets only the start.
  std::optional<int64_t> end;
  int64_t from = o.burnIn;
  if (!o.window.empty()) {
    if (o.burnIn != 0) return "--window and --burn-in: give one (--window FROM:TO starts at FROM)";
    study::Window window;
    if (auto error = study::ParseWindow(o.window, window)) return error;
    from = window.from;
    end = window.to;
  }
  study::RunStatistics statistics(from, end);
  // The line is taken while the reader still stands on the row, since the statistics are made into
  // a table only after the whole file has been read.
  const auto add = [&](const PopulationRow& row) { statistics.Add(row.run, row.generation, row.point, csv.line()); };
  Source source{OutputFile::RunStatistics, {}};
  // Also fills source.absentSeries, which both LeaveOutAbsent and the messages of ChooseStats
  // depend on, so it has to come before either.
  if (auto problem = ReadPopulationRows(csv, add, &source.absentSeries)) return problem;
  study::RunStatisticsTable runs;
  if (auto problem = statistics.Table(csv.path(), runs)) return problem;
  if (!source.absentSeries.empty()) LeaveOutAbsent(source, runs);
  return Summarize(
      o, source, runs.header,
      [&](const RowVisitor& visit) -> std::optional<std::string> {
        std::vector<std::string_view> fields;
        for (size_t r = 0; r < runs.rows.size(); ++r) {
          // The views point into the strings of `runs`, which lives until Summarize has returned.
          // The line passed on is the one recorded for this run, so messages still lead to a place
          // in the input file.
          fields.assign(runs.rows[r].begin(), runs.rows[r].end());
          if (auto problem = visit(fields, runs.lines[r])) return problem;
        }
        return std::nullopt;
      },
      table, said);
}

// Finds the columns that differ between rows of a summary by putting all the rows into a single
// group and asking what varies within it.
std::optional<std::string> VariedSettings(const std::string& path, std::vector<std::string>& columns) {
  CsvReader csv;
  if (!csv.Open(path)) return csv.error();
  if (KindOf(csv.header()) != FileKind::SweepSummary) return path + ": not a summary written by `vantorel-cli sweep`";
  RowGroups all;
  // No grouping columns means that every row has the same, empty key.
  if (auto error = RowGroups::Make(csv.header(), {}, all)) return error;
  if (auto problem = RowsOf(csv)([&](const std::vector<std::string_view>& fields, int64_t line) {
        all.Add(fields, line);
        return std::optional<std::string>();
      })) {
    return problem;
  }
  // Set only after the whole file was read without a problem; on any error the caller's list stays
  // as it was.
  columns = all.VariedColumns();
  return std::nullopt;
}

}  // namespace vantorel::tables
