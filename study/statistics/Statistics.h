#pragma once
// Every window statistic is a formula of one grammar (Formula.h), the built-in columns as
// much as a study's own (`sweep --statistic`): a built-in column is a name and its
// expression, one entry of Statistics().
//
// Each statistic's column (its name, kind, meaning, unit and title) follows from its
// formula. Its window is its own when it says `over FROM:TO`; otherwise first passages
// and final values cover the whole run and every other reduction the sweep's window
// (--burn-in, --window).
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Columns.h"
#include "Formula.h"

namespace vantorel::study {

struct Statistic {
  std::string expression;  // the canonical text: "first_reach(altruist_share > 0.5)"
  std::shared_ptr<const Formula> formula;
  ColumnInfo info;  // its column; info.name is the formula's name
  // Built-in: placed after a summary's wars, final_state and draws; the statistics added
  // after those columns follow them, so that the older columns keep their places.
  bool late = false;
  // Built-in: among the statistics summarize shows when it is asked for none.
  bool shownByDefault = false;

  // The reduction of a statistic that is one reduction over the window, or nothing for
  // arithmetic of several.
  std::optional<Reduction> reduction() const;
};

// Reads a statistic (or, for a name without brackets, the expression whose column it
// heads); refuses with a message that starts "--statistic TEXT: " and names the place.
// A statistic read is known to FindOwnStatisticColumn from then on.
std::optional<std::string> ParseStatistic(std::string_view text, Statistic& statistic);

// The built-in statistics, in the order of their columns.
std::span<const Statistic> Statistics();
// A built-in statistic by its column's name, or null.
const Statistic* FindStatistic(std::string_view name);

// The institution whose level a statistic reads, or nothing: such a statistic means
// nothing for a run in which the institution was off throughout.
std::optional<size_t> LevelInstitution(const Statistic& statistic);

// Reads the --statistic texts of a sweep, in their order: each must parse, none may head a
// column the summary has already (mean(altruist_share) is mean_altruist_share), and none may
// come twice.
std::optional<std::string> ParseOwnStatistics(const std::vector<std::string>& texts, std::vector<Statistic>& list);

// The column of an own statistic by the name it heads, for readers of a summary: any
// statistic this process has read, or one whose name can be read back as an expression;
// null for a name that is none. The pointer stays valid for the program's life.
const ColumnInfo* FindOwnStatisticColumn(std::string_view name);

// The window a statistic covers in a sweep whose window is `sweep`.
GenerationRange WindowOf(const Statistic& statistic, const WindowReduction& reduction, const GenerationRange& sweep);

// Refuses a statistic whose own window lies beyond the last generation of a run of
// `generations`.
std::optional<std::string> StatisticWindowProblem(const Statistic& statistic, int64_t generations);

// docs/columns.md's section on the grammar: the reductions, the series and the windows.
std::string StatisticsGrammarMarkdown();

}  // namespace vantorel::study
