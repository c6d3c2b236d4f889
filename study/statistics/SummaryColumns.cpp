/*
 * Builds the lists of output columns and answers lookups, titles and the Markdown reference from
 * them. MakeColumns fixes the summary's order and notes for each column where its value comes
 * from. The other lists hold pointers to the column descriptions instead of copies, so the lists
 * they point into must stay in place. Each list is made on first use and kept for the rest of the
 * program.
 */
#include "SummaryColumns.h"

#include <string>

#include "ModelOptions.h"
#include "StreamChoice.h"
#include "Statistics.h"

namespace vantorel::study {
namespace {

constexpr unsigned kSummary = static_cast<unsigned>(OutputFile::SweepSummary);

// "--initial-altruists" heads the column "initial_altruists".
std::string ColumnName(const char* flag) {
  // Skips the two leading dashes, so the flag must begin with them; only the dashes after them
  // become underscores.
  std::string name(flag + 2);
  for (char& ch : name) {
    if (ch == '-') ch = '_';
  }
  return name;
}

std::vector<SummaryColumn> MakeColumns() {
  using enum ValueKind;
  using enum ColumnRole;
  std::vector<SummaryColumn> columns;
  // The index says which option, institution or statistic a column reads; sources that stand for a
  // single value leave it at 0.
  const auto add = [&](ColumnInfo info, SummarySource source, size_t index = 0) {
    columns.push_back({std::move(info), source, index});
  };
  // Called once for each value of `late`, so every statistic gets exactly one column. The index is
  // the position in the full list, not among the columns added here.
  const auto statistics = [&](bool late) {
    for (size_t i = 0; i < Statistics().size(); ++i) {
      if (Statistics()[i].late == late) add(Statistics()[i].info, SummarySource::Statistic, i);
    }
  };
  add({"task", Count, Identifies, kSummary, "The task's number in the sweep, from 1.", ""}, SummarySource::Task);
  for (size_t i = 0; i < ModelOptions().size(); ++i) {
    const ModelOption& option = ModelOptions()[i];
    // Options that take whole numbers are declared as counts, the others as reals.
    add({ColumnName(option.flag), option.Whole() ? Count : Real, Setting, kSummary,
         std::string("Set by ") + option.flag + ": " + option.help + ".", ""},
        SummarySource::ModelOption, i);
  }
  for (size_t i = 0; i < kInstitutionCount; ++i) {
    const InstitutionInfo& info = kInstitutionInfo[i];
    add({info.name, Text, Setting, kSummary,
         std::string("Set by --") + info.name + ": whether " + info.noun + " is on at the start, on or off.", "", false,
         info.caption},
        SummarySource::StartsOn, i);
  }
  add({"switches", Text, Setting, kSummary,
       "The --switch schedule, e.g. \"10:seg=on;tax=on 50:seg=off\"; empty without one.", ""},
      SummarySource::Switches);
  add({"replicate", Count, Identifies, kSummary, "The replicate at the task's grid point, from 1.", ""},
      SummarySource::Replicate);
  add({"rng", Text, Setting, kSummary, std::string("The random generator: ") + kRngChoices + ".", ""},
      SummarySource::Rng);
  add({"start_state", State, Identifies, kSummary,
       "The generator's state when the task starts: a number, or KEY:STREAM:POSITION for philox.", ""},
      SummarySource::StartState);
  statistics(false);
  add({"wars", Count, Statistic, kSummary, "The number of wars fought in the whole run, burn-in included.", "wars",
       false, "Wars"},
      SummarySource::Wars);
  add({"final_state", State, Identifies, kSummary, "The generator's state after the run, as --stream-state takes it.",
       ""},
      SummarySource::FinalState);
  add({"draws", Count, Identifies, kSummary, "The random numbers the task took.", "draws"}, SummarySource::Draws);
  // The late statistics follow the task's own figures, so the columns before them keep their
  // positions.
  statistics(true);
  return columns;
}

const std::vector<SummaryColumn>& Summary() {
  // Made on the first call, when the lists it draws on can be asked for, and never changed
  // afterwards; pointers to its elements therefore stay valid.
  static const std::vector<SummaryColumn> columns = MakeColumns();
  return columns;
}

// "population rows, per-group rows"
std::string FilesText(const ColumnInfo& column) {
  std::string text;
  for (const OutputFile file : kOutputFiles) {
    // The separator goes before each name except the first, so a column in no file gives an empty
    // text.
    if (column.In(file)) text += (text.empty() ? "" : ", ") + std::string(FileName(file));
  }
  return text;
}

}  // namespace

std::span<const SummaryColumn> SummaryColumns() { return Summary(); }

std::span<const ColumnInfo* const> RunStatisticsColumns() {
  static const std::vector<const ColumnInfo*> columns = [] {
    std::vector<const ColumnInfo*> list;
    // Only the trajectory columns marked for run statistics are taken, and they come ahead of the
    // statistics.
    for (const TrajectoryColumn& c : TrajectoryColumns()) {
      if (c.info.In(OutputFile::RunStatistics)) list.push_back(&c.info);
    }
    for (const Statistic& s : Statistics()) list.push_back(&s.info);
    return list;
  }();
  return columns;
}

std::span<const ColumnInfo* const> AllColumns() {
  static const std::vector<const ColumnInfo*> columns = [] {
    std::vector<const ColumnInfo*> list;
    // The statistics are already among the summary's columns, so adding RunStatisticsColumns() as
    // well would list them twice.
    for (const TrajectoryColumn& c : TrajectoryColumns()) list.push_back(&c.info);
    for (const SummaryColumn& c : Summary()) list.push_back(&c.info);
    return list;
  }();
  return columns;
}

// The first match wins. A built-in statistic is thus found as its summary column, and the run
// statistics add only the trajectory columns that the summary lacks.
const ColumnInfo* FindStudyColumn(std::string_view name) {
  for (const SummaryColumn& c : Summary()) {
    if (c.info.name == name) return &c.info;
  }
  for (const ColumnInfo* c : RunStatisticsColumns()) {
    if (c->name == name) return c;
  }
  // A statistic of a sweep's own, after the built-in columns.
  return FindOwnStatisticColumn(name);
}

// An unknown name comes back unchanged, so a table always gets some header.
std::string ColumnTitle(std::string_view name) {
  const ColumnInfo* column = FindStudyColumn(name);
  return column != nullptr && !column->title.empty() ? column->title : std::string(name);
}

std::string ColumnsMarkdown() {
  std::string text =
      "# Output columns\n"
      "\n"
      "<!-- Made from the column lists in run/Columns.cpp, study/statistics/SummaryColumns.cpp and\n"
      "     study/statistics/Statistics.cpp; a test fails when this file differs from them.\n"
      "     Regenerate it with: build/study/vantorel-columns > docs/columns.md -->\n"
      "\n"
      "Every column of the files Vantorel writes: population rows (`run`, the app's export, a\n"
      "sweep's `--trajectories`), per-group rows (`run --per-group`), a sweep summary (`sweep`)\n"
      "and the run statistics `summarize` computes from population rows, one row per run, as a\n"
      "sweep's tasks compute them. Statistics cover the window: the generations from\n"
      "`--burn-in` on. A name may appear twice with two meanings, once in the trajectory files\n"
      "and once as a statistic.\n"
      "\n"
      "| column | meaning | unit | files |\n"
      "|---|---|---|---|\n";
  // The cells must follow the order of the header row above: name, meaning, unit, files. A column
  // without a unit leaves its cell empty.
  for (const ColumnInfo* c : AllColumns()) {
    text += "| `" + c->name + "` | " + c->meaning + " | " + (c->unit.empty() ? "" : c->unit) + " | " + FilesText(*c) +
            " |\n";
  }
  return text + StatisticsGrammarMarkdown();
}

}  // namespace vantorel::study
