/*
 * Reads statistics from text, holds the table of built-in ones and answers questions about either.
 * Built-in and own expressions pass through the same Read, which parses, takes the canonical text
 * and describes the column. Statistics() builds its list once; ParseStatistic also enters what it
 * reads in a process-wide map under a mutex, where FindOwnStatisticColumn looks before it tries to
 * turn a name back into an expression. Read and the functions that parse or check return the
 * message of a refusal, so a filled result means failure, whereas a filled result of
 * ExpressionOfName is the expression found.
 */
#include "Statistics.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include "NumberFormat.h"
#include "Series.h"
#include "StatisticText.h"
#include "SummaryColumns.h"

namespace vantorel::study {
namespace {

// Narrows the view from both ends and copies only what is left; a text of nothing but spaces comes
// back empty.
std::string Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return std::string(text);
}

// Reads `text` into a statistic; `own` marks one of a study's own.
std::optional<std::string> Read(const std::string& text, Statistic& statistic, bool own) {
  auto formula = std::make_shared<Formula>();
  if (auto problem = ParseFormula(text, *formula)) return problem;
  // Reached only after a successful parse, so a refused text leaves the caller's statistic
  // untouched. The reset also clears `late` and `shownByDefault` from an earlier use.
  statistic = Statistic{};
  statistic.expression = CanonicalText(*formula);
  statistic.formula = formula;
  // Takes the canonical text and not `text`, since DescribeStatistic cuts the name and window out
  // of it by their exact spacing.
  statistic.info = DescribeStatistic(*formula, statistic.expression, own);
  return std::nullopt;
}

// A built-in statistic: its column's name and its expression.
struct BuiltIn {
  std::string name;
  std::string expression;
  bool shownByDefault = false;
};

// Builds the list in column order: the early entries, then the late ones, each group with its
// entries per institution. Moving an entry moves its column.
std::vector<Statistic> MakeStatistics() {
  std::vector<BuiltIn> early{
      {"mean_altruist_share", "mean(altruist_share)", true},
      {"altruist_majority_share", "mean(altruist_share > 0.5)", true},
      {"final_altruist_share", "final(altruist_share)"},
  };
  for (const InstitutionInfo& institution : kInstitutionInfo) {
    const std::string level = institution.meanLevelName;
    // The column is named after levelName, while the expression reads the series called
    // meanLevelName; the two need not be equal.
    early.push_back({std::string("mean_") + institution.levelName, "mean(" + level + ")", true});
    early.push_back({std::string("final_") + institution.levelName, "final(" + level + ")"});
  }
  // Added after the summary's wars, final_state and draws.
  std::vector<BuiltIn> late{
      {"sd_altruist_share", "sd(altruist_share)"},
      {"first_majority_generation", "first_reach(altruist_share > 0.5)"},
      {"altruist_episodes", "episodes(altruist_share > 0.5)"},
  };
  for (const InstitutionInfo& institution : kInstitutionInfo) {
    late.push_back({std::string("corr_altruists_") + institution.levelName,
                    std::string("corr(altruist_share, ") + institution.meanLevelName + ")"});
  }
  std::vector<Statistic> list;
  for (const auto* group : {&early, &late}) {
    for (const BuiltIn& entry : *group) {
      Statistic s;
      // These expressions are part of the program, so one that does not parse is a programming
      // error and throws instead of returning a message. It shows at the first call of
      // Statistics(), which runs this function.
      if (auto problem = Read(entry.expression, s, false)) {
        throw std::logic_error("the built-in statistic " + entry.name + " does not parse: " + *problem);
      }
      // Replaces the name made from the formula: mean(altruist_share > 0.5) is to head
      // altruist_majority_share. It comes after Read, which overwrites the whole statistic.
      s.info.name = entry.name;
      // Compares addresses, which works because the loop runs over pointers to the two vectors
      // themselves.
      s.late = group == &late;
      s.shownByDefault = entry.shownByDefault;
      list.push_back(std::move(s));
    }
  }
  return list;
}

// The expression whose column heads `name` (max_altruist_share: max(altruist_share)), or
// nothing: the names of one reduction of series, as sweeps have always written them.
std::optional<std::string> ExpressionOfName(std::string_view name) {
  // After "groups_" is taken off, the rest is matched like a population name and the prefix is put
  // back as "groups." in the result.
  std::string prefix;
  if (name.starts_with("groups_")) {
    prefix = "groups.";
    name.remove_prefix(7);
  }
  const std::vector<std::string> names = prefix.empty() ? PopulationSeriesNames() : GroupSeriesNames();
  const auto known = [&](const std::string& series) { return std::ranges::find(names, series) != names.end(); };
  // Only the shape of the name is checked, except for two terms. max_foo gives max(foo), so the
  // caller still has to parse the result to learn whether foo is a series.
  for (const ReductionInfo& r : Reductions()) {
    const std::string head = std::string(r.name) + "_";
    if (!name.starts_with(head)) continue;
    const std::string rest(name.substr(head.size()));
    if (r.takesNumber) {
      // The number is what follows the last underscore, as series names contain underscores
      // themselves: altruist_share_0.9 splits into altruist_share and 0.9. Without an underscore
      // there is no number, and the next reduction is tried.
      const size_t cut = rest.rfind('_');
      if (cut == std::string::npos) continue;
      return prefix + r.name + "(" + rest.substr(0, cut) + ", " + rest.substr(cut + 1) + ")";
    }
    if (r.terms == 1) return prefix + r.name + "(" + rest + ")";
    // Two joined series names do not show where one ends, so each underscore is tried until both
    // sides are known. For altruist_share_tax_rate among the group series, the cut after
    // "altruist" fails and the one after "altruist_share" fits.
    for (size_t cut = rest.find('_'); cut != std::string::npos; cut = rest.find('_', cut + 1)) {
      if (known(rest.substr(0, cut)) && known(rest.substr(cut + 1))) {
        return prefix + r.name + "(" + rest.substr(0, cut) + ", " + rest.substr(cut + 1) + ")";
      }
    }
  }
  return std::nullopt;
}

// The own statistics this process has read, by the names they head, so that a reader of a
// summary made in the same process, or of its record, finds every column.
struct OwnColumns {
  // Guards byName; hold it for every lookup and insertion.
  std::mutex mutex;
  // A map keeps its elements in place as it grows, which lets FindOwnStatisticColumn hand out
  // pointers into it; a vector or a flat map would break them. std::less<> allows a lookup by
  // string_view without building a string.
  std::map<std::string, ColumnInfo, std::less<>> byName;
};

OwnColumns& Registered() {
  static OwnColumns columns;
  return columns;
}

void Register(const Statistic& statistic) {
  OwnColumns& own = Registered();
  const std::lock_guard lock(own.mutex);
  // The first statistic read under a name keeps its entry. Overwriting it would change a
  // ColumnInfo to which a reader may already hold a pointer.
  own.byName.try_emplace(statistic.info.name, statistic.info);
}

}  // namespace

std::optional<Reduction> Statistic::reduction() const {
  // A default-made statistic has no formula and so gives nothing, like arithmetic of several
  // reductions.
  if (formula == nullptr || formula->outer.kind != Outer::Kind::Reduce) return std::nullopt;
  return formula->reductions[formula->outer.reduction].reduction;
}

std::optional<std::string> ParseStatistic(std::string_view text, Statistic& statistic) {
  const std::string trimmed = Trim(text);
  // A text with a bracket, an equals sign or a space cannot be a column's name, so it goes
  // straight to the grammar.
  const bool bare = std::ranges::none_of(trimmed, [](char c) { return c == '(' || c == '=' || c == ' '; });
  if (bare) {
    if (const auto expression = ExpressionOfName(trimmed)) {
      // Read returns a problem, so `!` means success. If the rebuilt expression fails, the text is
      // read below as it was typed, and a refusal then quotes the user's words and not an
      // expression they never wrote. A plain series such as altruist_share also gets there and
      // stands for its mean.
      if (!Read(*expression, statistic, true)) {
        Register(statistic);
        return std::nullopt;
      }
    }
  }
  if (auto problem = Read(trimmed, statistic, true)) return "--statistic " + trimmed + ": " + *problem;
  Register(statistic);
  return std::nullopt;
}

std::span<const Statistic> Statistics() {
  // Built on the first call and not changed afterwards, so the span and the pointers from
  // FindStatistic stay valid. Initialization of a local static is thread-safe.
  static const std::vector<Statistic> statistics = MakeStatistics();
  return statistics;
}

const Statistic* FindStatistic(std::string_view name) {
  for (const Statistic& s : Statistics()) {
    if (s.info.name == name) return &s;
  }
  return nullptr;
}

// Returns the first institution's level it meets, going through the reductions and their terms in
// order and, within a term, through population series before group series. A statistic without a
// formula, or one that reads no level, gives nothing.
std::optional<size_t> LevelInstitution(const Statistic& statistic) {
  if (statistic.formula == nullptr) return std::nullopt;
  for (const WindowReduction& r : statistic.formula->reductions) {
    for (const Term& term : r.terms) {
      std::vector<size_t> population, groups;
      SeriesOf(term, population, groups);
      for (size_t series : population) {
        if (auto institution = PopulationSeriesInstitution(series)) return institution;
      }
      for (size_t series : groups) {
        if (auto institution = GroupSeriesInstitution(series)) return institution;
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> ParseOwnStatistics(const std::vector<std::string>& texts, std::vector<Statistic>& list) {
  // On a refusal the list holds the statistics accepted before the refused text, so callers should
  // use it only when nothing is returned.
  list.clear();
  for (const std::string& text : texts) {
    Statistic s;
    if (auto problem = ParseStatistic(text, s)) return problem;
    // Compares column names, not expressions, so an own name that equals an existing column is
    // refused whatever it computes.
    for (const ColumnInfo* c : AllColumns()) {
      if (c->name == s.info.name) {
        return "--statistic " + text + ": heads the column " + s.info.name +
               ", which the summary has already (see docs/columns.md)";
      }
    }
    for (const Statistic& earlier : list) {
      // Again by name: one expression under two different names passes, two expressions under one
      // name do not.
      if (earlier.info.name == s.info.name) {
        return "--statistic " + text + ": given twice (as " + earlier.expression +
               "); name one of them, NAME = EXPRESSION";
      }
    }
    list.push_back(std::move(s));
  }
  return std::nullopt;
}

const ColumnInfo* FindOwnStatisticColumn(std::string_view name) {
  OwnColumns& own = Registered();
  {
    // The lock ends with this block, so no other thread waits while the name is parsed below.
    const std::lock_guard lock(own.mutex);
    if (const auto at = own.byName.find(name); at != own.byName.end()) return &at->second;
  }
  const auto expression = ExpressionOfName(name);
  Statistic s;
  // The order counts: the expression must exist before it is dereferenced, and `s` is filled only
  // once Read has succeeded. The last test asks that the expression head exactly this name, so a
  // name that merely resembles a column's gives null. Read is used and not ParseStatistic, which
  // would register the statistic before that test.
  if (!expression || Read(*expression, s, true) || s.info.name != name) return nullptr;
  const std::lock_guard lock(own.mutex);
  // Another thread may have entered the name since the first lookup; try_emplace then keeps that
  // entry, and both callers get the same pointer.
  return &own.byName.try_emplace(std::string(name), s.info).first->second;
}

// Tries the statistic's own window, then the whole run for reductions that cover it, then the
// sweep's. The choice is made per reduction, so in final(altruist_share) - mean(altruist_share)
// the two sides can cover different generations. The statistic must have a formula.
GenerationRange WindowOf(const Statistic& statistic, const WindowReduction& reduction, const GenerationRange& sweep) {
  if (statistic.formula->window) return *statistic.formula->window;
  if (CoversTheWholeRun(reduction.reduction)) return GenerationRange{};
  return sweep;
}

std::optional<std::string> StatisticWindowProblem(const Statistic& statistic, int64_t generations) {
  if (!statistic.formula->window) return std::nullopt;
  const GenerationRange& w = *statistic.formula->window;
  // Generations count from 0: a run of 1000 ends at 999, so `over 0:999` passes and `over 0:1000`
  // is refused. A run of 0 generations is given the last generation 0, which keeps `over 0:`
  // acceptable.
  const int64_t last = generations > 0 ? generations - 1 : 0;
  // Both ends are checked, since a window that starts inside the run may still end after it; an
  // open end follows the run and needs no check.
  if ((w.from > 0 && w.from > last) || (w.to && *w.to > last)) {
    return "--statistic " + statistic.expression + ": its window lies beyond the last generation of a run of " +
           std::to_string(generations) + " generations (generations are counted from 0, so at most " +
           std::to_string(last) + ")";
  }
  return std::nullopt;
}

}  // namespace vantorel::study

namespace vantorel::study {

// Joins fixed prose with tables made from the lists the program itself uses. A new built-in
// statistic, reduction or series appears in its table by itself, but the prose between them has to
// be changed by hand.
std::string StatisticsGrammarMarkdown() {
  std::string text =
      "\n"
      "## Statistics and their grammar\n"
      "\n"
      "Every statistic of a summary is an expression of one grammar: the built-in columns\n"
      "above are names given to expressions, and `sweep --statistic EXPRESSION` (repeatable;\n"
      "`statistic = [...]` in an experiment file, `statistics=[...]` in Python) adds one of\n"
      "one's own after them. The built-in ones are:\n"
      "\n"
      "| column | expression |\n"
      "|---|---|\n";
  for (const Statistic& s : Statistics()) text += "| `" + s.info.name + "` | `" + s.expression + "` |\n";
  text +=
      "\n"
      "An expression is a reduction over the window of a term, `REDUCTION(TERM)`, or\n"
      "arithmetic of such reductions and numbers (`max(altruist_share) - min(altruist_share)`).\n"
      "A term is taken at every generation: numbers, the population's series, `+ - * /` (also\n"
      "written `− × ÷`) with parentheses, comparisons (`TERM > TERM`, `>=`, `<`, `<=`: 1 where\n"
      "true, 0 where not) and reductions across the groups at that generation,\n"
      "`groups.REDUCTION(GROUP TERM)`, whose terms are arithmetic of each group's series. A\n"
      "bare term stands for its mean over the window: `groups.sd(altruist_share)` is the mean\n"
      "over the window of the spread across groups. Where a term is undefined at a generation\n"
      "(a division by 0; a spread across fewer than two groups with members) that generation\n"
      "does not count; a statistic with no generation that counts is empty, as is one whose\n"
      "value is undefined (a correlation where either term is constant, a standard deviation\n"
      "of a single value, a first passage that never came). Every sum is carried in extended\n"
      "precision and rounded to double once, as the value is written.\n"
      "\n"
      "**Windows.** A statistic may name a window of its own, `EXPRESSION over FROM:` or\n"
      "`EXPRESSION over FROM:TO` (generations counted from 0, both ends included), so that one\n"
      "sweep answers a first passage over the whole run and a spread without the transient:\n"
      "`first_reach(altruist_share, 0.9) over 0:` beside\n"
      "`mean(groups.var(altruist_share)) over 10000:`. Without one, first passages\n"
      "(`first_reach`) and final values (`final`) cover the whole run, burn-in included, and\n"
      "every other reduction covers the sweep's window (`--burn-in`, `--window`). So\n"
      "`first_majority_generation` is `first_reach(altruist_share > 0.5)` by definition, and\n"
      "`first_reach(altruist_share, 0.5)`, which asks for 0.5 or more, differs from it only in a\n"
      "run whose share is exactly one half before it is above.\n"
      "\n"
      "**First passages are censored.** A run that never met a first passage's condition has\n"
      "an empty cell: it is not missing but later than the run's end. `summarize`, `plot` and\n"
      "Python say how many runs reached it and give the median over all runs, counting those\n"
      "that never reached it as later than their end.\n"
      "\n"
      "**Names.** A statistic's column is named by its expression without brackets, commas\n"
      "and spaces, its parts joined by `_`, `groups.` written `groups_`, operators spelt out\n"
      "(`plus`, `minus`, `times`, `over`, `gt`, `ge`, `lt`, `le`, `neg`) and a window as\n"
      "`from_FROM_to_TO`: `max(altruist_share)` heads `max_altruist_share`,\n"
      "`first_reach(altruist_share, 0.9)` heads `first_reach_altruist_share_0.9`,\n"
      "`groups.corr(altruist_share, tax_rate)` heads `groups_corr_altruist_share_tax_rate`.\n"
      "`NAME = EXPRESSION` names it instead (lower-case letters, digits and `_`), e.g.\n"
      "`fst = mean(groups.var(altruist_share) / (altruist_share * (1 - altruist_share))) over "
      "10000:`.\n"
      "An expression whose column the summary has already (`mean(altruist_share)`) is refused,\n"
      "as is one given twice. The statistics are part of the experiment: its record lists\n"
      "them, and `--resume` continues only a sweep with the same ones.\n"
      "\n"
      "Over the window, with x the term at each of the window's n generations: the mean is\n"
      "Σx / n; the variance is Σ(x − x̄)² / (n − 1) and the standard deviation its square root;\n"
      "Pearson's correlation of x and y is Σ(x − x̄)(y − ȳ) / √(Σ(x − x̄)² Σ(y − ȳ)²), its sums\n"
      "of squares and products taken as Welford's running moments; the quantile q is x₍h₎\n"
      "with h = (n − 1) q, interpolated between the two nearest order statistics. Across the\n"
      "groups the same formulas are taken over the groups with members at one generation, with\n"
      "the sums in two passes.\n"
      "\n"
      "| reduction | over the window | across the groups at each generation |\n"
      "|---|---|---|\n";
  for (const ReductionInfo& r : Reductions()) {
    // The form is placed between backticks below, so the variant with two spellings closes and
    // reopens them around "or". numberOptional is tested before takesNumber, so a reduction with
    // both set shows both spellings.
    std::string form =
        std::string(r.name) + (r.terms == 2       ? "(TERM, TERM)"
                               : r.numberOptional ? "(CONDITION)` or `" + std::string(r.name) + "(TERM, VALUE)"
                               : r.takesNumber    ? "(TERM, Q)"
                                                  : "(TERM)");
    // Looks at the first character: an empty description means the reduction is not offered there
    // and prints a dash. The pointers themselves must not be null.
    text += "| `" + form + "` | " + (*r.overWindow ? std::string(r.overWindow) : "—") + " | " +
            (*r.perGeneration ? std::string(r.perGeneration) : "—") + " |\n";
  }
  text +=
      "\n"
      "The series of a term are the population rows' measures; inside `groups.`, the\n"
      "per-group rows' measures and each group's altruist share:\n"
      "\n"
      "| series | of | what it is |\n"
      "|---|---|---|\n";
  for (const TrajectoryColumn* c : PopulationSeries()) {
    text += "| `" + c->info.name + "` | the population | " + c->info.meaning + " |\n";
  }
  for (const GroupSeries& s : GroupSeriesList()) {
    text += "| `" + s.name + "` | each group (`groups.`) | " + s.meaning + " |\n";
  }
  return text;
}

}  // namespace vantorel::study
