#pragma once
// The order in which groups are reported: by their key, column by column, numbers by
// value and text alphabetically (numbers before text).
#include <cstddef>
#include <string>
#include <vector>

#include "RowGroups.h"

namespace vantorel::tables {

// True when `a` comes before `b` as key values.
bool KeyValueBefore(const std::string& a, const std::string& b);

// The values of a key column that come in a given order (e.g. named cases, in the order
// they were given) rather than by KeyValueBefore; null for the others.
using ListedOrder = std::vector<const std::vector<std::string>*>;

// True when value `a` of a key column comes before `b`, `listed` giving that column's
// order or null.
bool ValueBefore(const std::string& a, const std::string& b, const std::vector<std::string>* listed);

std::vector<size_t> GroupOrder(const RowGroups& groups, const ListedOrder& listed = {});

}  // namespace vantorel::tables
