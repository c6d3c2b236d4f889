#include "TaskOrder.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "CompressedStream.h"
#include "WholeNumber.h"

namespace vantorel::study {

std::optional<std::string> PutRowsInTaskOrder(const std::string& path) {
  std::string text;
  if (auto problem = ReadWholeText(path, text)) return *problem + "; its rows could not be put in task order";
  const size_t headerEnd = text.find('\n');
  if (headerEnd == std::string::npos) return std::nullopt;

  struct Row {
    int64_t task;
    std::string_view text;  // with its newline
  };
  std::vector<Row> rows;
  for (size_t start = headerEnd + 1; start < text.size();) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string_view row(text.data() + start, end - start);
    int64_t task = 0;
    if (!ParseWhole(row.substr(0, row.find(',')), task)) {
      return path + ": a row without a task number; its rows were left in the order they were written";
    }
    rows.push_back({task, row});
    start = end;
  }
  const auto byTask = [](const Row& a, const Row& b) { return a.task < b.task; };
  // A compressed file is always written again: as one stream, without the flushes that
  // kept each row readable, it is the same bytes however the rows came.
  if (std::is_sorted(rows.begin(), rows.end(), byTask) && CompressionOf(path) == Compression::None) return std::nullopt;
  std::stable_sort(rows.begin(), rows.end(), byTask);
  std::string sorted;
  sorted.reserve(text.size());
  sorted.append(text, 0, headerEnd + 1);
  for (const Row& row : rows) sorted.append(row.text);
  std::string error;
  if (!WriteResultAtomically(path, sorted, error)) return error;
  return std::nullopt;
}

}  // namespace vantorel::study
