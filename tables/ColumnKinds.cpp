/*
 * Answers what a column may hold from its declared role and kind, and reads fields accordingly.
 * ParseNumber is the strict number reader beneath ReadValue, which adds the range of the kind. A
 * column that is not declared counts as no statistic and as one that must not vary within a group.
 */
#include "ColumnKinds.h"

#include <charconv>
#include <cmath>

#include "SummaryColumns.h"
#include "WholeNumber.h"

namespace vantorel::tables {
namespace {

// Whole numbers above this lose their last digits in a double.
constexpr double kLargestWhole = 9007199254740992.0;

}  // namespace

std::optional<ValueKind> StatisticKind(std::string_view column) {
  const ColumnInfo* info = study::FindStudyColumn(column);
  if (info == nullptr || info->role != ColumnRole::Statistic) return std::nullopt;
  return info->kind;
}

bool IsShareOrLevel(std::string_view column) { return StatisticKind(column) == ValueKind::Share; }

bool MayVaryWithinAGroup(std::string_view column) {
  const ColumnInfo* info = study::FindStudyColumn(column);
  return info != nullptr && (info->role == ColumnRole::Identifies || info->role == ColumnRole::Statistic);
}

bool ParseNumber(std::string_view text, double& value) {
  // from_chars takes no leading plus sign, so it is dropped here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end must be reached, so "0.5x" fails; from_chars also reads "inf" and "nan", which
  // isfinite turns away.
  return ec == std::errc() && end == text.data() + text.size() && !text.empty() && std::isfinite(value);
}

std::optional<std::string> ReadValue(std::string_view column, std::string_view text, ValueKind kind, double& value) {
  const std::string quoted = std::string(column) + " " + study::Shown(text);
  // Every kind passes through this check, State and Text included. `value` may be set even when a
  // range check below refuses it, so use it only when nothing is returned.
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
    case ValueKind::State:
    case ValueKind::Text:
      break;
  }
  return std::nullopt;
}

}  // namespace vantorel::tables
