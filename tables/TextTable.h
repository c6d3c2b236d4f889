#pragma once
// A small table of text cells written as CSV, Markdown or LaTeX.
#include <optional>
#include <string>
#include <vector>

namespace vantorel::tables {

enum class TableFormat { Csv, Markdown, Latex };

// "csv", "markdown" or "latex".
std::optional<TableFormat> ParseTableFormat(const std::string& name);

struct TextTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  std::vector<bool> numeric;  // per column: right-aligned in Markdown and LaTeX
};

// Numbers in a table: in full (shortest round trip) for CSV, to 4 significant digits for
// the formats people read; empty without a value.
std::string TableNumber(std::optional<double> value, TableFormat format);

// `value` to `digits` significant digits with trailing zeros kept, so that a column reads
// alike ("0.5100" beside "0.5833"): fixed-point from 0.0001 up, in exponent form below
// that and beyond 1e15.
std::string SignificantNumber(double value, int digits);

// As TableNumber, but with `digits` (when given) applied by SignificantNumber in the
// formats people read; CSV keeps every number in full.
std::string TableNumber(std::optional<double> value, TableFormat format, std::optional<int> digits);

// A cell for a figure that does not apply (a level of an institution that was off
// throughout): "n/a" where people read it, empty in CSV.
std::string NotApplicable(TableFormat format);

// LaTeX comes as a booktabs tabular (\toprule, \midrule, \bottomrule) ready to \input
// into a table environment of a document that loads the booktabs package.
std::string FormatTable(const TextTable& table, TableFormat format);

}  // namespace vantorel::tables
