#pragma once
// Columns a reader did not find. Files written by an earlier version lack the columns
// added since; a reader takes what its job needs and leaves out what it would only have
// added, saying so once, and a refusal of what it needs says why the column may be missing.
#include <string>
#include <string_view>
#include <vector>

#include "Columns.h"

namespace vantorel::tables {

// "old.csv: no column sd_altruist_share (written by an earlier version); left out", or
// with several columns "no columns a, b (...)"; `consequence` replaces "left out".
std::string AbsentNote(const std::string& path, const std::vector<std::string>& columns,
                       const std::string& consequence = "left out");

// Why a file of kind `file` lacks the column `name`: " (written by an earlier version,
// before the column was added)" for a column this version writes into such files, " (its
// sweep had no --statistic NAME)" for a statistic of one's own, else nothing.
std::string MissingColumnReason(std::string_view name, OutputFile file);

}  // namespace vantorel::tables
