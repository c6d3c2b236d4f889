#pragma once
// The order in which groups are reported: by their key, column by column, numbers by
// value and text alphabetically (numbers before text).
#include <cstddef>
#include <string>
#include <vector>

#include "RowGroups.h"

namespace vantorel::cli {

// True when `a` comes before `b` as key values.
bool KeyValueBefore(const std::string& a, const std::string& b);

std::vector<size_t> GroupOrder(const RowGroups& groups);

}  // namespace vantorel::cli
