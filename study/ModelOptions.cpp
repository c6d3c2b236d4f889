/*
 * Ties each model flag of the command line to the RunParameters field it sets, through a pointer
 * to an int or a real member. Formatting, parsing and messages all work from entries of this one
 * table, so a new entry reaches them together. ReadModelValues is the way in from text: it parses
 * one text per option in table order, then validates the filled parameters as a whole.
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
  // Matches by content, so a problem with seedFreq is reported under --initial-altruists.
  for (const ModelOption& option : ModelOptions()) {
    if (field == option.field) return option.flag;
  }
  return field;
}

}  // namespace

// Built on first use and kept until the program ends, so the returned span stays valid. The order
// matters to callers: ReadModelValues pairs texts with entries by position, and SweepExperiment
// pairs grid axes the same way.
std::span<const ModelOption> ModelOptions() {
  using P = RunParameters;
  // The institutions' cost options are made from their table, after the initial share.
  static const std::vector<std::string> costTexts = [] {
    std::vector<std::string> texts;
    for (const InstitutionInfo& institution : kInstitutionInfo) {
      // Two texts per institution: the flag at 2 * i and its description at 2 * i + 1. The options
      // keep c_str() pointers into these strings, so the vector must outlive them and stay
      // unchanged.
      texts.push_back(std::string("--") + institution.name + "-cost");
      texts.push_back(std::string("cost coefficient of ") + institution.noun);
    }
    return texts;
  }();
  static const std::vector<ModelOption> options = [] {
    std::vector<ModelOption> list{
        {"--agents", "numAgents", "number of agents placed at the start", &P::numAgents, nullptr},
        {"--groups", "numGroups", "number of groups", &P::numGroups, nullptr},
        {"--generations", "rounds", "number of generations of a run", &P::rounds, nullptr},
        {"--benefit", "b", "benefit b of an altruistic act", nullptr, &P::b},
        {"--cost", "c", "cost c of an altruistic act", nullptr, &P::c},
        {"--mutation", "mu", "mutation rate of agent types", nullptr, &P::mu},
        {"--migration", "migRate", "probability per member and generation of a migration attempt", nullptr,
         &P::migRate},
        {"--war", "kappa", "probability that a group is drawn for war in a generation", nullptr, &P::kappa},
        {"--initial-altruists", "seedFreq", "probability that a placed agent starts as an altruist", nullptr,
         &P::seedFreq},
        {"--baseline", "baseLine", "baseline payoff added before reproduction", nullptr, &P::baseLine},
        {"--omega", "omega", "the w value (stored, used by no stage)", nullptr, &P::omega},
    };
    auto at = list.begin() + 9;  // after --initial-altruists
    for (size_t i = 0; i < kInstitutionCount; ++i) {
      const InstitutionParameters& fields = kInstitutionParameters[i];
      // Inserting may move the list's storage, so the position is taken from the result. Stepping
      // past the new entry keeps the institutions in table order: the first lands at index 9, the
      // second at 10, and --baseline follows the last.
      at = list.insert(at, ModelOption{costTexts[2 * i].c_str(), fields.costField, costTexts[2 * i + 1].c_str(),
                                       nullptr, fields.cost}) +
           1;
    }
    return list;
  }();
  return options;
}

std::string FormatField(const ModelOption& option, const RunParameters& p) {
  return option.Whole() ? std::to_string(p.*option.intField) : FormatDouble(p.*option.realField);
}

std::vector<std::string> DefaultModelTexts() {
  const RunParameters defaults;
  std::vector<std::string> texts;
  for (const ModelOption& option : ModelOptions()) texts.push_back(FormatField(option, defaults));
  return texts;
}

// A double holds every int32_t exactly, so a whole field comes back unchanged through
// SetFieldValue.
double FieldValue(const ModelOption& option, const RunParameters& p) {
  return option.Whole() ? p.*option.intField : p.*option.realField;
}

void SetFieldValue(const ModelOption& option, double value, RunParameters& p) {
  if (option.Whole()) {
    // The cast drops any fraction: 2.9 would be stored as 2.
    p.*option.intField = static_cast<int32_t>(value);
  } else {
    p.*option.realField = value;
  }
}

bool ParseModelValue(const ModelOption& option, const std::string& text, RunParameters& p, std::string& error) {
  if (option.Whole()) {
    uint64_t value = 0;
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
  // from_chars stops at the first character it cannot use, so comparing end with last turns away
  // 0.5x and 0,5. The field is assigned only after this check; a refused text leaves p as it was.
  if (ec != std::errc() || end != last || text.empty()) {
    error = std::string(option.flag) + " " + Shown(text) + ": must be a number" + CommaHint(text);
    return false;
  }
  // -0 is 0: the same run, and written as 0 wherever the value is written.
  p.*option.realField = value == 0.0 ? 0.0 : value;
  return true;
}

// Needs at least one text per option. Values go straight into p, so after an error the options
// before the refused one have already been set.
std::optional<std::string> ReadModelValues(const std::vector<std::string>& texts, RunParameters& p) {
  std::string error;
  for (size_t i = 0; i < ModelOptions().size(); ++i) {
    if (!ParseModelValue(ModelOptions()[i], texts[i], p, error)) return error;
  }
  if (const auto problem = ValidateRunParameters(p)) return DescribeProblem(*problem);
  return std::nullopt;
}

std::string DescribeProblem(const ParameterProblem& problem) {
  return OptionForField(problem.field) + " " + problem.value + ": " + problem.allowed;
}

}  // namespace vantorel::study
