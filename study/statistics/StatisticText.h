#pragma once
// What a statistic's column says of it, made from its formula: its kind and unit, the
// sentence of its meaning and its title in tables and pictures, each naming its window.
#include <string>

#include "Columns.h"
#include "Formula.h"

namespace vantorel::study {

// The column a formula heads; `own` adds the expression to the meaning, for a study's own.
ColumnInfo DescribeStatistic(const Formula& formula, const std::string& expression, bool own);

}  // namespace vantorel::study
