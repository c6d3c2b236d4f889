#pragma once
// The values of one run, and the one check that every front end applies before a run.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "Institution.h"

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

// Where the run's values keep each institution's switch at the start and its cost
// coefficient, in the order of the institutions.
struct InstitutionParameters {
  bool RunParameters::*on;
  double RunParameters::*cost;
  const char* costField;  // the cost's field name, as validation reports it
};
inline constexpr std::array<InstitutionParameters, kInstitutionCount> kInstitutionParameters = {{
    {&RunParameters::segOn, &RunParameters::costSeg, "costSeg"},
    {&RunParameters::taxOn, &RunParameters::costTax, "costTax"},
}};

inline bool& StartsOn(RunParameters& p, Institution i) { return p.*kInstitutionParameters[Index(i)].on; }
inline double& CostOf(RunParameters& p, Institution i) { return p.*kInstitutionParameters[Index(i)].cost; }

// The switches as they stand when the run starts.
inline Switches StartingSwitches(const RunParameters& p) {
  Switches switches;
  for (const Institution i : kInstitutions) switches[i] = p.*kInstitutionParameters[Index(i)].on;
  return switches;
}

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
