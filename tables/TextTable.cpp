/*
 * Turns numbers into cell text, and a table of such cells into CSV, Markdown or LaTeX. Numbers are
 * formatted first; FormatTable then takes the cells as finished text, which it escapes for the
 * chosen format but does not round again. Both steps take the format, so a table's cells and its
 * layout should be given the same one. Nothing is kept between calls.
 */
#include "TextTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "NumberFormat.h"

namespace vantorel::tables {
namespace {

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  // A quote inside a quoted field is doubled, so a"b becomes "a""b".
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string MarkdownField(const std::string& text) {
  std::string escaped;
  // A bare | would end the cell and shift the rest of the row.
  for (char c : text) escaped += c == '|' ? std::string("\\|") : std::string(1, c);
  return escaped;
}

std::string LatexField(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '_':
      case '%':
      case '&':
      case '#':
      case '$':
      case '{':
      case '}':
        escaped += '\\';
        escaped += c;
        break;
      case '\\':
        // The empty braces end the command name, so that letters after it are not read as part of
        // it.
        escaped += "\\textbackslash{}";
        break;
      case '~':
        escaped += "\\textasciitilde{}";
        break;
      case '^':
        escaped += "\\textasciicircum{}";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

}  // namespace

std::optional<TableFormat> ParseTableFormat(const std::string& name) {
  if (name == "csv") return TableFormat::Csv;
  if (name == "markdown") return TableFormat::Markdown;
  if (name == "latex") return TableFormat::Latex;
  return std::nullopt;
}

std::string TableNumber(std::optional<double> value, TableFormat format) {
  if (!value) return {};
  if (format == TableFormat::Csv) return FormatDouble(*value);
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", *value);
  return text;
}

// The power of ten of the leading digit decides the decimals: 0.51 to 4 digits has exponent -1, so
// 4 - 1 + 1 = 4 decimals and "0.5100". Digits before the point are kept even beyond `digits`:
// 12345 to 4 digits stays "12345". `digits` must be at least 1.
std::string SignificantNumber(double value, int digits) {
  char text[64];
  const double size = std::fabs(value);
  if (size != 0 && (size < 1e-4 || size >= 1e15)) {
    std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
    return text;
  }
  // Zero has no finite logarithm; taking exponent 0 writes it as "0.000" to 4 digits.
  const int exponent = size == 0 ? 0 : static_cast<int>(std::floor(std::log10(size)));
  int decimals = std::max(0, digits - 1 - exponent);
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  // Rounding up to the next power of ten (0.99996 to 1.0000) gains a digit: drop one.
  if (decimals > 0 && std::fabs(std::strtod(text, nullptr)) >= std::pow(10.0, exponent + 1)) {
    // Formatted again from `value`, not from the rounded text: 9.9996 to 4 digits goes from
    // "10.000" to "10.00".
    std::snprintf(text, sizeof text, "%.*f", --decimals, value);
  }
  std::string result = text;
  // No "-0.000": a value that rounds to zero is written without a sign.
  if (result.front() == '-' && result.find_first_of("123456789") == std::string::npos) result.erase(0, 1);
  return result;
}

std::string TableNumber(std::optional<double> value, TableFormat format, std::optional<int> digits) {
  if (!value || format == TableFormat::Csv || !digits) return TableNumber(value, format);
  return SignificantNumber(*value, *digits);
}

std::string NotApplicable(TableFormat format) { return format == TableFormat::Csv ? "" : "n/a"; }

std::string FormatTable(const TextTable& table, TableFormat format) {
  std::string out;
  const auto line = [&](const std::vector<std::string>& cells, auto field, const char* open, const char* between,
                        const char* close) {
    out += open;
    for (size_t i = 0; i < cells.size(); ++i) out += (i > 0 ? between : "") + field(cells[i]);
    out += close;
  };
  switch (format) {
    case TableFormat::Csv:
      line(table.header, CsvField, "", ",", "\n");
      for (const auto& row : table.rows) line(row, CsvField, "", ",", "\n");
      break;
    case TableFormat::Markdown:
      line(table.header, MarkdownField, "| ", " | ", " |\n");
      out += "|";
      // `numeric` may be shorter than the header; columns past its end are left-aligned.
      for (size_t i = 0; i < table.header.size(); ++i)
        out += i < table.numeric.size() && table.numeric[i] ? "---:|" : "---|";
      out += "\n";
      for (const auto& row : table.rows) line(row, MarkdownField, "| ", " | ", " |\n");
      break;
    case TableFormat::Latex:
      out += "\\begin{tabular}{";
      for (size_t i = 0; i < table.header.size(); ++i) out += i < table.numeric.size() && table.numeric[i] ? "r" : "l";
      out += "}\n\\toprule\n";
      // The rule is part of the header line's ending, so it comes once, before the rows.
      line(table.header, LatexField, "", " & ", " \\\\\n\\midrule\n");
      for (const auto& row : table.rows) line(row, LatexField, "", " & ", " \\\\\n");
      out += "\\bottomrule\n\\end{tabular}\n";
      break;
  }
  return out;
}

}  // namespace vantorel::tables
