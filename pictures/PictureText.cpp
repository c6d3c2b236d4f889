/*
 * Turns column names, values and a sweep's record into the words a picture shows. Labels given by
 * the user go into a map through AddLabel, and ValueText looks there before it falls back to the
 * column registry. RecordedWindow words the window of generations from the record beside a
 * summary, in the form that StatisticAxisTitle takes as its `window`; an empty string stands for
 * an unknown window in both.
 */
#include "PictureText.h"

#include <cctype>

#include "BoundedToml.h"
#include "ExperimentRecord.h"
#include "ModelOptions.h"
#include "OutputPaths.h"
#include "SummaryColumns.h"
#include "Statistics.h"

namespace vantorel::pictures {
namespace {

std::string Capitalized(std::string text) {
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

const study::ModelOption* OptionOf(const std::string& column) {
  for (const study::ModelOption& option : study::ModelOptions()) {
    // Skips the flag's first two characters, so the column is compared with the bare name.
    if (column == option.flag + 2) return &option;
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> PictureText::AddLabel(const std::string& text) {
  const size_t equals = text.find('=');
  // The colon is sought only after the equals sign, so a value cannot hold a colon but the label's
  // text can. In "tax=on:with tax" the equals sign is at 3 and the colon at 6, which gives "tax",
  // "on" and "with tax". An empty column or value is refused; an empty text is not.
  const size_t colon = equals == std::string::npos ? std::string::npos : text.find(':', equals);
  if (equals == std::string::npos || equals == 0 || colon == std::string::npos || colon == equals + 1) {
    return "--label " + text + ": must be COLUMN=VALUE:TEXT, e.g. tax=on:\"with tax\"";
  }
  // A later label for the same column and value replaces the earlier one.
  values[{text.substr(0, equals), text.substr(equals + 1, colon - equals - 1)}] = text.substr(colon + 1);
  return std::nullopt;
}

std::string PictureText::ValueText(const std::string& column, const std::string& value) const {
  // The user's label wins over every default below, for cases, runs and groups too.
  if (const auto label = values.find({column, value}); label != values.end()) return label->second;
  if (column == "case") return value;
  if (column == "run" || column == "group") return Capitalized(column) + " " + value;
  const std::string title = study::ColumnTitle(column);
  if (value == "on" || value == "off") return title + " " + value;
  return title + " = " + value;
}

std::string PictureText::ValuesText(const std::vector<std::string>& columns,
                                    const std::vector<std::string>& values) const {
  std::string text;
  // Stops at the shorter of the two lists, so values without a column are left out.
  for (size_t i = 0; i < columns.size() && i < values.size(); ++i) {
    text += (i == 0 ? "" : ", ") + ValueText(columns[i], values[i]);
  }
  return text;
}

std::string WithThousands(long long value) {
  // Negating as unsigned gives the smallest long long a magnitude too, which negating it as signed
  // would overflow.
  const unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  std::string digits = std::to_string(magnitude);
  // Works from the right, so a comma put in does not shift the places still to come: "1234567"
  // becomes "1234,567", then "1,234,567".
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return (value < 0 ? "-" : "") + digits;
}

std::string StatisticAxisTitle(const std::string& stat, const std::string& window) {
  const std::string title = study::ColumnTitle(stat);
  // A built-in statistic, or a study's own read back from the name it heads.
  study::Statistic own;
  // A statistic that is not built in is parsed into `own`, which is declared outside the branch
  // because `s` points to it until the end. If the name is unknown or does not parse, the plain
  // column title is used.
  const study::Statistic* s = study::FindStatistic(stat);
  if (s == nullptr) {
    if (study::FindOwnStatisticColumn(stat) == nullptr || study::ParseStatistic(stat, own)) return title;
    s = &own;
  }
  // A window of its own (`over FROM:TO`) its title names already.
  if (s->formula->window) return title;
  const std::string over = window.empty() ? "the window" : window;
  if (const std::optional<study::Reduction> reduction = s->reduction()) {
    if (*reduction == study::Reduction::Mean) return title + ", mean over " + over;
    // A final value or a first passage covers the whole run, burn-in included.
    return study::CoversTheWholeRun(*reduction) ? title : title + ", " + over;
  }
  // Arithmetic of several reductions: the sweep's window where any of them covers it.
  for (const study::WindowReduction& r : s->formula->reductions) {
    if (!study::CoversTheWholeRun(r.reduction)) return title + ", " + over;
  }
  return title;
}

std::string SettingAxisTitle(const std::string& column) {
  if (const study::ModelOption* option = OptionOf(column)) {
    return Capitalized(option->help) + ", " + option->symbol;
  }
  return study::ColumnTitle(column);
}

std::string RecordedWindow(const std::string& summaryPath) {
  toml::table record;
  if (study::ReadTomlFile(study::RecordPathFor(summaryPath), record)) return {};
  // A window stated in the record takes precedence over the burn-in: "2000:10000" gives 2,000 to
  // 10,000. Text without a colon, or with an end that is not a number, gives an empty result, as
  // std::stoll throws for the latter.
  if (const auto window = record["window"].value<std::string>()) {
    const size_t colon = window->find(':');
    if (colon == std::string::npos) return {};
    try {
      return "generations " + WithThousands(std::stoll(window->substr(0, colon))) + "\u2013" +
             WithThousands(std::stoll(window->substr(colon + 1)));
    } catch (const std::exception&) {
      return {};
    }
  }
  const auto burnIn = record["burn-in"].value<int64_t>();
  if (!burnIn) return {};
  // A single length for every task: the window ends at its last generation (from 0).
  int64_t generations = -1;
  if (const auto single = record["generations"].value<int64_t>()) generations = *single;
  // A list of one length says as much as a single number; a longer list leaves the length unknown,
  // at -1.
  if (const toml::array* list = record["generations"].as_array(); list != nullptr && list->size() == 1) {
    generations = (*list)[0].value_or<int64_t>(-1);
  }
  if (const toml::array* cases = record["case"].as_array()) {
    for (const toml::node& c : *cases) {
      // A case that sets its own generations makes the tasks' lengths differ, so no common end can
      // be named.
      if (c.value_or<std::string>("").find("generations=") != std::string::npos) generations = -1;
    }
  }
  // With a burn-in of 2000 and 10000 generations counted from 0, the window reads 2,000 to 9,999.
  // An unknown length, or one not beyond the burn-in, names the start alone.
  if (generations > *burnIn) {
    return "generations " + WithThousands(*burnIn) + "\u2013" + WithThousands(generations - 1);
  }
  return "generations " + WithThousands(*burnIn) + " on";
}

}  // namespace vantorel::pictures
