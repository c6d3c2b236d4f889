/*
 * Checks the window options of a sweep, returning nothing when the input is accepted and otherwise
 * a message that names the option and the refused value.
 */
#include "SweepWindow.h"

#include "WholeNumber.h"

namespace vantorel::study {

std::optional<std::string> BurnInProblem(int64_t burnIn, int64_t generations) {
  if (burnIn < 0) return "--burn-in " + std::to_string(burnIn) + ": must be 0 or more";
  // In a run of 100 generations the last is 99, so a burn-in of 99 still leaves one generation and
  // 100 leaves none.
  if (burnIn > 0 && burnIn >= generations) {
    return "--burn-in " + std::to_string(burnIn) + ": beyond the last generation of a run of " +
           std::to_string(generations) + " generations (generations are counted from 0, so at most " +
           std::to_string(generations > 0 ? generations - 1 : 0) + ")";
  }
  return std::nullopt;
}

std::optional<std::string> ParseWindow(const std::string& text, Window& window) {
  const size_t colon = text.find(':');
  int64_t from = 0, to = 0;
  if (colon == std::string::npos || !ParseWhole(std::string_view(text).substr(0, colon), from) ||
      !ParseWhole(std::string_view(text).substr(colon + 1), to)) {
    return "--window " + text + ": must be FROM:TO, two generations counted from 0, e.g. 2000:10000";
  }
  if (from >= to) return "--window " + text + ": FROM must come before TO";
  // Written only once both checks have passed, so a refused text leaves the caller's window as it
  // was.
  window = {from, to};
  return std::nullopt;
}

// Only the end is compared: ParseWindow has already made sure that FROM comes before it.
std::optional<std::string> WindowProblem(const Window& window, int64_t generations) {
  if (window.to >= generations) {
    return "--window " + std::to_string(window.from) + ":" + std::to_string(window.to) +
           ": TO lies beyond the last generation of a run of " + std::to_string(generations) +
           " generations (generations are counted from 0, so at most " +
           std::to_string(generations > 0 ? generations - 1 : 0) + ")";
  }
  return std::nullopt;
}

}  // namespace vantorel::study
