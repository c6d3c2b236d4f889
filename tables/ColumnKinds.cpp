#include "ColumnKinds.h"

#include <charconv>
#include <cmath>

namespace vantorel::cli {
namespace {

struct Statistic {
  std::string_view column;
  ValueKind kind;
};

constexpr Statistic kStatistics[] = {
    {"mean_altruist_share", ValueKind::Share},
    {"altruist_majority_share", ValueKind::Share},
    {"final_altruist_share", ValueKind::Share},
    {"mean_seg_level", ValueKind::Share},
    {"final_seg_level", ValueKind::Share},
    {"mean_tax_rate", ValueKind::Share},
    {"final_tax_rate", ValueKind::Share},
    {"wars", ValueKind::Count},
    {"sd_altruist_share", ValueKind::Share},
    {"first_majority_generation", ValueKind::Count},
    {"altruist_episodes", ValueKind::Count},
    {"corr_altruists_seg_level", ValueKind::Correlation},
    {"corr_altruists_tax_rate", ValueKind::Correlation},
};

constexpr std::string_view kIdentifying[] = {"task", "replicate", "start_state", "final_state", "draws", "run"};

// Whole numbers above this lose their last digits in a double.
constexpr double kLargestWhole = 9007199254740992.0;

}  // namespace

std::optional<ValueKind> StatisticKind(std::string_view column) {
  for (const Statistic& s : kStatistics) {
    if (s.column == column) return s.kind;
  }
  return std::nullopt;
}

bool IsShareOrLevel(std::string_view column) { return StatisticKind(column) == ValueKind::Share; }

bool MayVaryWithinAGroup(std::string_view column) {
  for (std::string_view name : kIdentifying) {
    if (name == column) return true;
  }
  return StatisticKind(column).has_value();
}

bool ParseNumber(std::string_view text, double& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty() && std::isfinite(value);
}

std::optional<std::string> ReadValue(std::string_view column, std::string_view text, ValueKind kind, double& value) {
  const std::string quoted = std::string(column) + " " + std::string(text);
  if (!ParseNumber(text, value)) return quoted + ": not a finite number";
  switch (kind) {
    case ValueKind::Share:
      if (value < 0 || value > 1) return quoted + ": must lie between 0 and 1";
      break;
    case ValueKind::Correlation:
      if (value < -1 || value > 1) return quoted + ": must lie between -1 and 1";
      break;
    case ValueKind::Count:
      if (value < 0 || value != std::trunc(value) || value > kLargestWhole) {
        return quoted + ": must be a whole number from 0";
      }
      break;
    case ValueKind::Real:
      break;
  }
  return std::nullopt;
}

}  // namespace vantorel::cli
