#pragma once
// The values of one run, and the one check that every front end applies before a run.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "Institution.h"

namespace vantorel {

// Each institution's default cost coefficient, from the institution table.
inline constexpr PerInstitution<double> DefaultInstitutionCosts() {
  PerInstitution<double> costs{};
  for (const Institution i : kInstitutions) costs[Index(i)] = Info(i).defaultCost;
  return costs;
}

struct RunParameters {
  // The two counts are 16-bit values on the panel; they are held widened here so that
  // out-of-range requests can be refused by validation instead of being cut short.
  int32_t agentCount = 400;
  int32_t groupCount = 20;
  int32_t generations = 50000;
  double benefit = 2.0;  // b: what an altruist's partner receives
  double cost = 1.0;     // c: what the altruistic act costs the altruist
  double mutationRate = 0.001;
  double migrationRate = 0.2;
  double warProbability = 0.25;
  double initialAltruistShare = 0.0;  // chance that a placed agent starts as an altruist
  double omega = 1.0;                 // the w value: stored in every group, used by no stage
  PerInstitution<double> institutionCosts = DefaultInstitutionCosts();
  double baseline = 10.0;
  Switches startingSwitches;  // which institutions are on when the run starts
};

inline bool& StartsOn(RunParameters& p, Institution i) { return p.startingSwitches[i]; }
inline double& CostOf(RunParameters& p, Institution i) { return p.institutionCosts[Index(i)]; }

// An institution's cost field as validation names it: "segmentationCost".
std::string CostFieldName(Institution institution);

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
