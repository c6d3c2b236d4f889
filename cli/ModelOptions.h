#pragma once
// The command-line options that set the model's parameters, shared by every command.
#include <cstdint>
#include <span>
#include <string>

#include "NumberFormat.h"
#include "RunParameters.h"

namespace vantorel::cli {

struct ModelOption {
  const char* flag;   // e.g. "--agents"
  const char* field;  // the RunParameters field it sets, as validation names it
  const char* help;
  int32_t RunParameters::*intField = nullptr;  // set for whole-number options
  double RunParameters::*realField = nullptr;  // set for real options
};

std::span<const ModelOption> ModelOptions();

// The text of a field's value in `p`, as the option would take it.
std::string FormatField(const ModelOption& option, const RunParameters& p);

// Reads `text` into the option's field of `p`. On failure returns false and sets `error`
// to a one-line message naming the option and what it takes.
bool ParseModelValue(const ModelOption& option, const std::string& text, RunParameters& p,
                     std::string& error);

// The option that sets a field, for messages; the field itself if none does.
std::string OptionForField(const std::string& field);

// A validation problem phrased for the command line: "--agents 60: must be ...".
std::string DescribeProblem(const ParameterProblem& problem);

}  // namespace vantorel::cli
