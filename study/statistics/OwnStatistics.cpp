/*
 * Turns the text of a statistic, such as max(altruist_share), into series indexes plus a described
 * summary column, and computes its value as a run advances. Parsing looks names up in the
 * population's or the groups' series, and Describe then writes the canonical expression and the
 * column from what was found, so the tally works by index and not by name. For each generation
 * inside the window, OwnStatisticsTally::Add updates one running tally per statistic, and Value
 * reads the result out. A statistic across groups is first reduced to one number per generation by
 * AcrossGroups, and those numbers are then averaged.
 */
#include "OwnStatistics.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>

#include "NearestName.h"
#include "NumberFormat.h"
#include "SummaryColumns.h"
#include "TrajectoryCsv.h"

namespace vantorel::study {
namespace {

// The parser, the column names, the error messages and the Markdown table all read this list, so
// its names are part of the accepted syntax. A new entry also needs its case in the switches of
// Describe and Value, and in AcrossGroups if it is taken there. The number is how many series it
// takes; the two flags after it say whether a value follows and whether it may be taken across
// groups.
constexpr OwnReductionInfo kReductions[] = {
    {"mean", OwnReduction::Mean, 1, false, true, "the mean over the window's generations", "the mean over the groups"},
    {"sd", OwnReduction::Sd, 1, false, true,
     "the standard deviation (with n - 1) over the window's generations; empty below 2 generations",
     "the standard deviation (with n - 1) across the groups; not taken below 2 groups"},
    {"min", OwnReduction::Min, 1, false, true, "the lowest value in the window", "the lowest value of a group"},
    {"max", OwnReduction::Max, 1, false, true, "the highest value in the window", "the highest value of a group"},
    {"first_reach", OwnReduction::FirstReach, 1, true, false,
     "the first generation of the window in which the series is VALUE or more; empty if it never is", ""},
    {"corr", OwnReduction::Corr, 2, false, true,
     "Pearson's correlation of the two series over the window's generations; empty below 2 generations or where "
     "either series is constant",
     "Pearson's correlation of the two series across the groups; not taken below 2 groups or where either is the "
     "same in every group"},
};

// The dot belongs to the prefix. Column names carry "groups_" in its place, which Describe writes
// and ExpressionOfName turns back.
constexpr std::string_view kGroups = "groups.";

// The casts to unsigned char are required: std::isspace is undefined for a negative char, which a
// byte of non-ASCII text can be.
std::string Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  // Returning a new string and not a view lets ParseExpression trim a part of head and assign the
  // result back to head.
  return std::string(text);
}

const OwnReductionInfo& Info(OwnReduction reduction) {
  for (const OwnReductionInfo& r : kReductions) {
    if (r.reduction == reduction) return r;
  }
  // Reached only for a reduction that has no entry in the table; the reference returned must still
  // refer to something.
  return kReductions[0];
}

// Keeps the order of PopulationSeries(), so a position found in this list by IndexOf is also the
// index of the series there.
std::vector<std::string> PopulationNames() {
  std::vector<std::string> names;
  for (const TrajectoryColumn* c : PopulationSeries()) names.push_back(c->info.name);
  return names;
}

// Keeps the order of GroupSeriesList(), for the same reason: positions here are stored as series
// indexes.
std::vector<std::string> GroupNames() {
  std::vector<std::string> names;
  for (const GroupSeries& s : GroupSeriesList()) names.push_back(s.name);
  return names;
}

// With acrossGroups set, first_reach is left out, so that hints and lists after "groups." offer
// only what can be taken there.
std::vector<std::string> ReductionNames(bool acrossGroups) {
  std::vector<std::string> names;
  for (const OwnReductionInfo& r : kReductions) {
    if (!acrossGroups || r.acrossGroups) names.push_back(r.name);
  }
  return names;
}

std::string List(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// The match is exact, including case; near misses are left to UnknownSeries to explain.
std::optional<size_t> IndexOf(const std::vector<std::string>& names, const std::string& name) {
  const auto at = std::ranges::find(names, name);
  if (at == names.end()) return std::nullopt;
  return static_cast<size_t>(at - names.begin());
}

// Why `name` is no series here, with the name meant where it can be told.
std::string UnknownSeries(const std::string& name, bool acrossGroups) {
  const std::vector<std::string> names = acrossGroups ? GroupNames() : PopulationNames();
  const std::vector<std::string> others = acrossGroups ? PopulationNames() : GroupNames();
  std::string text = name + " is no series of " + (acrossGroups ? "a group" : "the population");
  // The population's mean level and each group's level: mean_tax_rate and tax_rate.
  const std::string counterpart = acrossGroups ? (name.starts_with("mean_") ? name.substr(5) : "") : "mean_" + name;
  std::string hint;
  // The counterpart goes before the nearest spelling because it is the likelier mix-up: tax_rate
  // asked of the population leads to mean_tax_rate. For a group name without "mean_" the
  // counterpart is empty, and the search moves on to NearestName.
  if (IndexOf(names, counterpart)) {
    hint = "; did you mean " + counterpart + "?";
  } else if (const std::string near = NearestName(name, names); !near.empty()) {
    hint = "; did you mean " + near + "?";
  }
  // Tried last, when no name on the requested side was close: the name exists as it stands, but on
  // the other side of "groups.".
  if (hint.empty() && IndexOf(others, name)) {
    hint = acrossGroups ? " (it is one of the population: take it without groups.)"
                        : " (it is one of each group: take it across the groups with groups.)";
  }
  // The full list of series is given only when there is no hint, which keeps the message short
  // where one name is enough.
  return text + (hint.empty() ? " (the series are " + List(names) + ")" : hint);
}

// The first series decides the kind. For corr and first_reach, Describe replaces it afterwards.
ValueKind SeriesKind(const OwnStatistic& s) {
  if (s.acrossGroups) return GroupSeriesList()[s.series[0]].kind;
  return PopulationSeries()[s.series[0]]->info.kind;
}

// k may be 1 only for a reduction of two series, since ParseExpression fills just as many indexes
// as the reduction takes.
std::string SeriesName(const OwnStatistic& s, size_t k) {
  if (s.acrossGroups) return GroupSeriesList()[s.series[k]].name;
  return PopulationSeries()[s.series[k]]->info.name;
}

// The wording used inside the column's meaning, where SeriesName gives the identifier used in
// expressions and column names.
std::string Quantity(const OwnStatistic& s, size_t k) {
  if (s.acrossGroups) return GroupSeriesList()[s.series[k]].quantity;
  return PopulationSeries()[s.series[k]]->quantity;
}

// Makes an identifier readable in a title: tax_rate becomes "tax rate".
std::string Noun(const OwnStatistic& s, size_t k) {
  std::string noun = SeriesName(s, k);
  std::ranges::replace(noun, '_', ' ');
  return noun;
}

// The expression's canonical text and its column: name, kind, meaning, unit and title.
void Describe(OwnStatistic& s) {
  const OwnReductionInfo& r = Info(s.reduction);
  const std::string prefix = s.acrossGroups ? std::string(kGroups) : "";
  // Formatted from the parsed number and not copied from the input, so 0.9 and 0.90 lead to the
  // same expression and the same column, and ParseOwnStatistics can recognise them as one
  // statistic.
  const std::string value = FormatDouble(s.value);
  std::string arguments = SeriesName(s, 0);
  // groups.corr(altruist_share, tax_rate) becomes groups_corr_altruist_share_tax_rate: prefix,
  // reduction, then the arguments joined by "_". ExpressionOfName takes this layout apart again,
  // so the two must change together.
  std::string name = (s.acrossGroups ? "groups_" : "") + std::string(r.name) + "_" + SeriesName(s, 0);
  if (r.series == 2) {
    arguments += ", " + SeriesName(s, 1);
    name += "_" + SeriesName(s, 1);
  }
  if (r.takesValue) {
    arguments += ", " + value;
    name += "_" + value;
  }
  s.expression = prefix + r.name + "(" + arguments + ")";

  // A share stays a share under mean, sd, min and max. Other kinds become Real, since the mean of
  // whole numbers, for example, need not be whole. The unit is that of the first series unless a
  // case below replaces it.
  const ValueKind kind = SeriesKind(s);
  const std::string unit =
      s.acrossGroups ? GroupSeriesList()[s.series[0]].unit : PopulationSeries()[s.series[0]]->info.unit;
  ColumnInfo info{name,
                  kind == ValueKind::Share ? ValueKind::Share : ValueKind::Real,
                  ColumnRole::Statistic,
                  static_cast<unsigned>(OutputFile::SweepSummary),
                  "",
                  unit,
                  true};
  const std::string q = Quantity(s, 0);
  const std::string window = "the window's generations";
  std::string title;
  switch (s.reduction) {
    case OwnReduction::Mean:
      info.meaning = "The mean of " + q;
      title = "Mean of " + Noun(s, 0);
      break;
    case OwnReduction::Sd:
      info.meaning = "The standard deviation (with n - 1) of " + q;
      title = "SD of " + Noun(s, 0);
      break;
    case OwnReduction::Min:
      info.meaning = "The lowest value of " + q;
      title = "Minimum of " + Noun(s, 0);
      break;
    case OwnReduction::Max:
      info.meaning = "The highest value of " + q;
      title = "Maximum of " + Noun(s, 0);
      break;
    case OwnReduction::FirstReach:
      // The result is a generation number whatever the series measures, so the kind and unit taken
      // from the series are replaced.
      info.kind = ValueKind::Count;
      info.unit = "generation";
      info.firstPassage = true;
      info.meaning = "The first generation of the window in which " + q + " was " + value +
                     " or more (counted from 0, as --burn-in counts); empty if it never was";
      title = "First generation with " + Noun(s, 0) + " at " + value + " or more";
      break;
    case OwnReduction::Corr:
      info.kind = ValueKind::Correlation;
      info.unit = "";
      info.meaning = "Pearson's correlation between " + q + " and " + Quantity(s, 1);
      title = "Correlation of " + Noun(s, 0) + " and " + Noun(s, 1);
      break;
  }
  // Across groups two reductions are at work, and the text must name both: the one over the groups
  // at a generation, then the mean over the window. The text for first_reach already mentions the
  // window, so it gets just the full stop.
  if (s.acrossGroups) {
    info.meaning += std::string(s.reduction == OwnReduction::Corr ? " across" : " over") +
                    " the groups with members at each generation, averaged over " + window +
                    " in which it is defined; empty if it is in none.";
    title += " across groups";
  } else if (s.reduction != OwnReduction::FirstReach) {
    info.meaning += " over " + window + ".";
  } else {
    info.meaning += ".";
  }
  info.meaning += " Own statistic " + s.expression + ".";
  info.title = title;
  s.info = std::move(info);
}

// Returns nothing on success and the message on failure. After a failure s may be partly filled,
// so its contents count only when nothing is returned.
std::optional<std::string> ParseExpression(const std::string& text, OwnStatistic& s) {
  const std::string what = "--statistic " + text + ": ";
  const size_t open = text.find('(');
  // The search for the bracket comes first for a reason: on an empty text it ends the test before
  // text.back(), which is undefined for an empty string.
  if (open == std::string::npos || text.back() != ')') {
    return what + "must be REDUCTION(SERIES, ...) or groups.REDUCTION(SERIES, ...), e.g. max(altruist_share)";
  }
  std::string head = Trim(std::string_view(text).substr(0, open));
  // Clears what an earlier attempt left behind. ParseOwnStatistic can parse into the same object
  // twice, and a leftover acrossGroups or series index would otherwise carry over.
  s = OwnStatistic{};
  if (head.starts_with(kGroups)) {
    s.acrossGroups = true;
    head = Trim(std::string_view(head).substr(kGroups.size()));
  }
  const OwnReductionInfo* reduction = nullptr;
  for (const OwnReductionInfo& r : kReductions) {
    if (head == r.name) reduction = &r;
  }
  if (reduction == nullptr) {
    const std::string near = NearestName(head, ReductionNames(s.acrossGroups));
    return what + "no reduction " + head + (near.empty() ? "" : "; did you mean " + near + "?") + " (the reductions" +
           (s.acrossGroups ? " across groups" : "") + " are " + List(ReductionNames(s.acrossGroups)) + ")";
  }
  // The lookup above covers the whole table, so groups.first_reach(...) is recognised and gets
  // this message instead of being called an unknown reduction.
  if (s.acrossGroups && !reduction->acrossGroups) {
    return what + reduction->name + " is not taken across groups (those are " + List(ReductionNames(true)) + ")";
  }
  s.reduction = reduction->reduction;
  std::vector<std::string> arguments;
  // The text between the outer brackets. For "max(a)" the size is 6 and open is 3, so this takes 6
  // - 3 - 2 = 1 character from position 4. The length cannot wrap below zero, because the closing
  // bracket comes after the opening one.
  const std::string_view inner = std::string_view(text).substr(open + 1, text.size() - open - 2);
  // Splits at commas and keeps empty pieces: "mean()" gives one empty argument and "corr(a,)"
  // gives "a" and an empty one. The check below refuses both.
  for (size_t start = 0;;) {
    const size_t comma = inner.find(',', start);
    arguments.push_back(
        Trim(inner.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // 2 for corr, 1 + 1 for first_reach and 1 for the others.
  const size_t wanted = static_cast<size_t>(reduction->series) + (reduction->takesValue ? 1 : 0);
  if (arguments.size() != wanted || std::ranges::any_of(arguments, [](const std::string& a) { return a.empty(); })) {
    const std::string form = std::string(s.acrossGroups ? "groups." : "") + reduction->name +
                             (reduction->series == 2  ? "(SERIES, SERIES)"
                              : reduction->takesValue ? "(SERIES, VALUE)"
                                                      : "(SERIES)");
    return what + "must be " + form;
  }
  const std::vector<std::string> names = s.acrossGroups ? GroupNames() : PopulationNames();
  for (int k = 0; k < reduction->series; ++k) {
    const auto index = IndexOf(names, arguments[static_cast<size_t>(k)]);
    if (!index) return what + UnknownSeries(arguments[static_cast<size_t>(k)], s.acrossGroups);
    s.series[static_cast<size_t>(k)] = *index;
  }
  if (reduction->takesValue) {
    const std::string& number = arguments.back();
    // from_chars ignores the locale and stops at the first character it cannot use, so the end
    // must be compared to refuse "0.9x". It also accepts "inf" and "nan", which is why isfinite is
    // needed as well.
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), s.value);
    if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(s.value)) {
      return what + number + " is not a finite number";
    }
  }
  // Comes last, because it reads the reduction, the series indexes and the value set above.
  Describe(s);
  return std::nullopt;
}

// The expression whose column heads `name` (max_altruist_share: max(altruist_share)), or
// nothing.
std::optional<std::string> ExpressionOfName(std::string_view name) {
  std::string prefix;
  if (name.starts_with("groups_")) {
    prefix = kGroups;
    // 7 is the length of "groups_".
    name.remove_prefix(7);
  }
  const std::vector<std::string> names = prefix.empty() ? PopulationNames() : GroupNames();
  for (const OwnReductionInfo& r : kReductions) {
    const std::string head = std::string(r.name) + "_";
    if (!name.starts_with(head)) continue;
    const std::string rest(name.substr(head.size()));
    if (r.takesValue) {
      // The value follows the last underscore: altruist_share_0.9 splits into altruist_share and
      // 0.9. Neither part is checked here; ParseExpression does that on the expression returned.
      const size_t cut = rest.rfind('_');
      if (cut == std::string::npos) continue;
      return prefix + r.name + "(" + rest.substr(0, cut) + ", " + rest.substr(cut + 1) + ")";
    }
    if (r.series == 1) return prefix + r.name + "(" + rest + ")";
    // Series names contain underscores themselves, so each one is tried as the border until both
    // sides are known series. For altruist_share_tax_rate across groups, "altruist" with
    // "share_tax_rate" fails, then "altruist_share" with "tax_rate" fits.
    for (size_t cut = rest.find('_'); cut != std::string::npos; cut = rest.find('_', cut + 1)) {
      if (IndexOf(names, rest.substr(0, cut)) && IndexOf(names, rest.substr(cut + 1))) {
        return prefix + r.name + "(" + rest.substr(0, cut) + ", " + rest.substr(cut + 1) + ")";
      }
    }
  }
  return std::nullopt;
}

// AcrossGroups skips groups without members before it calls this, so the 0 for an empty group does
// not enter its reductions. The unnamed parameter is the institution index that the series getters
// are called with.
double GroupShare(const GroupRow& row, size_t) { return row.size > 0 ? row.altruists / row.size : 0.0; }

std::vector<GroupSeries> MakeGroupSeries() {
  std::vector<GroupSeries> list;
  for (const TrajectoryColumn* c : PerGroupColumns()) {
    if (c->info.role != ColumnRole::Measure) continue;
    std::string quantity = c->title.empty() ? c->info.name : c->title;
    // Drops a leading "group " (6 characters), so that the phrase does not read "the group's group
    // ...".
    if (quantity.starts_with("group ")) quantity = quantity.substr(6);
    list.push_back({c->info.name, "the group's " + quantity, c->info.meaning, c->info.kind, c->info.unit,
                    c->perGroup.get, c->institution});
  }
  // Added by hand after the measures taken from the per-group columns. Its institution is 0
  // because GroupShare ignores that argument.
  list.push_back({"altruist_share", "the share of altruists among the group's members",
                  "The group's altruists / its size after the generation; a group without members is left out of "
                  "every reduction across groups.",
                  ValueKind::Share, "share of agents", &GroupShare, 0});
  return list;
}

}  // namespace

std::span<const OwnReductionInfo> OwnReductions() { return kReductions; }

std::span<const GroupSeries> GroupSeriesList() {
  // Built once, on the first call, and unchanged afterwards, so indexes and references into it
  // stay valid for the rest of the program.
  static const std::vector<GroupSeries> list = MakeGroupSeries();
  return list;
}

std::optional<std::string> ParseOwnStatistic(std::string_view text, OwnStatistic& statistic) {
  const std::string trimmed = Trim(text);
  // A text without a bracket may be a column name, such as max_altruist_share. If it cannot be
  // read as one, the text as given goes to ParseExpression, so the message quotes what the user
  // wrote and not the rebuilt expression.
  if (trimmed.find('(') == std::string::npos) {
    if (const auto expression = ExpressionOfName(trimmed)) {
      if (!ParseExpression(*expression, statistic)) return std::nullopt;
    }
  }
  return ParseExpression(trimmed, statistic);
}

std::optional<std::string> ParseOwnStatistics(const std::vector<std::string>& texts, std::vector<OwnStatistic>& list) {
  // On a problem the list is left with the statistics read before the faulty one.
  list.clear();
  for (const std::string& text : texts) {
    OwnStatistic s;
    if (auto problem = ParseOwnStatistic(text, s)) return problem;
    // Clashes are judged by column name, since the summary can have just one column under a name:
    // mean(altruist_share) is refused because the built-in columns already include it.
    for (const ColumnInfo* c : AllColumns()) {
      if (c->name == s.info.name) {
        return "--statistic " + text + ": heads the column " + s.info.name +
               ", which the summary has already (see docs/columns.md)";
      }
    }
    // Comparing names also catches the same statistic written in both forms, max(altruist_share)
    // and max_altruist_share.
    for (const OwnStatistic& earlier : list) {
      if (earlier.info.name == s.info.name) {
        return "--statistic " + text + ": given twice (as " + earlier.expression + ")";
      }
    }
    list.push_back(std::move(s));
  }
  return std::nullopt;
}

const ColumnInfo* FindOwnStatisticColumn(std::string_view name) {
  static std::mutex mutex;
  // Entries are added and not removed, and a std::map does not move its nodes, so the pointers
  // handed out stay valid after the lock is released. std::less<> allows the lookup by string_view
  // without building a string.
  static std::map<std::string, ColumnInfo, std::less<>> found;
  const std::lock_guard lock(mutex);
  if (const auto at = found.find(name); at != found.end()) return &at->second;
  const auto expression = ExpressionOfName(name);
  OwnStatistic s;
  // The last test accepts only the canonical name: first_reach_altruist_share_0.90 parses, but its
  // column is headed ..._0.9, so the result is null. Names that fail are not remembered and are
  // parsed again on the next call.
  if (!expression || ParseExpression(*expression, s) || s.info.name != name) return nullptr;
  return &found.emplace(std::string(name), s.info).first->second;
}

std::string OwnStatisticsMarkdown() {
  std::string text =
      "\n"
      "## Statistics of one's own\n"
      "\n"
      "`sweep --statistic EXPRESSION` (repeatable; `statistic = [...]` in an experiment file,\n"
      "`statistics=[...]` in Python) adds a statistic to the summary, after the columns above.\n"
      "An expression is a reduction of one or two series over the window,\n"
      "`REDUCTION(SERIES)`, `first_reach(SERIES, VALUE)` or `corr(SERIES, SERIES)`, or a\n"
      "reduction across the groups at each generation, averaged over the window's generations\n"
      "in which it is defined, `groups.REDUCTION(SERIES)` or `groups.corr(SERIES, SERIES)`.\n"
      "Its column is named by the expression without brackets, commas and spaces, its parts\n"
      "joined by `_` and `groups.` written `groups_`: `max(altruist_share)` heads\n"
      "`max_altruist_share`, `first_reach(altruist_share, 0.9)` heads\n"
      "`first_reach_altruist_share_0.9`, `groups.corr(altruist_share, tax_rate)` heads\n"
      "`groups_corr_altruist_share_tax_rate`. Either form may be given to `--statistic`. An\n"
      "expression whose column the summary has already (`mean(altruist_share)`) is refused.\n"
      "The statistics are part of the experiment: its record lists them, and `--resume`\n"
      "continues only a sweep with the same ones.\n"
      "\n"
      "Over the window, with x the series at each of the window's n generations: the mean is\n"
      "Σx / n; the standard deviation is √(Σ(x − x̄)² / (n − 1)); Pearson's correlation of x\n"
      "and y is Σ(x − x̄)(y − ȳ) / √(Σ(x − x̄)² Σ(y − ȳ)²), its sums of squares and products\n"
      "taken as Welford's running moments. Across the groups the same formulas are taken over\n"
      "the groups with members at one generation (an empty group has no altruist share), with\n"
      "the sums in two passes. Every sum is carried in extended precision and rounded to double\n"
      "once, as the value is written. Where a statistic is undefined its cell is empty, as the\n"
      "built-in statistics leave theirs: a correlation where either series is constant, a\n"
      "standard deviation of a single value, a first generation that never came.\n"
      "\n"
      "| reduction | over the window | across the groups at each generation |\n"
      "|---|---|---|\n";
  // The rows come from the table the parser uses, so the documentation lists the reductions that
  // are accepted.
  for (const OwnReductionInfo& r : kReductions) {
    std::string form = std::string(r.name) + (r.series == 2  ? "(SERIES, SERIES)"
                                              : r.takesValue ? "(SERIES, VALUE)"
                                                             : "(SERIES)");
    text +=
        "| `" + form + "` | " + r.overWindow + " | " + (r.acrossGroups ? std::string(r.perGeneration) : "—") + " |\n";
  }
  text +=
      "\n"
      "The series over the window are the population rows' measures; across the groups, the\n"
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

// Reduces one generation to one number. Nothing is returned where no group has members or the
// reduction is undefined; the tally then leaves that generation out.
std::optional<Real> AcrossGroups(const OwnStatistic& statistic, std::span<const GroupRow> groups) {
  const GroupSeries& x = GroupSeriesList()[statistic.series[0]];
  // Bound for every reduction, so series[1] must be a valid index even where one series is taken.
  // The value of y is read for corr alone.
  const GroupSeries& y = GroupSeriesList()[statistic.series[1]];
  int64_t k = 0;
  Real sumX = 0, sumY = 0, lowest = 0, highest = 0;
  for (const GroupRow& row : groups) {
    if (row.size <= 0) continue;
    const Real v = x.get(row, x.institution);
    // The first group counted sets both bounds. Starting from the initial 0 would report a lowest
    // value of 0 for groups at 0.4 and 0.7.
    lowest = k == 0 ? v : std::min(lowest, v);
    highest = k == 0 ? v : std::max(highest, v);
    sumX += v;
    if (statistic.reduction == OwnReduction::Corr) sumY += y.get(row, y.institution);
    ++k;
  }
  if (k == 0) return std::nullopt;
  switch (statistic.reduction) {
    case OwnReduction::Mean:
      return sumX / static_cast<Real>(k);
    case OwnReduction::Min:
      return lowest;
    case OwnReduction::Max:
      return highest;
    case OwnReduction::Sd:
    case OwnReduction::Corr: {
      // With one group, the n - 1 below would be a division by 0.
      if (k < 2) return std::nullopt;
      const Real meanX = sumX / static_cast<Real>(k), meanY = sumY / static_cast<Real>(k);
      // The second pass sums squares around the finished means and must skip the same empty groups
      // as the first, or k would not match. For 0.2, 0.4 and 0.6 the mean is 0.4, xx is 0.08 and
      // the sd is √(0.08 / 2) = 0.2.
      Real xx = 0, yy = 0, xy = 0;
      for (const GroupRow& row : groups) {
        if (row.size <= 0) continue;
        const Real dx = x.get(row, x.institution) - meanX;
        xx += dx * dx;
        if (statistic.reduction == OwnReduction::Corr) {
          const Real dy = y.get(row, y.institution) - meanY;
          yy += dy * dy;
          xy += dx * dy;
        }
      }
      if (statistic.reduction == OwnReduction::Sd) return std::sqrt(xx / static_cast<Real>(k - 1));
      // A series that is the same in every group has no spread and would make the divisor 0. The
      // clamp below removes rounding that would carry the result just past 1 or -1.
      if (xx <= 0 || yy <= 0) return std::nullopt;
      return std::clamp<Real>(xy / std::sqrt(xx * yy), -1, 1);
    }
    // ParseExpression refuses first_reach across groups; the case completes the switch.
    case OwnReduction::FirstReach:
      break;
  }
  return std::nullopt;
}

OwnStatisticsTally::OwnStatisticsTally(std::span<const OwnStatistic> statistics, int64_t from,
                                       std::optional<int64_t> to)
    : statistics_(statistics), from_(from), to_(to), tallies_(statistics.size()) {
  // Worked out once, so that a sweep without statistics across groups does not measure the groups
  // at each generation.
  needsGroups_ = std::ranges::any_of(statistics, [](const OwnStatistic& s) { return s.acrossGroups; });
}

void OwnStatisticsTally::Add(int64_t generation, const PopulationPoint& point, const World& world) {
  if (statistics_.empty()) return;  // the usual sweep: nothing to do in each generation
  // The same window test as in the other Add, made here to avoid measuring groups for a generation
  // that would be dropped. Outside the window groups_ still holds older rows, but the other Add
  // returns before reading them.
  if (needsGroups_ && generation >= from_ && (!to_ || generation <= *to_)) {
    groups_.clear();
    for (size_t i = 0; i < world.size(); ++i) {
      groups_.push_back(MeasureGroup(0, static_cast<int32_t>(generation), static_cast<int32_t>(i), world[i]));
    }
  }
  Add(generation, point, groups_);
}

void OwnStatisticsTally::AddValue(Tally& t, Real x, Real y) {
  // Welford's running moments, as the built-in statistics take them (WindowStatistics.cpp),
  // so that corr(altruist_share, mean_seg_level) is corr_altruists_seg_level to the bit.
  ++t.n;
  const Real n = static_cast<Real>(t.n);
  t.sum += x;
  t.lowest = t.n == 1 ? x : std::min(t.lowest, x);
  t.highest = t.n == 1 ? x : std::max(t.highest, x);
  // One deviation is taken before the mean moves and one after; their product is the exact
  // increase of the sum of squares. For 1 then 3: beforeX is 2, the mean becomes 2, afterX is 1,
  // and m2 grows from 0 to 2, which is (1 - 2)² + (3 - 2)².
  const Real beforeX = x - t.mean[0];
  t.mean[0] += beforeX / n;
  const Real afterX = x - t.mean[0];
  t.m2[0] += beforeX * afterX;
  const Real beforeY = y - t.mean[1];
  t.mean[1] += beforeY / n;
  t.m2[1] += beforeY * (y - t.mean[1]);
  // Pairs the deviation of y from its old mean with that of x from its new mean; two old or two
  // new means would give a wrong sum of products.
  t.comoment += beforeY * afterX;
}

void OwnStatisticsTally::Add(int64_t generation, const PopulationPoint& point, std::span<const GroupRow> groups) {
  if (generation < from_ || (to_ && generation > *to_)) return;
  const PopulationRow row{0, static_cast<int32_t>(generation), point};
  const auto series = PopulationSeries();
  for (size_t i = 0; i < statistics_.size(); ++i) {
    const OwnStatistic& s = statistics_[i];
    Tally& t = tallies_[i];
    // Statistics across groups use just n and sum. Here n counts the generations with a defined
    // value, so an undefined one does not pull the average towards 0.
    if (s.acrossGroups) {
      if (const auto value = AcrossGroups(s, groups)) {
        ++t.n;
        t.sum += *value;
      }
      continue;
    }
    const TrajectoryColumn& x = *series[s.series[0]];
    const TrajectoryColumn& y = *series[s.series[1]];
    const double valueX = x.population.get(row, x.institution);
    AddValue(t, valueX, y.population.get(row, y.institution));
    // Keeps the generation of the first call that reaches the value, so generations must be added
    // in ascending order. A value exactly equal to the threshold counts.
    if (s.reduction == OwnReduction::FirstReach && !t.first && valueX >= s.value) t.first = generation;
  }
}

std::optional<double> OwnStatisticsTally::Value(size_t index) const {
  const OwnStatistic& s = statistics_[index];
  const Tally& t = tallies_[index];
  // No generation fell in the window or, across groups, the reduction was defined in none of them.
  if (t.n == 0) return std::nullopt;
  // Whatever the reduction, this is the mean of its per-generation values: groups.max gives the
  // average of the generations' maxima, not the highest value of the window.
  if (s.acrossGroups) return static_cast<double>(t.sum / static_cast<Real>(t.n));
  switch (s.reduction) {
    case OwnReduction::Mean:
      return static_cast<double>(t.sum / static_cast<Real>(t.n));
    case OwnReduction::Sd:
      if (t.n < 2) return std::nullopt;
      return static_cast<double>(std::sqrt(t.m2[0] / static_cast<Real>(t.n - 1)));
    case OwnReduction::Min:
      return static_cast<double>(t.lowest);
    case OwnReduction::Max:
      return static_cast<double>(t.highest);
    case OwnReduction::FirstReach:
      if (!t.first) return std::nullopt;
      return static_cast<double>(*t.first);
    case OwnReduction::Corr: {
      // Mirrors the rule in AcrossGroups: a correlation needs two generations and some spread in
      // both series, and rounding past 1 or -1 is cut off.
      if (t.n < 2 || t.m2[0] <= 0 || t.m2[1] <= 0) return std::nullopt;
      return static_cast<double>(std::clamp<Real>(t.comoment / std::sqrt(t.m2[0] * t.m2[1]), -1, 1));
    }
  }
  return std::nullopt;
}

}  // namespace vantorel::study
