/*
 * Reads a CSV file into a header and rows of text using libcsv, and offers strict number parsing
 * for the fields. ReadCsv feeds the file in blocks to the parser, which calls OnField for each
 * field and OnRowEnd after each row; the Reader carries the state between those calls. Failures
 * come back as an empty optional with a message.
 */
#include "CsvTable.h"

#include <csv.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

namespace vantorel::cli {
namespace {

// `current` collects the fields of the row being read. The first row becomes the header, and
// `error` keeps only the first mismatch, after which rows are no longer stored.
struct Reader {
  CsvTable table;
  std::vector<std::string> current;
  bool inHeader = true;
  size_t line = 0;
  std::string error;
};

void OnField(void* data, size_t length, void* state) {
  auto* reader = static_cast<Reader*>(state);
  reader->current.emplace_back(data == nullptr ? "" : static_cast<const char*>(data), length);
}

void OnRowEnd(int, void* state) {
  auto* reader = static_cast<Reader*>(state);
  ++reader->line;
  if (reader->inHeader) {
    reader->table.header = std::move(reader->current);
    reader->inHeader = false;
  } else if (reader->error.empty()) {
    if (reader->current.size() != reader->table.header.size()) {
      reader->error = "line " + std::to_string(reader->line) + " has " + std::to_string(reader->current.size()) +
                      " fields where the header has " + std::to_string(reader->table.header.size());
    } else {
      reader->table.rows.push_back(std::move(reader->current));
    }
  }
  // Needed after a move as well, since a moved-from vector has no guaranteed content.
  reader->current.clear();
}

}  // namespace

int CsvTable::Column(const std::string& name) const {
  for (size_t i = 0; i < header.size(); ++i) {
    if (header[i] == name) return static_cast<int>(i);
  }
  return -1;
}

// The whole text must be one finite number: 1.5x, inf and an empty field are refused. `value` may
// be changed even then, as 1.5x leaves 1.5 in it.
bool ParseNumber(const std::string& text, double& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty() && std::isfinite(value);
}

std::optional<CsvTable> ReadCsv(const std::string& path, std::string& error) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) {
    error = path + ": cannot be read";
    return std::nullopt;
  }
  csv_parser parser;
  if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL) != 0) {
    error = "out of memory";
    return std::nullopt;
  }
  Reader reader;
  char buffer[1 << 16];
  bool parsed = true;
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) {
    if (csv_parse(&parser, buffer, n, OnField, OnRowEnd, &reader) != n) {
      parsed = false;
      break;
    }
  }
  // Delivers a last row that has no newline, and fails if a quoted field is still open.
  if (parsed && csv_fini(&parser, OnField, OnRowEnd, &reader) != 0) parsed = false;
  // Read the status before the parser is freed.
  const int status = csv_error(&parser);
  csv_free(&parser);
  if (!parsed) {
    error = path + ": not a valid CSV file (" + csv_strerror(status) + ")";
    return std::nullopt;
  }
  if (reader.inHeader) {
    error = path + ": empty file";
    return std::nullopt;
  }
  if (!reader.error.empty()) {
    error = path + ": " + reader.error;
    return std::nullopt;
  }
  // The table is a member, not a local, so without the move it would be copied.
  return std::move(reader.table);
}

}  // namespace vantorel::cli
