#pragma once
// Every column Vantorel writes is declared once, as a ColumnInfo: its name, what its values
// are, what it means and in which files it appears. The writers, the readers, `summarize`,
// the pictures, the Python module and docs/columns.md all take the columns from these
// lists. This file declares the trajectory files' columns (population and per-group rows),
// each with how a row's value is read and set; study/statistics/SummaryColumns.h declares a sweep
// summary's and the per-run statistics', built from the model options, the institutions
// and the window statistics. An institution's columns are made from its entry in
// kInstitutionInfo.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Institution.h"

namespace vantorel {

// What a column's values are.
enum class ValueKind {
  Share,        // a share or a level: a real from 0 to 1
  Correlation,  // a real from -1 to 1
  Count,        // a whole number from 0 (counts, generations, numbers)
  Real,         // any finite real
  State,        // a random stream's state: a whole number, or KEY:STREAM:POSITION for philox
  Text,         // words: on or off, a generator's name, a switch schedule
};

// "share", "correlation", "count", "real", "state", "text".
const char* KindName(ValueKind kind);

// What a column is to a reader.
enum class ColumnRole {
  Identifies,  // tells rows apart: a run, a generation, a group, a task, a replicate, a stream's state
  Setting,     // a value the run was made with
  Measure,     // the population or a group in one generation
  Statistic,   // a figure over a run
};

// "identifies", "setting", "measure", "statistic".
const char* RoleName(ColumnRole role);

// The files that carry columns.
enum class OutputFile : unsigned {
  PopulationRows = 1,  // `run`, the app's export, a sweep task's trajectory
  PerGroupRows = 2,    // `run --per-group`, a sweep task's per-group trajectory
  SweepSummary = 4,    // `sweep`: one row per task
  RunStatistics = 8,   // `summarize` of population rows: one row per run, as a sweep task's
};
inline constexpr OutputFile kOutputFiles[] = {OutputFile::PopulationRows, OutputFile::PerGroupRows,
                                              OutputFile::SweepSummary, OutputFile::RunStatistics};
// "population rows", "per-group rows", "sweep summary", "run statistics".
const char* FileName(OutputFile file);

struct ColumnInfo {
  std::string name;
  ValueKind kind;
  ColumnRole role;
  unsigned files;           // OutputFile bits
  std::string meaning;      // one sentence a paper can quote
  std::string unit;         // empty for a number without one
  bool mayBeEmpty = false;  // a statistic left empty where it is undefined (see WindowStatistics.h)
  std::string title{};      // its header in tables people read ("Altruist share"); empty: the name
  // A first generation at which something happened, left empty in a run where it never
  // did: such a run is censored at its end, not missing, and every summary says so.
  bool firstPassage = false;

  bool In(OutputFile file) const { return (files & static_cast<unsigned>(file)) != 0; }
  // Written as a whole number in decimal (the shortest form of a double would write
  // 100000 as 1e+05).
  bool Whole() const { return kind == ValueKind::Count; }
};

constexpr unsigned operator|(OutputFile a, OutputFile b) { return static_cast<unsigned>(a) | static_cast<unsigned>(b); }
constexpr unsigned operator|(unsigned a, OutputFile b) { return a | static_cast<unsigned>(b); }

// The series of a generation as the population rows report them.
struct PopulationPoint {
  double altruistShare = 0.0;  // altruists in all groups / all members
  // Per institution: the sum of its level over the groups / the number of groups.
  PerInstitution<double> meanLevel{};
};

// A row of each trajectory file, as written and as read back.
struct PopulationRow {
  int32_t run = 0;
  int32_t generation = 0;
  PopulationPoint point;
};

struct GroupRow {
  int32_t run = 0;
  int32_t generation = 0;
  int32_t group = 0;
  double size = 0;
  double altruists = 0;
  PerInstitution<double> level{};
  double averagePayoff = 0;
};

// How a column's value is taken from a row and put into one. `institution` is the
// column's own (see TrajectoryColumn); columns of no institution ignore it.
template <typename Row>
struct RowField {
  double (*get)(const Row& row, size_t institution) = nullptr;
  void (*set)(Row& row, size_t institution, double value) = nullptr;
};

struct TrajectoryColumn {
  ColumnInfo info;
  size_t institution = 0;                // for an institution's column, its index in the table
  RowField<PopulationRow> population{};  // set for the columns of population rows
  RowField<GroupRow> perGroup{};         // set for the columns of per-group rows
  // For the population's measures, which are the series the window statistics reduce and
  // the pictures draw: what the series is, as the object of a sentence ("the share of
  // altruists among all agents"), its title in pictures, and its colour.
  std::string quantity{};
  std::string title{};
  Rgb colour{0, 0, 0};
  // For the output dictionary of docs/model.md: in which rows the value is defined and
  // how to read it ("every row; ...").
  std::string defined{};
};

// Every trajectory column, in an order that is each file's order.
std::span<const TrajectoryColumn> TrajectoryColumns();
// The columns of one trajectory file, in its order.
std::span<const TrajectoryColumn* const> PopulationColumns();
std::span<const TrajectoryColumn* const> PerGroupColumns();
// The population's series (its measures), in file order.
std::span<const TrajectoryColumn* const> PopulationSeries();
// A column of a trajectory file by name, or null.
const TrajectoryColumn* FindColumn(std::span<const TrajectoryColumn* const> columns, std::string_view name);

// The headers, with their newline: "run,generation,altruist_share,mean_seg_level,..."
// and "run,generation,group,size,altruists,seg_level,...,avg_payoff".
std::string HeaderOf(std::span<const TrajectoryColumn* const> columns);

}  // namespace vantorel
