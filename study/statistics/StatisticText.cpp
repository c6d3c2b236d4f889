/*
 * Turns a parsed formula into the words and attributes of its column. DescribeStatistic sets the
 * common fields, then either hands a formula that is one reduction to DescribeReduction or
 * describes arithmetic of reductions by quoting its text. DescribeReduction takes the sentence
 * from Quantity and ConditionOf, the title from Noun, and the kind, unit and covered generations
 * from KindOf, UnitOf and WindowWords. Terms are trees, so most of these helpers recurse through a
 * term's parts, and the wording falls back on TermText where it has no phrase of its own.
 */
#include "StatisticText.h"

#include <cctype>

#include "NumberFormat.h"
#include "Series.h"

namespace vantorel::study {
namespace {

// Raises the first byte only and returns an empty text as it is. The cast to unsigned char is
// needed because toupper is undefined for the negative values a plain char may hold.
std::string Capitalized(std::string text) {
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

std::string Number(Real number) { return FormatDouble(static_cast<double>(number)); }

// These four kinds are 1 or 0 at each generation, so their mean is a share of generations; that is
// why the callers treat them apart.
bool IsComparison(const Term& term) {
  return term.kind == Term::Kind::Above || term.kind == Term::Kind::AtLeast || term.kind == Term::Kind::Below ||
         term.kind == Term::Kind::AtMost;
}

// A term as the object of a sentence: "the share of altruists among all agents".
std::string Quantity(const Term& term) {
  switch (term.kind) {
    case Term::Kind::Number:
      return Number(term.number);
    case Term::Kind::Series:
      // ofGroup decides which of the two lists term.series indexes; the same number is a different
      // series in the other one.
      return term.ofGroup ? GroupSeriesList()[term.series].quantity : PopulationSeries()[term.series]->quantity;
    case Term::Kind::Across: {
      const std::string of = Quantity(term.parts[0]);
      switch (term.across) {
        case Reduction::Mean:
          return "the mean over the groups with members of " + of;
        case Reduction::Sd:
          return "the standard deviation (with n - 1) across the groups with members of " + of;
        case Reduction::Var:
          return "the variance (with n - 1) across the groups with members of " + of;
        case Reduction::Min:
          return "the lowest over the groups with members of " + of;
        case Reduction::Max:
          return "the highest over the groups with members of " + of;
        // Stands for Corr, the one reduction here that reads a second part. A new one-term
        // reduction across groups needs a case above, or parts[1] would be read where there is
        // none.
        default:
          return "Pearson's correlation across the groups with members of " + of + " and " + Quantity(term.parts[1]);
      }
    }
    default:
      return TermText(term);
  }
}

// A term as a table's header names it: "altruist share", "SD of tax rate across groups".
std::string Noun(const Term& term) {
  switch (term.kind) {
    case Term::Kind::Series: {
      if (!term.ofGroup) return PopulationSeriesNoun(term.series);
      std::string noun = GroupSeriesList()[term.series].name;
      // Works on a copy of the name, so the list keeps "tax_rate" while the header reads "tax
      // rate".
      for (char& c : noun) c = c == '_' ? ' ' : c;
      return noun;
    }
    case Term::Kind::Across: {
      const char* head = term.across == Reduction::Mean  ? "Mean"
                         : term.across == Reduction::Sd  ? "SD"
                         : term.across == Reduction::Var ? "Variance"
                         : term.across == Reduction::Min ? "Minimum"
                         : term.across == Reduction::Max ? "Maximum"
                                                         : nullptr;
      // No head means the correlation, which names both of its parts.
      if (head == nullptr) {
        return "Correlation of " + Noun(term.parts[0]) + " and " + Noun(term.parts[1]) + " across groups";
      }
      return std::string(head) + " of " + Noun(term.parts[0]) + " across groups";
    }
    default:
      return TermText(term);
  }
}

// A reduction's condition: its comparison, or its term at its value or more.
struct Condition {
  std::string sentence;  // "the share of altruists among all agents was above 0.5"
  std::string title;     // "altruist share above 0.5"
};

// Words one condition twice, for a sentence and for a title. altruist_share > 0.5 gives the title
// "altruist share above 0.5"; altruist_share with the number 0.5 gives "altruist share at 0.5 or
// more", since a term reaching its value counts at equality too.
Condition ConditionOf(const WindowReduction& r) {
  const Term& term = r.terms[0];
  if (!IsComparison(term)) {
    const std::string value = Number(r.number.value_or(0));
    return {Quantity(term) + " was " + value + " or more", Noun(term) + " at " + value + " or more"};
  }
  // Only the left side is put into words; the right side stands as the formula writes it, be it a
  // number or a term.
  const std::string value = TermText(term.parts[1]);
  const std::string q = Quantity(term.parts[0]), noun = Noun(term.parts[0]);
  switch (term.kind) {
    case Term::Kind::Above:
      return {q + " was above " + value, noun + " above " + value};
    case Term::Kind::AtLeast:
      return {q + " was " + value + " or more", noun + " at " + value + " or more"};
    case Term::Kind::Below:
      return {q + " was below " + value, noun + " below " + value};
    default:
      return {q + " was " + value + " or less", noun + " at " + value + " or less"};
  }
}

// The kind of a term's values.
ValueKind KindOf(const Term& term) {
  // Tested first because the 1s and 0s of a comparison average to a share, whatever its two sides
  // measure.
  if (IsComparison(term)) return ValueKind::Share;
  if (term.kind == Term::Kind::Series) {
    return term.ofGroup ? GroupSeriesList()[term.series].kind : PopulationSeries()[term.series]->info.kind;
  }
  if (term.kind == Term::Kind::Across) {
    if (term.across == Reduction::Corr) return ValueKind::Correlation;
    if (term.across == Reduction::Sd || term.across == Reduction::Var) return ValueKind::Real;
    // The mean, lowest and highest of shares are shares again. Other kinds become Real: a mean of
    // counts, for one, need not be whole.
    return KindOf(term.parts[0]) == ValueKind::Share ? ValueKind::Share : ValueKind::Real;
  }
  return ValueKind::Real;
}

std::string UnitOf(const Term& term) {
  if (term.kind == Term::Kind::Series) {
    return term.ofGroup ? GroupSeriesList()[term.series].unit : PopulationSeries()[term.series]->info.unit;
  }
  // A standard deviation keeps its term's unit. A variance would have that unit squared and a
  // correlation has none, so both end at the empty unit, as arithmetic and comparisons do.
  if (term.kind == Term::Kind::Across && term.across != Reduction::Corr && term.across != Reduction::Var) {
    return UnitOf(term.parts[0]);
  }
  return "";
}

// Searches the whole term for a division or a reduction across groups, either of which can lack a
// value at some generation. The divisor itself is not examined: altruist_share * 2 gives true,
// altruist_share / 2 gives false.
bool AlwaysDefined(const Term& term) {
  if (term.kind == Term::Kind::Divide || term.kind == Term::Kind::Across) return false;
  for (const Term& part : term.parts) {
    if (!AlwaysDefined(part)) return false;
  }
  return true;
}

// The generations a reduction covers, as its sentence names them.
std::string WindowWords(const Formula& f, Reduction reduction) {
  // A window of the formula's own wins over both defaults. Without `to` it is open, so `over
  // 10000:` reads "generations 10000 to the run's last".
  if (f.window) {
    return "generations " + std::to_string(f.window->from) +
           (f.window->to ? " to " + std::to_string(*f.window->to) : " to the run's last");
  }
  if (CoversTheWholeRun(reduction)) return "the run, burn-in included";
  return "the generations from the burn-in on";
}

// The meaning's sentence, its title, kind and unit for one reduction over the window.
void DescribeReduction(const Formula& f, const WindowReduction& r, ColumnInfo& info) {
  const Term& term = r.terms[0];
  const std::string window = WindowWords(f, r.reduction);
  const std::string q = Quantity(term), noun = Noun(term);
  const ValueKind kind = KindOf(term);
  // Kind, unit and mayBeEmpty are set here for results of the term's own sort, such as its lowest
  // value; the cases below override them where the result is something else. A Count becomes Real,
  // as the median of two counts may lie halfway between them.
  info.kind = kind == ValueKind::Share || kind == ValueKind::Correlation ? kind : ValueKind::Real;
  info.unit = UnitOf(term);
  info.mayBeEmpty = true;
  switch (r.reduction) {
    case Reduction::Mean:
      // The order of these tests matters. A comparison is a share of generations even where its
      // mean was left implicit, and a plain series reads the same with or without mean(), so
      // `implicit` only decides for the remaining terms.
      if (IsComparison(term)) {
        const Condition c = ConditionOf(r);
        info.meaning = "The share of " + window + " in which " + c.sentence + ".";
        info.title = "Share of generations with " + c.title;
        info.unit = "share of generations";
      } else if (term.kind == Term::Kind::Series) {
        info.meaning = "The mean of " + q + " over " + window + ".";
        info.title = Capitalized(noun);
      } else if (r.implicit) {
        info.meaning = "The mean over those of " + window + " in which it is defined of " + q +
                       "; empty if it is defined in none.";
        // Noun already opens such a term with a capital ("SD of tax rate across groups"), so it
        // can be the title unchanged.
        info.title = term.kind == Term::Kind::Across ? noun : "Mean of " + noun;
      } else {
        info.meaning = "The mean of " + q + " over " + window + ".";
        info.title = "Mean of " + noun;
      }
      break;
    case Reduction::Sd:
      // The spread of shares or correlations is neither, so the kind is reset; the unit remains
      // the term's.
      info.kind = ValueKind::Real;
      info.meaning = "The standard deviation (with n - 1) of " + q + " over " + window + ".";
      info.title = "SD of " + noun;
      break;
    case Reduction::Var:
      info.kind = ValueKind::Real;
      info.unit = "";
      info.meaning = "The variance (with n - 1) of " + q + " over " + window + ".";
      info.title = "Variance of " + noun;
      break;
    case Reduction::Min:
      info.meaning = "The lowest value of " + q + " over " + window + ".";
      info.title = "Minimum of " + noun;
      break;
    case Reduction::Max:
      info.meaning = "The highest value of " + q + " over " + window + ".";
      info.title = "Maximum of " + noun;
      break;
    case Reduction::Median:
      info.meaning = "The median of " + q + " over " + window + ".";
      info.title = "Median of " + noun;
      break;
    case Reduction::Quantile:
      // The number is read unchecked: a quantile must arrive here with one.
      info.meaning = "The quantile " + Number(*r.number) + " of " + q + " over " + window +
                     ", interpolated between the two nearest generations' values.";
      info.title = "Quantile " + Number(*r.number) + " of " + noun;
      break;
    case Reduction::Iact:
      info.kind = ValueKind::Real;
      info.unit = "generations";
      info.meaning = "The integrated autocorrelation time of " + q + " over " + window +
                     ", 1 + 2 Σ ρ(t) up to Sokal's window (the first lag M with M ≥ 5 times the estimate); empty "
                     "where the window is shorter than 50 times the estimate or the term is constant.";
      info.title = "Autocorrelation time of " + noun;
      break;
    case Reduction::Ess:
      info.kind = ValueKind::Real;
      info.unit = "samples";
      info.meaning = "The effective sample size of " + q + " over " + window +
                     ": the window's generations divided by their integrated autocorrelation time; empty where "
                     "that is.";
      info.title = "Effective sample size of " + noun;
      break;
    case Reduction::Final:
      info.meaning = f.window ? Capitalized(q) + " after the last generation of " + window + "."
                              : Capitalized(q) + " after the run's last generation.";
      info.title = "Final " + noun;
      // Only one generation's value is needed, so final(altruist_share) is marked as never empty,
      // while the final value of a spread across groups may be.
      info.mayBeEmpty = !AlwaysDefined(term);
      break;
    case Reduction::FirstReach: {
      const Condition c = ConditionOf(r);
      info.kind = ValueKind::Count;
      info.unit = "generation";
      info.firstPassage = true;
      // Without a window the words are "the run, burn-in included", and the extra comma closes
      // that insertion; "generations 0 to 99" needs none.
      info.meaning = "The first generation of " + window + (f.window ? "" : ",") + " in which " + c.sentence +
                     "; empty if there was none (the run is censored at its end).";
      info.title = "First generation with " + c.title;
      break;
    }
    case Reduction::Episodes: {
      const Condition c = ConditionOf(r);
      info.kind = ValueKind::Count;
      info.unit = "episodes";
      // No stretch at all is the count 0, not an empty cell.
      info.mayBeEmpty = false;
      info.meaning = "The number of stretches of " + window + " in which " + c.sentence +
                     ", each counted where it starts (one that starts before " +
                     (f.window ? std::string("the window") : std::string("the burn-in")) + " is not counted).";
      info.title = "Episodes of " + c.title;
      break;
    }
    case Reduction::Corr:
      info.kind = ValueKind::Correlation;
      info.unit = "";
      info.meaning = "Pearson's correlation between " + q + " and " + Quantity(r.terms[1]) + " over " + window +
                     "; empty where either is constant.";
      info.title = "Correlation of " + noun + " and " + Noun(r.terms[1]);
      break;
  }
}

}  // namespace

// `expression` must be the formula's canonical text, because the arithmetic branch cuts the name
// and the window out of it by position.
ColumnInfo DescribeStatistic(const Formula& formula, const std::string& expression, bool own) {
  ColumnInfo info{ColumnName(formula),
                  ValueKind::Real,
                  ColumnRole::Statistic,
                  OutputFile::SweepSummary | OutputFile::RunStatistics,
                  "",
                  "",
                  true};
  if (own) info.files = static_cast<unsigned>(OutputFile::SweepSummary);
  if (formula.outer.kind == Outer::Kind::Reduce) {
    DescribeReduction(formula, formula.reductions[formula.outer.reduction], info);
  } else {
    std::string text = expression;
    // Drops the name and the three characters " = " after it: six characters for `fst = `.
    if (!formula.name.empty()) text = text.substr(formula.name.size() + 3);
    // The window closes the text, hence the search from the end. It is cut because the sentence
    // and the title state it in words of their own.
    if (const size_t over = text.rfind(" over "); formula.window && over != std::string::npos) text.resize(over);
    info.meaning = "The value of " + text + ", each reduction over " +
                   (formula.window ? WindowWords(formula, Reduction::Mean)
                                   : std::string("its window (first_reach and final: the run; the others: the "
                                                 "generations from the burn-in on)")) +
                   "; empty where any part is.";
    info.title = text;
  }
  // Has to precede the window's suffix, so that a named statistic shows its window too: "fst,
  // generations 10000 on".
  if (!formula.name.empty()) info.title = formula.name;
  if (formula.window) {
    info.title += ", generations " + std::to_string(formula.window->from) +
                  (formula.window->to ? " to " + std::to_string(*formula.window->to) : " on");
  }
  if (own) info.meaning += " Own statistic " + expression + ".";
  return info;
}

}  // namespace vantorel::study
