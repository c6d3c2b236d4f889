/*
 * Carries option texts into RunOptions and prepares a RunSetup from them, raising the study
 * functions' refusals as ValueError. SetStartingSwitches has to come first, because
 * PrepareRunOrRaise reads the texts it copies.
 */
#include "RunArguments.h"

#include <pybind11/pybind11.h>

#include <algorithm>

namespace vantorel::python {

std::optional<std::string> CheckRngName(const std::string& rng) {
  // The match is exact, so an empty name or "Philox" is refused.
  if (rng == "minstd" || rng == "splitmix64" || rng == "philox") return std::nullopt;
  return "--rng: " + rng + " not in {minstd,splitmix64,philox}";
}

void SetStartingSwitches(const std::vector<std::string>& texts, study::RunOptions& options) {
  // std::copy does not check the room at its destination, so the count is checked before it.
  if (texts.size() != kInstitutionCount) throw pybind11::value_error("one on/off text per institution expected");
  std::copy(texts.begin(), texts.end(), options.startingSwitches.begin());
}

void PrepareRunOrRaise(const study::RunOptions& options, study::RunSetup& setup) {
  // The runner's parser refuses a bad starting switch, then a bad generator's name, before
  // anything else is read.
  if (auto error = study::ReadStartingSwitches(options.startingSwitches, setup.params)) {
    throw pybind11::value_error(*error);
  }
  if (auto error = CheckRngName(options.rng)) throw pybind11::value_error(*error);
  if (auto error = study::PrepareRun(options, setup)) throw pybind11::value_error(*error);
}

}  // namespace vantorel::python
