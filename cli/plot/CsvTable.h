#pragma once
// A CSV file read whole into its header and rows of text fields.
#include <optional>
#include <string>
#include <vector>

namespace vantorel::cli {

struct CsvTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;

  // Index of a column by name, or -1.
  int Column(const std::string& name) const;
};

// Reads `path`; on failure returns nothing and sets `error` to a one-line reason.
// Every row must have as many fields as the header.
std::optional<CsvTable> ReadCsv(const std::string& path, std::string& error);

// Parses a whole field as a finite double; false if it is not one.
bool ParseNumber(const std::string& text, double& value);

}  // namespace vantorel::cli
