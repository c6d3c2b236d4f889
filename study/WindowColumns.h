#pragma once
// The columns of a summary row that come from a window of generations (see
// WindowStatistics.h): today's means keep their places, the later figures follow the
// row's last column so that readers of the older columns keep working.
#include <optional>
#include <string>

#include "WindowStatistics.h"

namespace vantorel::study {

// A value, or nothing for an empty field; no separator.
void AppendField(std::string& row, std::optional<double> value);

// ",sd_altruist_share,...,corr_altruists_tax_rate": the names of the appended columns.
std::string AppendedWindowHeader();

// The appended columns' values, each preceded by a comma.
void AppendWindowColumns(std::string& row, const WindowStatistics& window);

}  // namespace vantorel::study
