/*
 * Checks a run's parameters one after another and returns at the first that cannot be run, with
 * its name, its value as text and what is allowed. Later checks rely on earlier ones having
 * passed, so their order matters.
 */
#include "RunParameters.h"

#include <cmath>
#include <limits>

#include "NumberFormat.h"

namespace vantorel {
namespace {

std::optional<ParameterProblem> Problem(const char* field, double value, std::string allowed) {
  return ParameterProblem{field, FormatDouble(value), std::move(allowed)};
}

std::optional<ParameterProblem> CheckUnit(const char* field, double value) {
  // The finiteness test is needed because NaN compares false with both bounds and would otherwise
  // pass.
  if (!std::isfinite(value) || value < 0.0 || value > 1.0) {
    return Problem(field, value, "must be a number from 0 to 1");
  }
  return std::nullopt;
}

}  // namespace

std::string CostFieldName(Institution institution) { return std::string(Info(institution).name) + "Cost"; }

std::optional<ParameterProblem> ValidateRunParameters(const RunParameters& p) {
  constexpr int32_t kMax16 = std::numeric_limits<int16_t>::max();
  if (p.agentCount < 1 || p.agentCount > kMax16) {
    return Problem("agentCount", p.agentCount, "must be from 1 to " + std::to_string(kMax16));
  }
  if (p.groupCount < 1 || p.groupCount > kMax16) {
    return Problem("groupCount", p.groupCount, "must be from 1 to " + std::to_string(kMax16));
  }
  // Both counts are at most 32767 by now, so 4 * groupCount is at most 131068 and cannot overflow.
  // With 20 groups, 80 agents pass and 79 are refused.
  if (p.agentCount < 4 * p.groupCount) {
    return Problem("agentCount", p.agentCount,
                   "must be at least 4 times the number of groups (" + std::to_string(4 * p.groupCount) +
                       ") so that every group can hold 4 members");
  }
  if (p.generations < 0) return Problem("generations", p.generations, "must be 0 or more");
  if (!std::isfinite(p.benefit) || p.benefit < 0.0)
    return Problem("benefit", p.benefit, "must be a finite number, 0 or more");
  if (!std::isfinite(p.cost) || p.cost < 0.0) return Problem("cost", p.cost, "must be a finite number, 0 or more");
  for (const auto& [field, value] :
       {std::pair{"mutationRate", p.mutationRate}, std::pair{"migrationRate", p.migrationRate},
        std::pair{"warProbability", p.warProbability}, std::pair{"initialAltruistShare", p.initialAltruistShare}}) {
    if (auto problem = CheckUnit(field, value)) return problem;
  }
  if (!std::isfinite(p.omega)) return Problem("omega", p.omega, "must be a finite number");
  for (const Institution i : kInstitutions) {
    const double cost = p.institutionCosts[Index(i)];
    if (!std::isfinite(cost) || cost < 0.0) {
      // The temporary name lives until Problem has copied it into the result.
      return Problem(CostFieldName(i).c_str(), cost, "must be a finite number, 0 or more");
    }
  }
  // Compared with a cost already known to be finite. Equality is refused too: with cost 1, a
  // baseline of 1 fails and 1.5 passes.
  if (!std::isfinite(p.baseline) || !(p.baseline > p.cost)) {
    return Problem("baseline", p.baseline,
                   "must be a finite number greater than the cost of the altruistic act (" + FormatDouble(p.cost) +
                       ") so that every player's fitness is positive");
  }
  // The rate is already known to be from 0 to 1, so with one group exactly 0 is left.
  if (p.groupCount == 1 && p.migrationRate != 0.0) {
    return Problem("migrationRate", p.migrationRate, "must be 0 when there is only 1 group (no group to migrate to)");
  }
  return std::nullopt;
}

}  // namespace vantorel
