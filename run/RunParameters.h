#pragma once
// The values of one run, and the one check that every front end applies before a run.
#include <cstdint>
#include <optional>
#include <string>

namespace vantorel {

struct RunParameters {
  // The two counts are 16-bit values on the panel; they are held widened here so that
  // out-of-range requests can be refused by validation instead of being cut short.
  int32_t numAgents = 400;
  int32_t numGroups = 20;
  int32_t rounds = 50000;
  double b = 2.0;
  double c = 1.0;
  double mu = 0.001;
  double migRate = 0.2;
  double kappa = 0.25;
  double seedFreq = 0.0;
  double omega = 1.0;
  double costSeg = 0.5;
  double costTax = 0.5;
  double baseLine = 10.0;
  bool segOn = false;
  bool taxOn = false;
};

// A parameter that cannot be run: its field name, its value as given and what is allowed.
struct ParameterProblem {
  std::string field;
  std::string value;
  std::string allowed;
  std::string Message() const { return field + " = " + value + ": " + allowed; }
};

// The first problem found, in field order, or nothing when the run can go ahead.
std::optional<ParameterProblem> ValidateRunParameters(const RunParameters& p);

}  // namespace vantorel
