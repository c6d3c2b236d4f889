#pragma once
// A small table of text cells written as CSV, Markdown or LaTeX.
#include <optional>
#include <string>
#include <vector>

namespace vantorel::cli {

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

std::string FormatTable(const TextTable& table, TableFormat format);

}  // namespace vantorel::cli
