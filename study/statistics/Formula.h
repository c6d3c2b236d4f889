#pragma once
// The grammar of every window statistic, the built-in columns and a study's own alike.
//
//   statistic  := [NAME "="] outer ["over" FROM ":" [TO]]
//   outer      := arithmetic of numbers and window reductions: REDUCTION(term, ...)
//                 (a bare term stands for its mean over the window)
//   term       := arithmetic of numbers, the population's series, comparisons
//                 (term > term, >=, <, <=: 1 where true, 0 where not) and reductions
//                 across the groups at one generation: groups.REDUCTION(group term, ...)
//   group term := arithmetic of numbers and each group's series
//
// Arithmetic is + - * / (also written − × ÷) with the usual precedence and parentheses.
// A term is taken at every generation in extended precision; where it is undefined
// (a division by 0, a spread across fewer than two groups) that generation does not
// count. The reductions over the window and across the groups are the entries of
// WindowReductions() and GroupReductions().
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Columns.h"
#include "Precision.h"

namespace vantorel::study {

enum class Reduction { Mean, Sd, Var, Min, Max, Final, Median, Quantile, FirstReach, Episodes, Corr, Iact, Ess };

// One reduction as the grammar writes it and the documentation describes it.
struct ReductionInfo {
  const char* name;  // "mean", "first_reach"
  Reduction reduction;
  int terms;                  // the terms it takes: 1, or 2 for corr
  bool takesNumber;           // a number after the term: quantile's q, first_reach's and episodes' value
  bool numberOptional;        // first_reach and episodes also take a condition alone
  const char* overWindow;     // what it is over the window's generations; empty if not taken there
  const char* perGeneration;  // what groups.NAME(...) is at one generation; empty if not taken there
};

std::span<const ReductionInfo> Reductions();
const ReductionInfo& InfoOf(Reduction reduction);

// The generations a statistic covers, both ends included; no end: to the run's last.
struct GenerationRange {
  int64_t from = 0;
  std::optional<int64_t> to;
  bool Holds(int64_t generation) const { return generation >= from && (!to || generation <= *to); }
};

// A term: a value at one generation, of the population or (inside groups.) of one group.
struct Term {
  enum class Kind { Number, Series, Add, Subtract, Multiply, Divide, Negate, Above, AtLeast, Below, AtMost, Across };
  Kind kind = Kind::Number;
  Real number = 0;
  size_t series = 0;        // Series: its index in PopulationSeries() or, in a group term, GroupSeriesList()
  bool ofGroup = false;     // Series: a group's series
  Reduction across{};       // Across: the reduction across the groups
  std::vector<Term> parts;  // operands; Across: its one or two group terms
};

// A window reduction of the outer level, with its term(s) and number.
struct WindowReduction {
  Reduction reduction = Reduction::Mean;
  std::vector<Term> terms;
  std::optional<Real> number;
  bool implicit = false;  // a bare term, read as its mean
};

// The outer level: numbers and window reductions under arithmetic.
struct Outer {
  enum class Kind { Number, Reduce, Add, Subtract, Multiply, Divide, Negate };
  Kind kind = Kind::Number;
  Real number = 0;
  size_t reduction = 0;  // Reduce: its index in Formula::reductions
  std::vector<Outer> parts;
};

struct Formula {
  std::string name;  // given with NAME = ...; empty: named by its expression
  Outer outer;
  std::vector<WindowReduction> reductions;
  std::optional<GenerationRange> window;  // given with over ...; else the reductions' own default
  bool needsGroups = false;
};

// Reads a statistic; refuses with a message that names the expression and the place in
// it ("--statistic TEXT: at 6: ..."), with the name meant for a mistyped one.
std::optional<std::string> ParseFormula(std::string_view text, Formula& formula);

// The canonical text: single spaces around operators, numbers in their shortest form,
// parentheses only where needed ("first_reach(altruist_share, 0.9)").
std::string CanonicalText(const Formula& formula);
// The column a formula heads: its name, or its canonical text with brackets, commas and
// spaces dropped and operators spelt out, parts joined by "_" ("max_altruist_share",
// "groups_corr_altruist_share_tax_rate", "mean_altruist_share_over_mean_tax_rate").
std::string ColumnName(const Formula& formula);
std::string TermText(const Term& term);

// The window a reduction covers when the statistic gives none: first passages and final
// values are of the whole run, every other reduction of the sweep's window.
bool CoversTheWholeRun(Reduction reduction);

// The series a term reads: each population series index, and each group series index.
void SeriesOf(const Term& term, std::vector<size_t>& population, std::vector<size_t>& groups);

}  // namespace vantorel::study
