/*
 * Checks the burn-in against each generation count in the sweep's grid and returns the first
 * problem found.
 */
#include "SweepBurnIn.h"

#include <charconv>
#include <cstring>
#include <vector>

#include "GridValues.h"
#include "ModelOptions.h"
#include "WindowStatistics.h"

namespace vantorel::study {

std::optional<std::string> CheckSweepBurnIn(const SweepOptions& options) {
  if (options.burnIn <= 0) return BurnInProblem(options.burnIn, 0);
  const auto all = ModelOptions();
  for (size_t i = 0; i < all.size(); ++i) {
    if (std::strcmp(all[i].flag, "--generations") != 0 || i >= options.modelValues.size()) continue;
    // A grid text can expand to several counts, each of which must leave room for the burn-in. If
    // expansion fails, no burn-in problem is reported here.
    std::vector<std::string> values;
    // The grid itself was checked before: its values are whole numbers.
    if (ExpandNumbers(all[i].flag, true, options.modelValues[i], values)) return std::nullopt;
    for (const std::string& text : values) {
      int64_t generations = 0;
      std::from_chars(text.data(), text.data() + text.size(), generations);
      if (auto problem = BurnInProblem(options.burnIn, generations)) return problem;
    }
  }
  return std::nullopt;
}

}  // namespace vantorel::study
