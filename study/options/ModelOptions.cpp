/*
 * Keeps one table row per model parameter and uses it to move values between text, double and
 * RunParameters. A row names its target by a pointer to member or by the institution whose cost it
 * sets, so the reading and writing functions need no switch over names. The table is built on
 * first use and then stays unchanged. Its order is a contract: DefaultModelTexts writes texts by
 * position, and ReadModelValues reads them back by the same position before validating the filled
 * parameters together.
 */
#include "ModelOptions.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "GridValues.h"
#include "NumberFormat.h"
#include "WholeNumber.h"

namespace vantorel::study {
namespace {

// The option that sets a field, for messages; the field itself if none does.
std::string OptionForField(const std::string& field) {
  for (const ModelOption& option : ModelOptions()) {
    if (field == option.field) return option.flag;
  }
  return field;
}

}  // namespace

std::span<const ModelOption> ModelOptions() {
  using P = RunParameters;
  // The institutions' cost options are made from their table, after the initial share.
  static const std::vector<std::string> costTexts = [] {
    // ModelOption holds bare char pointers, so these strings must outlive the table; the static
    // vector is not changed after this, which keeps the pointers valid. Five texts are pushed per
    // institution, and their number and order must match the 5 * i offset and texts[0] to texts[4]
    // below.
    std::vector<std::string> texts;
    for (const Institution i : kInstitutions) {
      texts.push_back(std::string("--") + Info(i).name + "-cost");
      texts.push_back(CostFieldName(i));
      texts.push_back(std::string("cost coefficient of ") + Info(i).noun);
      texts.push_back(std::string("κ_") + Info(i).shortName);
      texts.push_back(std::string("Cost Of ") + Info(i).caption);
    }
    return texts;
  }();
  static const std::vector<ModelOption> options = [] {
    std::vector<ModelOption> list{
        {"--agents", "agentCount", "number of agents placed at the start", "N", "1 to 32767, and at least 4 × G",
         "The Number of Agents", &P::agentCount, nullptr},
        {"--groups", "groupCount", "number of groups", "G", "1 to 32767", "The Number Of Groups", &P::groupCount,
         nullptr},
        {"--generations", "generations", "number of generations of a run", "R", "0 or more", "# Of Rounds",
         &P::generations, nullptr},
        {"--benefit", "benefit", "benefit b of an altruistic act", "b", "finite, 0 or more", "B", nullptr, &P::benefit},
        {"--cost", "cost", "cost c of an altruistic act", "c", "finite, 0 or more", "Cost", nullptr, &P::cost},
        {"--mutation", "mutationRate", "chance per member and generation that its type is drawn afresh", "μ", "0 to 1",
         "Mutation Error", nullptr, &P::mutationRate},
        {"--migration", "migrationRate", "probability per member and generation of a migration attempt", "m",
         "0 to 1; 0 when G = 1", "Migration Rate", nullptr, &P::migrationRate},
        {"--war", "warProbability", "probability that a group is drawn for war in a generation", "k", "0 to 1", "k",
         nullptr, &P::warProbability},
        {"--initial-altruists", "initialAltruistShare", "probability that a placed agent starts as an altruist", "p0",
         "0 to 1", "Initial Seed", nullptr, &P::initialAltruistShare},
        {"--baseline", "baseline", "baseline payoff added before reproduction", "B", "finite, greater than c",
         "Base Line", nullptr, &P::baseline},
        {"--omega", "omega", "the w value (stored, used by no stage)", "w", "finite", "w", nullptr, &P::omega},
    };
    // Nine rows stand before this point, so the iterator is at --baseline. A row added or removed
    // above it has to change the 9.
    auto at = list.begin() + 9;  // after --initial-altruists
    for (size_t i = 0; i < kInstitutionCount; ++i) {
      const std::string* texts = &costTexts[5 * i];
      // The insert may move the whole vector, so the position is taken from its result; the + 1
      // steps past the new row and keeps the costs in the order of kInstitutions.
      at = list.insert(at, ModelOption{texts[0].c_str(), texts[1].c_str(), texts[2].c_str(), texts[3].c_str(),
                                       "finite, 0 or more", texts[4].c_str(), nullptr, nullptr, &kInstitutions[i]}) +
           1;
    }
    return list;
  }();
  return options;
}

std::string FormatField(const ModelOption& option, const RunParameters& p) {
  return option.Whole() ? std::to_string(p.*option.intField) : FormatDouble(option.Real(p));
}

std::vector<std::string> DefaultModelTexts() {
  const RunParameters defaults;
  std::vector<std::string> texts;
  for (const ModelOption& option : ModelOptions()) texts.push_back(FormatField(option, defaults));
  return texts;
}

double FieldValue(const ModelOption& option, const RunParameters& p) {
  return option.Whole() ? p.*option.intField : option.Real(p);
}

void SetFieldValue(const ModelOption& option, double value, RunParameters& p) {
  if (option.Whole()) {
    // The cast drops any fraction, so 2.9 is stored as 2. The caller must pass a value that fits
    // int32_t, as no range is checked here.
    p.*option.intField = static_cast<int32_t>(value);
  } else {
    option.Real(p) = value;
  }
}

bool ParseModelValue(const ModelOption& option, const std::string& text, RunParameters& p, std::string& error) {
  if (option.Whole()) {
    uint64_t value = 0;
    // The bounds only make the cast to int32_t lossless. Narrower limits, such as 32767 agents,
    // are left to ValidateRunParameters.
    if (const auto why = ReadWhole(text, 0, INT32_MAX, value)) {
      error = std::string(option.flag) + " " + Shown(text) + ": " + *why;
      return false;
    }
    p.*option.intField = static_cast<int32_t>(value);
    return true;
  }
  double value = 0.0;
  const char* first = text.data();
  const char* last = first + text.size();
  const auto [end, ec] = std::from_chars(first, last, value);
  // from_chars stops at the first character it cannot use: "1,5" yields 1 with `end` at the comma,
  // so the whole text counts as a number only if `end` reaches `last`.
  if (ec != std::errc() || end != last || text.empty()) {
    error = std::string(option.flag) + " " + Shown(text) + ": must be a number" + CommaHint(text);
    return false;
  }
  // -0 is 0: the same run, and written as 0 wherever the value is written.
  option.Real(p) = value == 0.0 ? 0.0 : value;
  return true;
}

std::optional<std::string> ReadModelValues(const std::vector<std::string>& texts, RunParameters& p) {
  std::string error;
  for (size_t i = 0; i < ModelOptions().size(); ++i) {
    // `texts` must hold at least one entry per option, since the index is not checked. When a text
    // is refused, `p` keeps the values read before it.
    if (!ParseModelValue(ModelOptions()[i], texts[i], p, error)) return error;
  }
  // Validation waits until all the fields are set because some limits join two of them, such as at
  // least 4 agents per group.
  if (const auto problem = ValidateRunParameters(p)) return DescribeProblem(*problem);
  return std::nullopt;
}

std::string DescribeProblem(const ParameterProblem& problem) {
  return OptionForField(problem.field) + " " + problem.value + ": " + problem.allowed;
}

}  // namespace vantorel::study
