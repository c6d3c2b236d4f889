/*
 * Keeps one table of the trajectory columns, giving for each its name, kind, role and files, the
 * functions that read and write its value in a row, and the texts and colour that describe it. The
 * table is built on first use and never changed afterwards; the lists for the population rows, the
 * per-group rows and the population series are pointers into it, chosen by file and role. Its
 * order is therefore the order of the columns in each list and in the header made from one. Values
 * pass through double whatever the field's type. The remaining functions turn the enums into
 * words.
 */
#include "Columns.h"

#include <cctype>
#include <type_traits>
#include <vector>

#include "ModelConstants.h"
#include "NumberFormat.h"
#include "SeriesColours.h"

namespace vantorel {
namespace {

// A field of a row as a column's value: `FIELD(PopulationRow, row.point.altruistShare)`.
// The expression may use `row` and `institution`.
#define FIELD(Row, expression)                                                            \
  RowField<Row> {                                                                         \
    [](const Row& row, size_t institution) -> double {                                    \
      (void)institution;                                                                  \
      return static_cast<double>(expression);                                             \
    },                                                                                    \
        [](Row& row, size_t institution, double value) {                                  \
          (void)institution;                                                              \
          expression = static_cast<std::remove_reference_t<decltype(expression)>>(value); \
        }                                                                                 \
  }

// The files as unsigned bits, so that one column can name several of them joined with |.
constexpr unsigned kPopulation = static_cast<unsigned>(OutputFile::PopulationRows);
constexpr unsigned kPerGroup = static_cast<unsigned>(OutputFile::PerGroupRows);

// Lets a title stand in the middle of a sentence. The cast to unsigned char is needed because
// std::tolower is undefined for negative values, which a plain char can hold for bytes outside
// ASCII.
std::string Lower(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

// "between 0 and 0.5"
std::string Bounds(const InstitutionInfo& info) {
  return "between " + FormatDouble(info.drift.lowest) + " and " + FormatDouble(info.drift.highest);
}

// When an institution's level columns describe the institution.
std::string LevelDefined(const InstitutionInfo& info) {
  // Two cases: a level that stands still while its institution is off keeps its last value, but
  // one that drifts on yields numbers that say nothing about the institution, and the longer text
  // warns of that.
  if (!info.drift.driftsWhileOff) {
    return "every row; while " + std::string(info.noun) + " is off the level stays where it was";
  }
  // The numbers come from the model's constants and the institution's own bounds, so the text
  // follows when they change: bounds of 0 and 0.5 give a middle of 0.25.
  return "every row, but meaningful only in generations in which " + std::string(info.noun) +
         " is on: while it is off the level still drifts (chance " + FormatDouble(kDriftChance) + ", step " +
         FormatDouble(kDriftStep) + ") and is handed over by wars: a blind walk " + Bounds(info) +
         ", whose mean over the groups wanders about " + FormatDouble((info.drift.lowest + info.drift.highest) / 2) +
         ", the middle of the range";
}

std::vector<TrajectoryColumn> MakeColumns() {
  using enum ValueKind;
  using enum ColumnRole;
  // A column needs an accessor for each of the two row files it names: .population for population
  // rows, .perGroup for per-group rows. The one for a file it isn't in is left out, so readers
  // must pick columns by file before calling it.
  std::vector<TrajectoryColumn> columns{
      {.info = {"run", Count, Identifies, kPopulation | OutputFile::PerGroupRows | OutputFile::RunStatistics,
                "The run's number; the runs of one command follow one another in one random stream.", ""},
       .population = FIELD(PopulationRow, row.run),
       .perGroup = FIELD(GroupRow, row.run),
       .defined = "every row"},
      {.info = {"generation", Count, Identifies, kPopulation | kPerGroup,
                "The generation, counted from 0, after whose step the row was taken.", "generations"},
       .population = FIELD(PopulationRow, row.generation),
       .perGroup = FIELD(GroupRow, row.generation),
       .defined = "every row; there is no row for the state before generation 0"},
      {.info = {"group", Count, Identifies, kPerGroup, "The group's place in the population, from 0.", ""},
       .perGroup = FIELD(GroupRow, row.group),
       .defined = "every row; groups are written in index order"},
      {.info = {"size", Count, Measure, kPerGroup, "The number of the group's members after the generation.", "agents"},
       .perGroup = FIELD(GroupRow, row.size),
       .title = "group size",
       .defined = "every row; after migration and war"},
      {.info = {"altruists", Count, Measure, kPerGroup,
                "The number of altruists among the group's members after the generation.", "agents"},
       .perGroup = FIELD(GroupRow, row.altruists),
       .title = "altruists",
       .defined = "every row; after migration and war"},
      {.info = {"altruist_share", Share, Measure, kPopulation,
                "The share of altruists among all agents of all groups after the generation.", "share of agents"},
       .population = FIELD(PopulationRow, row.point.altruistShare),
       .quantity = "the share of altruists among all agents",
       .title = "altruist share",
       .colour = kAltruistColour,
       .defined = "every row"},
  };
  // Each institution's mean level in population rows, then its level in per-group rows.
  for (size_t i = 0; i < kInstitutionCount; ++i) {
    const InstitutionInfo& info = kInstitutionInfo[i];
    const std::string level = Lower(info.levelTitle);
    // FIELD's lambdas capture nothing, so the loop's index can't be baked into them. It is stored
    // as .institution, and the reader must pass it back with each call, as in get(row,
    // c->institution).
    columns.push_back(
        {.info = {info.meanLevelName, Share, Measure, kPopulation,
                  "The mean over the groups of each group's " + level + " (" + Bounds(info) + ") after the generation.",
                  ""},
         .institution = i,
         .population = FIELD(PopulationRow, row.point.meanLevel[institution]),
         .quantity = "the groups' mean " + level,
         .title = "mean " + level,
         .colour = info.colour,
         .defined = LevelDefined(info)});
  }
  // The place of this loop sets the per-group order: run, generation, group, size, altruists, then
  // the levels by institution, and avg_payoff last.
  for (size_t i = 0; i < kInstitutionCount; ++i) {
    const InstitutionInfo& info = kInstitutionInfo[i];
    const std::string level = Lower(info.levelTitle);
    columns.push_back({.info = {info.levelName, Share, Measure, kPerGroup,
                                "The group's " + level + " (" + Bounds(info) + ") after the generation.", ""},
                       .institution = i,
                       .perGroup = FIELD(GroupRow, row.level[institution]),
                       .title = level,
                       .colour = info.colour,
                       .defined = LevelDefined(info)});
  }
  // The description is built from kPayoffOffset so that it can't drift from the model. With b − c
  // = 2, half of the players altruists and costs of 0.1, the column is the offset + 2 × 0.5 − 0.1,
  // or 0.9 above the offset.
  columns.push_back(
      {.info = {"avg_payoff", Real, Measure, kPerGroup,
                "The mean payoff of the group's players in the generation, less the costs of its "
                "institutions that are on.",
                "payoff"},
       .perGroup = FIELD(GroupRow, row.averagePayoff),
       .title = "average payoff",
       .defined = "every row; from the generation's accounts, before reproduction, migration and war. "
                  "Every game's payoff includes the constant " +
                  std::to_string(kPayoffOffset) + ", so the column is " + std::to_string(kPayoffOffset) +
                  " + (b − c) × (altruists among the players / players) − costs: " + std::to_string(kPayoffOffset) +
                  " in a group without altruist players and without costs, as in every group at "
                  "generation 0 when no agent starts as an altruist. The baseline B enters fitness "
                  "only, never this column"});
  return columns;
}

#undef FIELD

// A local static is built once even if several threads call first. Since the vector never grows
// after that, pointers to its elements stay valid until the program ends.
const std::vector<TrajectoryColumn>& All() {
  static const std::vector<TrajectoryColumn> columns = MakeColumns();
  return columns;
}

// Keeps the table's order. The loop variable has to be a reference, since the address of a copy
// would dangle; keep is a plain function pointer, so the lambdas passed in can't capture.
std::vector<const TrajectoryColumn*> Select(bool (*keep)(const TrajectoryColumn&)) {
  std::vector<const TrajectoryColumn*> chosen;
  for (const TrajectoryColumn& c : All()) {
    if (keep(c)) chosen.push_back(&c);
  }
  return chosen;
}

}  // namespace

const char* KindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::Share:
      return "share";
    case ValueKind::Correlation:
      return "correlation";
    case ValueKind::Count:
      return "count";
    case ValueKind::Real:
      return "real";
    case ValueKind::State:
      return "state";
    case ValueKind::Text:
      return "text";
  }
  // Reached only by a value outside the named kinds. With no default in the switch, a compiler can
  // warn when a new kind has no name here.
  return "";
}

const char* RoleName(ColumnRole role) {
  switch (role) {
    case ColumnRole::Identifies:
      return "identifies";
    case ColumnRole::Setting:
      return "setting";
    case ColumnRole::Measure:
      return "measure";
    case ColumnRole::Statistic:
      return "statistic";
  }
  return "";
}

// Names a single file: a value that joins several bits matches no case and gives an empty string.
const char* FileName(OutputFile file) {
  switch (file) {
    case OutputFile::PopulationRows:
      return "population rows";
    case OutputFile::PerGroupRows:
      return "per-group rows";
    case OutputFile::SweepSummary:
      return "sweep summary";
    case OutputFile::RunStatistics:
      return "run statistics";
  }
  return "";
}

std::span<const TrajectoryColumn> TrajectoryColumns() { return All(); }

std::span<const TrajectoryColumn* const> PopulationColumns() {
  // Chosen on the first call and kept in a static, because the span returned doesn't own its
  // elements and would dangle over a temporary list.
  static const auto columns = Select([](const TrajectoryColumn& c) { return c.info.In(OutputFile::PopulationRows); });
  return columns;
}

std::span<const TrajectoryColumn* const> PerGroupColumns() {
  static const auto columns = Select([](const TrajectoryColumn& c) { return c.info.In(OutputFile::PerGroupRows); });
  return columns;
}

std::span<const TrajectoryColumn* const> PopulationSeries() {
  static const auto columns = Select([](const TrajectoryColumn& c) {
    // The role test leaves out run and generation, so what remains is the altruist share and the
    // mean level of each institution.
    return c.info.In(OutputFile::PopulationRows) && c.info.role == ColumnRole::Measure;
  });
  return columns;
}

// Needs an exact match and returns nullptr without one, which callers must check. The answer
// depends on the list searched: size is found among the per-group columns but not among the
// population ones.
const TrajectoryColumn* FindColumn(std::span<const TrajectoryColumn* const> columns, std::string_view name) {
  for (const TrajectoryColumn* c : columns) {
    if (c->info.name == name) return c;
  }
  return nullptr;
}

std::string HeaderOf(std::span<const TrajectoryColumn* const> columns) {
  std::string header;
  // The header is empty only before the first name, so commas fall between names and none leads or
  // trails: run, generation and altruist_share give "run,generation,altruist_share" and a line
  // end. Names go in unquoted and so must not contain a comma; an empty list gives just the line
  // end.
  for (const TrajectoryColumn* c : columns) header += (header.empty() ? "" : ",") + c->info.name;
  return header + "\n";
}

}  // namespace vantorel
