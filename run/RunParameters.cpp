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
  if (!std::isfinite(value) || value < 0.0 || value > 1.0) {
    return Problem(field, value, "must be a number from 0 to 1");
  }
  return std::nullopt;
}

}  // namespace

std::optional<ParameterProblem> ValidateRunParameters(const RunParameters& p) {
  constexpr int32_t kMax16 = std::numeric_limits<int16_t>::max();
  if (p.numAgents < 1 || p.numAgents > kMax16) {
    return Problem("numAgents", p.numAgents, "must be from 1 to " + std::to_string(kMax16));
  }
  if (p.numGroups < 1 || p.numGroups > kMax16) {
    return Problem("numGroups", p.numGroups, "must be from 1 to " + std::to_string(kMax16));
  }
  if (p.numAgents < 4 * p.numGroups) {
    return Problem("numAgents", p.numAgents,
                   "must be at least 4 times the number of groups (" + std::to_string(4 * p.numGroups) +
                       ") so that every group can hold 4 members");
  }
  if (p.rounds < 0) return Problem("rounds", p.rounds, "must be 0 or more");
  if (!std::isfinite(p.b) || p.b < 0.0) return Problem("b", p.b, "must be a finite number, 0 or more");
  if (!std::isfinite(p.c) || p.c < 0.0) return Problem("c", p.c, "must be a finite number, 0 or more");
  for (const auto& [field, value] : {std::pair{"mu", p.mu}, std::pair{"migRate", p.migRate},
                                     std::pair{"kappa", p.kappa}, std::pair{"seedFreq", p.seedFreq}}) {
    if (auto problem = CheckUnit(field, value)) return problem;
  }
  if (!std::isfinite(p.omega)) return Problem("omega", p.omega, "must be a finite number");
  for (const InstitutionParameters& institution : kInstitutionParameters) {
    const double cost = p.*institution.cost;
    if (!std::isfinite(cost) || cost < 0.0) {
      return Problem(institution.costField, cost, "must be a finite number, 0 or more");
    }
  }
  if (!std::isfinite(p.baseLine) || !(p.baseLine > p.c)) {
    return Problem("baseLine", p.baseLine,
                   "must be a finite number greater than the cost of the altruistic act (" + FormatDouble(p.c) +
                       ") so that every player's fitness is positive");
  }
  if (p.numGroups == 1 && p.migRate != 0.0) {
    return Problem("migRate", p.migRate, "must be 0 when there is only 1 group (no group to migrate to)");
  }
  return std::nullopt;
}

}  // namespace vantorel
