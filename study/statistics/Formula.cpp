/*
 * Turns the text of a statistic into a Formula and writes a Formula back as text or as a column
 * name. ParseFormula works in three passes: Tokenize cuts the text, Reader builds a Node tree by
 * operator precedence, and ToOuter, ToReduction and ToTerm give the nodes their meaning.
 * Arithmetic on finished reductions becomes Outer nodes, what stands inside a reduction becomes
 * Terms, and indices into formula.reductions join the two. The parsing steps return a message on
 * failure and nothing on success, so the first problem ends the parse. The writers walk the same
 * trees, and their precedences must agree with Reader's grammar.
 */
#include "Formula.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "NearestName.h"
#include "NumberFormat.h"
#include "Series.h"
#include "WholeNumber.h"

namespace vantorel::study {
namespace {

// The parser, the suggestions in messages and the writers all look reductions up in this table.
// The two flags after the count of terms say whether a number follows the terms and whether a
// condition may stand in for it.
constexpr ReductionInfo kReductions[] = {
    {"mean", Reduction::Mean, 1, false, false, "the mean over the window's generations", "the mean over the groups"},
    {"sd", Reduction::Sd, 1, false, false,
     "the standard deviation (with n - 1) over the window's generations; empty below 2 generations",
     "the standard deviation (with n - 1) across the groups; not taken below 2 groups"},
    {"var", Reduction::Var, 1, false, false,
     "the variance (with n - 1) over the window's generations; empty below 2 generations",
     "the variance (with n - 1) across the groups; not taken below 2 groups"},
    {"min", Reduction::Min, 1, false, false, "the lowest value in the window", "the lowest value of a group"},
    {"max", Reduction::Max, 1, false, false, "the highest value in the window", "the highest value of a group"},
    {"final", Reduction::Final, 1, false, false,
     "the value after the window's last generation (of a run of no generations, the start's)", ""},
    {"median", Reduction::Median, 1, false, false, "the median over the window's generations", ""},
    {"quantile", Reduction::Quantile, 1, true, false,
     "the quantile q (from 0 to 1) over the window's generations, interpolated between the two nearest "
     "generations' values",
     ""},
    {"first_reach", Reduction::FirstReach, 1, true, true,
     "the first generation of the window in which the condition holds, or the term is VALUE or more; empty if "
     "there is none (the run is censored at its end)",
     ""},
    {"episodes", Reduction::Episodes, 1, true, true,
     "the number of stretches of the window's generations in which the condition holds, or the term is VALUE or "
     "more, each counted where it starts (one that starts before the window is not counted)",
     ""},
    {"iact", Reduction::Iact, 1, false, false,
     "the integrated autocorrelation time in generations, 1 + 2 Σ ρ(t) for t from 1 to the first M with M ≥ 5 "
     "times the estimate (Sokal's window); empty for a constant term and where the window is shorter than 50 "
     "times the estimate",
     ""},
    {"ess", Reduction::Ess, 1, false, false,
     "the effective sample size: the window's generations divided by the integrated autocorrelation time; empty "
     "where that is",
     ""},
    {"corr", Reduction::Corr, 2, false, false,
     "Pearson's correlation of the two terms over the window's generations; empty below 2 generations or where "
     "either is constant",
     "Pearson's correlation of the two group terms across the groups; not taken below 2 groups or where either "
     "is the same in every group"},
};

// The dot belongs to the prefix. Tokenize accepts dots inside names, so groups.sd arrives as one
// name, and cutting these seven characters off leaves sd to look up.
constexpr std::string_view kGroups = "groups.";

// ---- Tokens ----

struct Token {
  enum class Kind { Name, Number, Symbol, End } kind = Kind::End;
  std::string text;  // a name, a number as written, or a symbol: + - * / ( ) , = : > >= < <=
  double number = 0;
  // Counted in bytes, so a multi-byte character earlier in the text moves it by more than one.
  size_t at = 0;  // its first character, counted from 1
};

// The text's tokens, or the place of the first character that starts none.
std::optional<std::string> Tokenize(std::string_view text, std::vector<Token>& tokens) {
  // The first entry that matches wins, so >= and <= must stand before > and <; otherwise >= would
  // be read as > followed by =. The multi-byte spellings turn into the ASCII symbol beside them,
  // which leaves the later passes one form of each operator to know.
  static const std::pair<std::string_view, const char*> kSymbols[] = {
      {">=", ">="},
      {"<=", "<="},
      {"\xe2\x88\x92", "-"},
      {"\xc3\x97", "*"},
      {"\xc3\xb7", "/"},
      {"\xe2\x89\xa5", ">="},
      {"\xe2\x89\xa4", "<="},
      {"+", "+"},
      {"-", "-"},
      {"*", "*"},
      {"/", "/"},
      {"(", "("},
      {")", ")"},
      {",", ","},
      {"=", "="},
      {":", ":"},
      {">", ">"},
      {"<", "<"},
  };
  size_t i = 0;
  while (i < text.size()) {
    // The character functions are undefined for negative values, which a plain char can hold for
    // bytes above 127.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isspace(c)) {
      ++i;
      continue;
    }
    Token token;
    token.at = i + 1;
    if (std::isalpha(c) || c == '_') {
      size_t end = i;
      while (end < text.size() &&
             (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_' || text[end] == '.')) {
        ++end;
      }
      token.kind = Token::Kind::Name;
      token.text = std::string(text.substr(i, end - i));
      i = end;
    } else if (std::isdigit(c) || c == '.') {
      size_t end = i;
      // Letters are taken along, so 2abc is refused as one bad number instead of being split into
      // a number and a name. A sign joins in only right after e or E: 1e-5 is one token, while 2-1
      // is three.
      while (end < text.size() &&
             (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '.' ||
              ((text[end] == '+' || text[end] == '-') && end > i && (text[end - 1] == 'e' || text[end - 1] == 'E')))) {
        ++end;
      }
      token.kind = Token::Kind::Number;
      token.text = std::string(text.substr(i, end - i));
      const auto [stop, ec] = std::from_chars(token.text.data(), token.text.data() + token.text.size(), token.number);
      // from_chars stops quietly at the first character it cannot use, as after 1.2 in 1.2.3, so
      // the end must be checked as well as the error code.
      if (ec != std::errc() || stop != token.text.data() + token.text.size() || !std::isfinite(token.number)) {
        return "at " + std::to_string(token.at) + ": " + token.text + " is not a finite number";
      }
      i = end;
    } else {
      bool found = false;
      for (const auto& [written, symbol] : kSymbols) {
        if (text.substr(i).starts_with(written)) {
          token.kind = Token::Kind::Symbol;
          token.text = symbol;
          i += written.size();
          found = true;
          break;
        }
      }
      if (!found) return "at " + std::to_string(token.at) + ": " + std::string(1, text[i]) + " has no meaning here";
    }
    tokens.push_back(std::move(token));
  }
  // The closing End token means that the list is never empty and that Reader can look at the next
  // token without testing bounds. Its place is one past the last byte, so messages can point to
  // the end.
  Token end;
  end.at = text.size() + 1;
  tokens.push_back(end);
  return std::nullopt;
}

// ---- A first reading: names, numbers, calls and operators, not yet told apart ----

struct Node {
  // Name and Call are kept without checking that such a series or reduction exists: the same name
  // can be valid for a group and unknown for the population, and only the later passes know which
  // applies.
  enum class Kind { Number, Name, Call, Binary, Negate } kind = Kind::Number;
  std::string text;  // a name, a call's name or an operator
  double number = 0;
  size_t at = 0;
  std::vector<Node> parts;
};

// A recursive-descent parser with one method per level of precedence, from the loosest to the
// tightest: Comparison, Sum, Product, Unary, Atom. Each method consumes the tokens it understands
// and leaves the rest to its caller. The token list is held by reference and must outlive the
// reader.
class Reader {
 public:
  explicit Reader(const std::vector<Token>& tokens) : tokens_(tokens) {}

  const Token& Peek() const { return tokens_[next_]; }
  // Stays on the End token however often it is called, which keeps Peek within the list even after
  // an error at the end of the text.
  const Token& Take() { return tokens_[next_ < tokens_.size() - 1 ? next_++ : next_]; }
  // Consumes the token only on a match, so callers can try one symbol after another. End is no
  // symbol, so the step forward cannot leave the list.
  bool TakeSymbol(const char* symbol) {
    if (Peek().kind != Token::Kind::Symbol || Peek().text != symbol) return false;
    ++next_;
    return true;
  }
  std::optional<std::string> Expect(const char* symbol, const std::string& what) {
    if (TakeSymbol(symbol)) return std::nullopt;
    return Where(Peek()) + "expected " + what;
  }
  static std::string Where(const Token& token) {
    return "at " + std::to_string(token.at) +
           (token.kind == Token::Kind::End ? " (the end)" : " (" + token.text + ")") + ": ";
  }

  // Takes at most one comparison. In x > 1 > 2 the second > is left unread, and the caller reports
  // it as unexpected.
  std::optional<std::string> Comparison(Node& node) {
    if (auto problem = Sum(node)) return problem;
    for (const char* op : {">=", "<=", ">", "<"}) {
      const size_t at = Peek().at;
      if (!TakeSymbol(op)) continue;
      Node right;
      if (auto problem = Sum(right)) return problem;
      // The new node is complete, with the old one moved into its parts, before it is assigned
      // over node.
      node = Node{Node::Kind::Binary, op, 0, at, {std::move(node), std::move(right)}};
      break;
    }
    return std::nullopt;
  }

 private:
  std::optional<std::string> Sum(Node& node) {
    if (auto problem = Product(node)) return problem;
    for (;;) {
      const size_t at = Peek().at;
      const char* op = TakeSymbol("+") ? "+" : TakeSymbol("-") ? "-" : nullptr;
      if (op == nullptr) return std::nullopt;
      Node right;
      if (auto problem = Product(right)) return problem;
      // What has been read so far becomes the left operand, so operators of equal rank group from
      // the left: 5 - 2 - 1 is (5 - 2) - 1. Product does the same for * and /.
      node = Node{Node::Kind::Binary, op, 0, at, {std::move(node), std::move(right)}};
    }
  }
  std::optional<std::string> Product(Node& node) {
    if (auto problem = Unary(node)) return problem;
    for (;;) {
      const size_t at = Peek().at;
      const char* op = TakeSymbol("*") ? "*" : TakeSymbol("/") ? "/" : nullptr;
      if (op == nullptr) return std::nullopt;
      Node right;
      if (auto problem = Unary(right)) return problem;
      node = Node{Node::Kind::Binary, op, 0, at, {std::move(node), std::move(right)}};
    }
  }
  // A minus binds tighter than * and /, so -x * y is (-x) * y. The recursion accepts repeated
  // minus signs.
  std::optional<std::string> Unary(Node& node) {
    const size_t at = Peek().at;
    if (TakeSymbol("-")) {
      Node inner;
      if (auto problem = Unary(inner)) return problem;
      // Folding the sign into the number matters beyond tidiness: NumberArgument accepts nothing
      // but a Number node, so without it a threshold such as -0.5 would be refused.
      if (inner.kind == Node::Kind::Number) {  // -0.5 is a number
        inner.number = -inner.number;
        inner.at = at;
        node = std::move(inner);
      } else {
        node = Node{Node::Kind::Negate, "-", 0, at, {std::move(inner)}};
      }
      return std::nullopt;
    }
    return Atom(node);
  }
  std::optional<std::string> Atom(Node& node) {
    // The reference stays valid after Take, which moves the index and leaves the list alone.
    const Token& token = Peek();
    if (token.kind == Token::Kind::Number) {
      Take();
      node = Node{Node::Kind::Number, token.text, token.number, token.at, {}};
      return std::nullopt;
    }
    if (token.kind == Token::Kind::Name) {
      Take();
      node = Node{Node::Kind::Name, token.text, 0, token.at, {}};
      if (!TakeSymbol("(")) return std::nullopt;
      node.kind = Node::Kind::Call;
      // An empty argument list is accepted here; the later passes refuse it when they compare the
      // number of arguments with the table.
      if (TakeSymbol(")")) return std::nullopt;
      for (;;) {
        Node argument;
        // Arguments start at the loosest level, so that a condition can be passed as it stands, as
        // in first_reach(altruist_share > 0.5).
        if (auto problem = Comparison(argument)) return problem;
        node.parts.push_back(std::move(argument));
        if (TakeSymbol(",")) continue;
        return Expect(")", "',' or ')' to close " + node.text + "(");
      }
    }
    if (TakeSymbol("(")) {
      // Parentheses leave no node of their own. The shape of the tree records the grouping, and
      // Operand puts parentheses back where the written text needs them.
      if (auto problem = Comparison(node)) return problem;
      return Expect(")", "')'");
    }
    return Where(token) + "expected a series, a number, a reduction or '('";
  }

  const std::vector<Token>& tokens_;
  size_t next_ = 0;
};

// ---- Names ----

std::string List(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::string At(const Node& node) { return "at " + std::to_string(node.at) + " (" + node.text + "): "; }

// Why `name` is no series here, with the name meant where it can be told.
std::string UnknownSeries(const Node& node, bool ofGroup) {
  const std::string& name = node.text;
  const std::vector<std::string> names = ofGroup ? GroupSeriesNames() : PopulationSeriesNames();
  const std::vector<std::string> others = ofGroup ? PopulationSeriesNames() : GroupSeriesNames();
  std::string text = At(node) + name + " is no series of " + (ofGroup ? "a group" : "the population");
  // The population's mean level and each group's level: mean_tax_rate and tax_rate.
  const std::string counterpart = ofGroup ? (name.starts_with("mean_") ? name.substr(5) : "") : "mean_" + name;
  // Hints are tried from the most specific to the least: the counterpart with or without mean_,
  // then the nearest spelling, then a series of the other kind. The full list of names is printed
  // only when all three fail.
  std::string hint;
  if (std::ranges::find(names, counterpart) != names.end()) {
    hint = "; did you mean " + counterpart + "?";
  } else if (const std::string near = NearestName(name, names); !near.empty()) {
    hint = "; did you mean " + near + "?";
  }
  if (hint.empty() && std::ranges::find(others, name) != others.end()) {
    hint = ofGroup ? " (it is one of the population: take it outside groups.)"
                   : " (it is one of each group: take it across the groups with groups.)";
  }
  return text + (hint.empty() ? " (the series are " + List(names) + ")" : hint);
}

// The pointer leads into the static table, so it never dangles; it is null for an unknown name.
const ReductionInfo* FindReduction(std::string_view name) {
  for (const ReductionInfo& r : kReductions) {
    if (name == r.name) return &r;
  }
  return nullptr;
}

std::vector<std::string> ReductionNames(bool acrossGroups) {
  std::vector<std::string> names;
  for (const ReductionInfo& r : kReductions) {
    // A reduction is offered for a use only if the table describes that use. ToTerm and
    // ToReduction apply the same test, so a message does not suggest a reduction that they would
    // refuse there.
    if (*(acrossGroups ? r.perGeneration : r.overWindow) != '\0') names.push_back(r.name);
  }
  return names;
}

// head is the name without its groups. prefix, as the table spells it. The prefix is put back in
// front of the suggestion so that it can be typed as shown.
std::string UnknownReduction(const Node& node, std::string_view head, bool acrossGroups) {
  const std::string near = NearestName(std::string(head), ReductionNames(acrossGroups));
  return At(node) + "no reduction " + std::string(head) + (acrossGroups ? " across groups" : "") +
         (near.empty() ? "" : "; did you mean " + std::string(acrossGroups ? kGroups : "") + near + "?") +
         " (the reductions" + (acrossGroups ? " across groups" : "") + " are " + List(ReductionNames(acrossGroups)) +
         ")";
}

std::string Form(const ReductionInfo& r, bool acrossGroups) {
  std::string form = std::string(acrossGroups ? kGroups : "") + r.name;
  if (r.terms == 2) return form + "(TERM, TERM)";
  // Must be tested before takesNumber, since the reductions with an optional number have both
  // flags set and would otherwise show one of their two forms.
  if (r.numberOptional) return form + "(CONDITION) or " + form + "(TERM, VALUE)";
  if (r.takesNumber) return form + "(TERM, " + (r.reduction == Reduction::Quantile ? "Q" : "VALUE") + ")";
  return form + "(TERM)";
}

// ---- From nodes to terms and the outer level ----

bool IsComparison(Term::Kind kind) {
  return kind == Term::Kind::Above || kind == Term::Kind::AtLeast || kind == Term::Kind::Below ||
         kind == Term::Kind::AtMost;
}
bool IsComparison(const Term& term) { return IsComparison(term.kind); }

Term::Kind BinaryKind(const std::string& op) {
  if (op == "+") return Term::Kind::Add;
  if (op == "-") return Term::Kind::Subtract;
  if (op == "*") return Term::Kind::Multiply;
  if (op == "/") return Term::Kind::Divide;
  if (op == ">") return Term::Kind::Above;
  if (op == ">=") return Term::Kind::AtLeast;
  if (op == "<") return Term::Kind::Below;
  // Reader builds binary nodes from eight operators, so what is left here is <=.
  return Term::Kind::AtMost;
}

// Decides how ParseFormula treats the whole expression. An unknown call counts as well, so a
// misspelt reduction reaches ToReduction and gets its message with a suggestion. Arguments are
// searched too, which finds a window reduction wrongly placed inside a groups. call.
bool HoldsWindowReduction(const Node& node) {
  if (node.kind == Node::Kind::Call && !node.text.starts_with(kGroups)) return true;
  return std::ranges::any_of(node.parts, HoldsWindowReduction);
}

// A term of the population (ofGroup false) or of one group.
std::optional<std::string> ToTerm(const Node& node, bool ofGroup, Term& term, bool& needsGroups) {
  // Any earlier content is dropped, but needsGroups is only ever set, never cleared, so one flag
  // can gather the answer over all the terms of a formula.
  term = Term{};
  switch (node.kind) {
    case Node::Kind::Number:
      term.kind = Term::Kind::Number;
      term.number = node.number;
      return std::nullopt;
    case Node::Kind::Name: {
      const auto index = ofGroup ? GroupSeriesIndex(node.text) : PopulationSeriesIndex(node.text);
      // The same spelling is looked up in one of two lists. The index means nothing without
      // ofGroup, which is why both are stored in the term.
      if (!index) return UnknownSeries(node, ofGroup);
      term.kind = Term::Kind::Series;
      term.series = *index;
      term.ofGroup = ofGroup;
      return std::nullopt;
    }
    case Node::Kind::Negate:
    case Node::Kind::Binary: {
      term.kind = node.kind == Node::Kind::Negate ? Term::Kind::Negate : BinaryKind(node.text);
      if (ofGroup && IsComparison(term.kind)) return At(node) + "a comparison is not taken inside groups.";
      for (const Node& part : node.parts) {
        Term operand;
        if (auto problem = ToTerm(part, ofGroup, operand, needsGroups)) return problem;
        // Reached when parentheses hide the chain from Reader, as in (x > 1) > 2. A comparison
        // under arithmetic is accepted, so (x > 1) * y is a valid term.
        if (IsComparison(operand) && IsComparison(term)) return At(part) + "comparisons do not chain";
        term.parts.push_back(std::move(operand));
      }
      return std::nullopt;
    }
    case Node::Kind::Call:
      break;
  }
  // From here on the node is a call, and inside a term only a groups. call is valid. A known
  // window reduction gets a message about nesting and an unknown name one about spelling.
  if (!node.text.starts_with(kGroups)) {
    if (FindReduction(node.text) == nullptr) return UnknownReduction(node, node.text, false);
    return At(node) + node.text + " is a reduction over the window; those do not nest inside a term";
  }
  if (ofGroup) return At(node) + "groups. does not nest inside groups.";
  const std::string head = node.text.substr(kGroups.size());
  const ReductionInfo* r = FindReduction(head);
  if (r == nullptr || *r->perGeneration == '\0') {
    if (r != nullptr) {
      return At(node) + r->name + " is not taken across groups (those are " + List(ReductionNames(true)) + ")";
    }
    return UnknownReduction(node, head, true);
  }
  // Checked before the operands are read, so that the term ends up with exactly as many parts as
  // its reduction takes.
  if (node.parts.size() != static_cast<size_t>(r->terms)) return At(node) + "must be " + Form(*r, true);
  term.kind = Term::Kind::Across;
  term.across = r->reduction;
  for (const Node& part : node.parts) {
    Term operand;
    // The operands are read as terms of one group, which switches the series list, forbids
    // comparisons and makes a second groups. call an error.
    if (auto problem = ToTerm(part, true, operand, needsGroups)) return problem;
    term.parts.push_back(std::move(operand));
  }
  needsGroups = true;
  return std::nullopt;
}

// Only a literal will do, with or without a minus: 0.5 passes, while 1/2 is a Binary node and is
// refused.
std::optional<std::string> NumberArgument(const Node& node, Real& number) {
  if (node.kind != Node::Kind::Number) return At(node) + node.text + " is not a finite number";
  number = node.number;
  return std::nullopt;
}

std::optional<std::string> ToReduction(const Node& node, Formula& formula, WindowReduction& reduction) {
  const ReductionInfo* r = FindReduction(node.text);
  if (r == nullptr) {
    if (node.text.starts_with(kGroups)) return std::nullopt;  // not reached: a term
    return UnknownReduction(node, node.text, false);
  }
  if (*r->overWindow == '\0') return At(node) + r->name + " is taken only across groups, as groups." + r->name;
  reduction.reduction = r->reduction;
  const size_t given = node.parts.size();
  // For first_reach the table gives one term plus a number, so two arguments are wanted. With a
  // single argument conditionAlone lets it through, provided that the argument turns out to be a
  // comparison.
  const size_t wanted = static_cast<size_t>(r->terms) + (r->takesNumber ? 1 : 0);
  const bool conditionAlone = r->numberOptional && given == 1;
  if (given != wanted && !conditionAlone) return At(node) + "must be " + Form(*r, false);
  // Only the leading arguments are terms; a trailing number is read separately below. The count
  // has been checked, so the index stays within parts.
  for (int k = 0; k < r->terms; ++k) {
    Term term;
    if (auto problem = ToTerm(node.parts[static_cast<size_t>(k)], false, term, formula.needsGroups)) return problem;
    reduction.terms.push_back(std::move(term));
  }
  if (conditionAlone && !IsComparison(reduction.terms[0])) {
    return At(node) + "must be " + Form(*r, false) + ", with a condition such as altruist_share > 0.5";
  }
  if (r->takesNumber && !conditionAlone) {
    Real number = 0;
    if (auto problem = NumberArgument(node.parts.back(), number)) return problem;
    if (r->reduction == Reduction::Quantile && (number < 0 || number > 1)) {
      return At(node.parts.back()) + "q must be from 0 to 1";
    }
    // Left unset for a condition standing alone, so that the writers print the one-argument form
    // again.
    reduction.number = number;
  }
  return std::nullopt;
}

// Handles the level above the reductions, where numbers and reduced values are combined. A series
// or a groups. call still has a value per generation, so it is refused here with advice to wrap it
// in a reduction.
std::optional<std::string> ToOuter(const Node& node, Formula& formula, Outer& outer) {
  outer = Outer{};
  switch (node.kind) {
    case Node::Kind::Number:
      outer.number = node.number;
      return std::nullopt;
    case Node::Kind::Name:
      return At(node) + node.text + " stands outside a reduction over the window: reduce it, e.g. mean(" + node.text +
             ")";
    case Node::Kind::Negate:
    case Node::Kind::Binary: {
      // Negation and subtraction both carry the text -, so the node's kind has to be tested before
      // the text.
      if (node.text == "-" && node.kind == Node::Kind::Negate) {
        outer.kind = Outer::Kind::Negate;
      } else if (node.text == "+") {
        outer.kind = Outer::Kind::Add;
      } else if (node.text == "-") {
        outer.kind = Outer::Kind::Subtract;
      } else if (node.text == "*") {
        outer.kind = Outer::Kind::Multiply;
      } else if (node.text == "/") {
        outer.kind = Outer::Kind::Divide;
      } else {
        return At(node) + "a comparison of statistics is no statistic; compare terms inside a reduction";
      }
      for (const Node& part : node.parts) {
        Outer operand;
        if (auto problem = ToOuter(part, formula, operand)) return problem;
        outer.parts.push_back(std::move(operand));
      }
      return std::nullopt;
    }
    case Node::Kind::Call:
      break;
  }
  if (node.text.starts_with(kGroups)) {
    return At(node) + node.text + "(...) stands outside a reduction over the window: reduce it, e.g. mean(" +
           node.text + "(...))";
  }
  WindowReduction reduction;
  if (auto problem = ToReduction(node, formula, reduction)) return problem;
  outer.kind = Outer::Kind::Reduce;
  // An index is stored and not a pointer, because the vector may move its elements as it grows. In
  // mean(x) - mean(y) the left reduction gets 0 and the right one 1; a reduction written twice is
  // stored twice.
  outer.reduction = formula.reductions.size();
  formula.reductions.push_back(std::move(reduction));
  return std::nullopt;
}

// Narrower than what Tokenize accepts as a name: capitals and dots are refused, and the first
// character may not be a digit.
bool IsIdentifier(std::string_view name) {
  if (name.empty() || !(std::islower(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
  return std::ranges::all_of(name, [](char c) {
    return std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_';
  });
}

// ---- Writing ----

int Precedence(Term::Kind kind) {
  switch (kind) {
    case Term::Kind::Above:
    case Term::Kind::AtLeast:
    case Term::Kind::Below:
    case Term::Kind::AtMost:
      return 1;
    case Term::Kind::Add:
    case Term::Kind::Subtract:
      return 2;
    case Term::Kind::Multiply:
    case Term::Kind::Divide:
      return 3;
    case Term::Kind::Negate:
      return 4;
    default:
      return 5;
  }
}

int Precedence(Outer::Kind kind) {
  switch (kind) {
    case Outer::Kind::Add:
    case Outer::Kind::Subtract:
      return 2;
    case Outer::Kind::Multiply:
    case Outer::Kind::Divide:
      return 3;
    case Outer::Kind::Negate:
      return 4;
    default:
      return 5;
  }
}

const char* Symbol(Term::Kind kind) {
  switch (kind) {
    case Term::Kind::Add:
      return "+";
    case Term::Kind::Subtract:
      return "-";
    case Term::Kind::Multiply:
      return "*";
    case Term::Kind::Divide:
      return "/";
    case Term::Kind::Above:
      return ">";
    case Term::Kind::AtLeast:
      return ">=";
    case Term::Kind::Below:
      return "<";
    case Term::Kind::AtMost:
      return "<=";
    default:
      return "";
  }
}

const char* Word(Term::Kind kind) {
  switch (kind) {
    case Term::Kind::Add:
      return "plus";
    case Term::Kind::Subtract:
      return "minus";
    case Term::Kind::Multiply:
      return "times";
    case Term::Kind::Divide:
      return "over";
    case Term::Kind::Above:
      return "gt";
    case Term::Kind::AtLeast:
      return "ge";
    case Term::Kind::Below:
      return "lt";
    case Term::Kind::AtMost:
      return "le";
    default:
      return "";
  }
}

// Lets Outer nodes share Symbol and Word with terms. The callers deal with numbers, reductions and
// negation first, so they pass only the four arithmetic kinds.
Term::Kind TermKindOf(Outer::Kind kind) {
  switch (kind) {
    case Outer::Kind::Add:
      return Term::Kind::Add;
    case Outer::Kind::Subtract:
      return Term::Kind::Subtract;
    case Outer::Kind::Multiply:
      return Term::Kind::Multiply;
    case Outer::Kind::Divide:
      return Term::Kind::Divide;
    default:
      return Term::Kind::Negate;
  }
}

std::string Number(Real number) { return FormatDouble(static_cast<double>(number)); }

std::string SeriesName(const Term& term) {
  return term.ofGroup ? GroupSeriesList()[term.series].name : PopulationSeries()[term.series]->info.name;
}

// A binary operand in parentheses where its precedence asks for them.
template <typename Kind>
std::string Operand(const std::string& text, Kind operand, Kind parent, bool right) {
  // An operand of equal rank needs parentheses only on the right, because the grammar groups from
  // the left: 5 - (2 - 1) keeps them, while (5 - 2) - 1 is written 5 - 2 - 1.
  const int p = Precedence(operand), q = Precedence(parent);
  return (p < q || (right && p == q)) ? "(" + text + ")" : text;
}

// Collects the words of a column name in reading order, with neg and groups_ words before their
// operands and operator words between them. Pieces are appended, so the three collecting functions
// can fill one list.
void TermPieces(const Term& term, std::vector<std::string>& pieces) {
  switch (term.kind) {
    case Term::Kind::Number:
      pieces.push_back(Number(term.number));
      return;
    case Term::Kind::Series:
      pieces.push_back(SeriesName(term));
      return;
    case Term::Kind::Negate:
      pieces.push_back("neg");
      TermPieces(term.parts[0], pieces);
      return;
    case Term::Kind::Across:
      pieces.push_back("groups_" + std::string(InfoOf(term.across).name));
      for (const Term& part : term.parts) TermPieces(part, pieces);
      return;
    default:
      TermPieces(term.parts[0], pieces);
      pieces.push_back(Word(term.kind));
      TermPieces(term.parts[1], pieces);
      return;
  }
}

void ReductionPieces(const WindowReduction& r, std::vector<std::string>& pieces) {
  // A mean that the user did not write stays out of the name: mean(altruist_share) gives
  // mean_altruist_share, but the bare term gives altruist_share.
  if (!r.implicit) pieces.push_back(InfoOf(r.reduction).name);
  for (const Term& term : r.terms) TermPieces(term, pieces);
  if (r.number) pieces.push_back(Number(*r.number));
}

void OuterPieces(const Formula& f, const Outer& outer, std::vector<std::string>& pieces) {
  switch (outer.kind) {
    case Outer::Kind::Number:
      pieces.push_back(Number(outer.number));
      return;
    case Outer::Kind::Reduce:
      ReductionPieces(f.reductions[outer.reduction], pieces);
      return;
    case Outer::Kind::Negate:
      pieces.push_back("neg");
      OuterPieces(f, outer.parts[0], pieces);
      return;
    default:
      OuterPieces(f, outer.parts[0], pieces);
      pieces.push_back(Word(TermKindOf(outer.kind)));
      OuterPieces(f, outer.parts[1], pieces);
      return;
  }
}

std::string ReductionText(const WindowReduction& r) {
  std::string text;
  for (const Term& term : r.terms) text += (text.empty() ? "" : ", ") + TermText(term);
  // An implicit mean has one term and no number, so the bare term is the whole text, just as it
  // was entered.
  if (r.implicit) return text;
  if (r.number) text += ", " + Number(*r.number);
  return std::string(InfoOf(r.reduction).name) + "(" + text + ")";
}

// The counterpart of TermText one level up. The two use the same operand rule, so an expression is
// spaced and parenthesised alike inside and outside a reduction.
std::string OuterText(const Formula& f, const Outer& outer) {
  switch (outer.kind) {
    case Outer::Kind::Number:
      return Number(outer.number);
    case Outer::Kind::Reduce:
      return ReductionText(f.reductions[outer.reduction]);
    case Outer::Kind::Negate:
      return "-" + Operand(OuterText(f, outer.parts[0]), outer.parts[0].kind, outer.kind, false);
    default:
      return Operand(OuterText(f, outer.parts[0]), outer.parts[0].kind, outer.kind, false) + " " +
             Symbol(TermKindOf(outer.kind)) + " " +
             Operand(OuterText(f, outer.parts[1]), outer.parts[1].kind, outer.kind, true);
  }
}

// Gives the form that ParseFormula reads after over: 10:50, or 10: when the window has no last
// generation.
std::string WindowText(const GenerationRange& window) {
  return std::to_string(window.from) + ":" + (window.to ? std::to_string(*window.to) : "");
}

}  // namespace

std::span<const ReductionInfo> Reductions() { return kReductions; }

const ReductionInfo& InfoOf(Reduction reduction) {
  for (const ReductionInfo& r : kReductions) {
    if (r.reduction == reduction) return r;
  }
  // Keeps the returned reference valid for a value that the table does not hold.
  return kReductions[0];
}

bool CoversTheWholeRun(Reduction reduction) {
  return reduction == Reduction::FirstReach || reduction == Reduction::Final;
}

// Writes a term so that its grouping survives a second reading. Parentheses that change nothing
// disappear: (x * y) + 1 becomes x * y + 1.
std::string TermText(const Term& term) {
  switch (term.kind) {
    case Term::Kind::Number:
      return Number(term.number);
    case Term::Kind::Series:
      return SeriesName(term);
    case Term::Kind::Negate:
      return "-" + Operand(TermText(term.parts[0]), term.parts[0].kind, term.kind, false);
    case Term::Kind::Across: {
      std::string text;
      for (const Term& part : term.parts) text += (text.empty() ? "" : ", ") + TermText(part);
      return std::string(kGroups) + InfoOf(term.across).name + "(" + text + ")";
    }
    default:
      return Operand(TermText(term.parts[0]), term.parts[0].kind, term.kind, false) + " " + Symbol(term.kind) + " " +
             Operand(TermText(term.parts[1]), term.parts[1].kind, term.kind, true);
  }
}

// Walks the tree depth first and appends to the lists without clearing them, so the calls for
// several terms can share them. A series that occurs twice is listed twice.
void SeriesOf(const Term& term, std::vector<size_t>& population, std::vector<size_t>& groups) {
  if (term.kind == Term::Kind::Series) (term.ofGroup ? groups : population).push_back(term.series);
  for (const Term& part : term.parts) SeriesOf(part, population, groups);
}

std::optional<std::string> ParseFormula(std::string_view text, Formula& formula) {
  // Starts from an empty formula whatever the caller passes in. On failure it may be left partly
  // filled, so its content counts only when no message is returned.
  formula = Formula{};
  std::vector<Token> tokens;
  if (auto problem = Tokenize(text, tokens)) return problem;
  Reader reader(tokens);
  // The size test keeps both lookups in range: a lone name makes two tokens with End. A text that
  // stops after the = passes this test and is caught below as a missing expression.
  if (tokens.size() > 2 && tokens[0].kind == Token::Kind::Name && tokens[1].kind == Token::Kind::Symbol &&
      tokens[1].text == "=") {
    if (!IsIdentifier(tokens[0].text)) {
      return "at 1 (" + tokens[0].text + "): a statistic's name is lower-case letters, digits and _";
    }
    formula.name = tokens[0].text;
    reader.Take();
    reader.Take();
  }
  if (reader.Peek().kind == Token::Kind::End) return Reader::Where(reader.Peek()) + "expected an expression";
  Node node;
  if (auto problem = reader.Comparison(node)) return problem;
  // The word over is an ordinary name to the tokenizer. A name directly after a complete
  // expression cannot continue it, so here it can only begin the window.
  if (reader.Peek().kind == Token::Kind::Name && reader.Peek().text == "over") {
    reader.Take();
    GenerationRange window;
    const Token& from = reader.Take();
    int64_t value = 0;
    // Stricter than the tokenizer, for which 1e3 and 2.5 are numbers too; generations must be
    // plain digits that fit in 64 bits.
    if (from.kind != Token::Kind::Number || !ParseWhole(from.text, value)) {
      return Reader::Where(from) + "over must be followed by FROM: or FROM:TO, generations counted from 0";
    }
    window.from = value;
    if (auto problem = reader.Expect(":", "':' after the window's first generation (FROM: or FROM:TO)")) {
      return problem;
    }
    // Without a number after the colon the window keeps no last generation. Anything else that
    // follows is caught by the test for the end below.
    if (reader.Peek().kind == Token::Kind::Number) {
      const Token& to = reader.Take();
      if (!ParseWhole(to.text, value)) return Reader::Where(to) + "TO must be a generation counted from 0";
      // Equal ends are allowed, so 10:10 is a window of one generation.
      if (value < window.from) return Reader::Where(to) + "the window's last generation comes before its first";
      window.to = value;
    }
    formula.window = window;
  }
  if (reader.Peek().kind != Token::Kind::End) {
    return Reader::Where(reader.Peek()) + "expected an operator, over or the end";
  }
  // With a reduction present, arithmetic around it works on reduced values, so mean(x) * 2 becomes
  // an Outer product. Without one, x * 2 is a single term, reduced as a whole by the implicit
  // mean.
  if (HoldsWindowReduction(node)) {
    if (auto problem = ToOuter(node, formula, formula.outer)) return problem;
  } else {
    // A bare term: its mean over the window.
    WindowReduction mean;
    mean.implicit = true;
    Term term;
    if (auto problem = ToTerm(node, false, term, formula.needsGroups)) return problem;
    mean.terms.push_back(std::move(term));
    formula.outer.kind = Outer::Kind::Reduce;
    formula.reductions.push_back(std::move(mean));
  }
  return std::nullopt;
}

// Formulas that differ only in spacing, needless parentheses or the spelling of operators come out
// alike: s=(mean(x))-mean(y) over 5: is written s = mean(x) - mean(y) over 5: once its series are
// known.
std::string CanonicalText(const Formula& formula) {
  std::string text = formula.name.empty() ? "" : formula.name + " = ";
  text += OuterText(formula, formula.outer);
  if (formula.window) text += " over " + WindowText(*formula.window);
  return text;
}

// A name given by the user is returned alone, without the window. Otherwise the name is derived
// from the formula: mean(altruist_share) over 10:50 gives mean_altruist_share_from_10_to_50, and
// with an open window the part from _to_ onwards is absent.
std::string ColumnName(const Formula& formula) {
  if (!formula.name.empty()) return formula.name;
  std::vector<std::string> pieces;
  OuterPieces(formula, formula.outer, pieces);
  if (formula.window) {
    pieces.push_back("from");
    pieces.push_back(std::to_string(formula.window->from));
    if (formula.window->to) {
      pieces.push_back("to");
      pieces.push_back(std::to_string(*formula.window->to));
    }
  }
  std::string name;
  for (const std::string& piece : pieces) name += (name.empty() ? "" : "_") + piece;
  return name;
}

}  // namespace vantorel::study
