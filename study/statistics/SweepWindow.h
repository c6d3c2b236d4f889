#pragma once
// The window of a sweep's statistics, --burn-in FROM or --window FROM:TO, and its checks
// against a run's length.
#include <cstdint>
#include <optional>
#include <string>

namespace vantorel::study {

// Refuses a burn-in that is negative or leaves no generation of a run of `generations`
// (a burn-in of 0 is always allowed, even for a run of no generations).
std::optional<std::string> BurnInProblem(int64_t burnIn, int64_t generations);

// A window with an end, --window FROM:TO: generations FROM to TO, both included, counted
// from 0 as --burn-in counts them.
struct Window {
  int64_t from = 0;
  int64_t to = 0;
};

// Reads "FROM:TO"; refuses another form and FROM >= TO.
std::optional<std::string> ParseWindow(const std::string& text, Window& window);

// Refuses a window whose end lies beyond the last generation of a run of `generations`.
std::optional<std::string> WindowProblem(const Window& window, int64_t generations);

}  // namespace vantorel::study
