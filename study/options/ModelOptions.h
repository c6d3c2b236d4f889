#pragma once
// The options that set a run's model parameters: their names, help texts and defaults,
// and how a value given as text is read into RunParameters. Every front end offers the
// same options under the same names.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "RunParameters.h"

namespace vantorel::study {

struct ModelOption {
  const char* flag;   // e.g. "--agents"
  const char* field;  // the RunParameters field it sets, as validation names it
  const char* help;
  // For the parameter table of docs/model.md: the symbol the model's description uses,
  // the values validation accepts (ValidateRunParameters) and the label of the app's
  // control panel. The experiment-file key and the Python keyword follow from the flag.
  const char* symbol;
  const char* allowed;
  const char* panelLabel;
  int32_t RunParameters::*intField = nullptr;  // set for whole-number options
  double RunParameters::*realField = nullptr;  // set for real options other than costs
  const Institution* costOf = nullptr;         // set for an institution's cost option

  bool Whole() const { return intField != nullptr; }
  // The real field the option sets in `p`.
  double& Real(RunParameters& p) const { return costOf != nullptr ? CostOf(p, *costOf) : p.*realField; }
  double Real(const RunParameters& p) const {
    return costOf != nullptr ? p.institutionCosts[Index(*costOf)] : p.*realField;
  }
};

// In the order in which commands list them and sweeps vary them.
std::span<const ModelOption> ModelOptions();

// The text of a field's value in `p`, as the option would take it.
std::string FormatField(const ModelOption& option, const RunParameters& p);

// The default of every option as text, in ModelOptions() order.
std::vector<std::string> DefaultModelTexts();

// The field's value in `p` as a double (whole numbers exactly), and the reverse.
double FieldValue(const ModelOption& option, const RunParameters& p);
void SetFieldValue(const ModelOption& option, double value, RunParameters& p);

// Reads `text` into the option's field of `p`: a whole number as WholeNumber.h reads it,
// or a real as std::from_chars does, -0 as 0. On failure returns false and sets `error` to
// a one-line message naming the option and what it takes.
bool ParseModelValue(const ModelOption& option, const std::string& text, RunParameters& p, std::string& error);

// Reads one text per option (in ModelOptions() order) into `p` and validates the
// result as a run; returns the first problem as a one-line message.
std::optional<std::string> ReadModelValues(const std::vector<std::string>& texts, RunParameters& p);

// A validation problem phrased with the option's name: "--agents 60: must be ...".
std::string DescribeProblem(const ParameterProblem& problem);

}  // namespace vantorel::study
