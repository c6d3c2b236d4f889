#pragma once
// The sweep's --burn-in against every --generations value of its grid.
#include <optional>
#include <string>

#include "SweepOptions.h"

namespace vantorel::study {

// Refuses a burn-in that would leave a task of the grid without a generation.
std::optional<std::string> CheckSweepBurnIn(const SweepOptions& options);

}  // namespace vantorel::study
