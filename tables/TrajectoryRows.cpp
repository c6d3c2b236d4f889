#include "TrajectoryRows.h"

#include <algorithm>
#include <limits>
#include <span>
#include <unordered_map>

#include "ColumnKinds.h"
#include "SummaryColumns.h"

namespace vantorel::tables {
namespace {

bool Has(const std::vector<std::string>& header, std::string_view name) {
  return std::find(header.begin(), header.end(), name) != header.end();
}

// Whether the header has every column that identifies a row of the file.
bool HasIdentifying(const std::vector<std::string>& header, std::span<const TrajectoryColumn* const> columns) {
  return std::all_of(columns.begin(), columns.end(), [&](const TrajectoryColumn* c) {
    return c->info.role != ColumnRole::Identifies || Has(header, c->info.name);
  });
}

// Reads field `i` of the row as `kind`; whole numbers must also fit an int32.
std::optional<std::string> Field(const CsvReader& csv, const std::vector<std::string_view>& fields, size_t i,
                                 ValueKind kind, double& value) {
  if (auto problem = ReadValue(csv.header()[i], fields[i], kind, value)) return csv.Where() + *problem;
  if (kind == ValueKind::Count && value > std::numeric_limits<int32_t>::max()) {
    return csv.Where() + csv.header()[i] + " " + std::string(fields[i]) + ": larger than the runner writes";
  }
  return std::nullopt;
}

// The columns of a trajectory file found in a header, each with its place there.
template <typename Row>
class RowReader {
 public:
  RowReader(RowField<Row> TrajectoryColumn::*field, OutputFile file) : field_(field), file_(file) {}

  // Finds every column of the file in the header; refuses a header that lacks one, except
  // a measure when `absent` takes the names of those it lacks.
  std::optional<std::string> Bind(const CsvReader& csv, std::span<const TrajectoryColumn* const> columns,
                                  std::vector<std::string>* absent) {
    for (const TrajectoryColumn* c : columns) {
      const int at = csv.Column(c->info.name);
      if (at < 0 && absent != nullptr && c->info.role == ColumnRole::Measure) {
        absent->push_back(c->info.name);
        continue;
      }
      if (at < 0) {
        std::string header = HeaderOf(columns);
        header.pop_back();  // its newline
        return csv.path() + ": no column " + c->info.name + ", which " + FileName(file_) + " have (" + header + ")";
      }
      bound_.push_back({c, static_cast<size_t>(at)});
    }
    return std::nullopt;
  }

  // The row's values by name; on failure the first problem.
  std::optional<std::string> Read(const CsvReader& csv, const std::vector<std::string_view>& fields, Row& row) const {
    for (const Bound& b : bound_) {
      double value = 0;
      if (auto problem = Field(csv, fields, b.index, b.column->info.kind, value)) return problem;
      (b.column->*field_).set(row, b.column->institution, value);
    }
    return std::nullopt;
  }

 private:
  struct Bound {
    const TrajectoryColumn* column;
    size_t index;
  };
  RowField<Row> TrajectoryColumn::*field_;
  OutputFile file_;
  std::vector<Bound> bound_;
};

// Generations must increase within each run.
class GenerationOrder {
 public:
  std::optional<std::string> Check(const CsvReader& csv, int32_t run, int32_t generation, bool sameAllowed) {
    auto [at, added] = last_.try_emplace(run, generation);
    if (added) return std::nullopt;
    if (generation < at->second || (generation == at->second && !sameAllowed)) {
      return csv.Where() + "generation " + std::to_string(generation) + " of run " + std::to_string(run) +
             " comes after generation " + std::to_string(at->second) + ": generations must increase within a run";
    }
    at->second = generation;
    return std::nullopt;
  }

 private:
  std::unordered_map<int32_t, int32_t> last_;
};

}  // namespace

FileKind KindOf(const std::vector<std::string>& header) {
  if (HasIdentifying(header, PerGroupColumns())) return FileKind::PerGroup;
  if (HasIdentifying(header, PopulationColumns())) return FileKind::Population;
  bool task = false, replicate = false;
  for (const study::SummaryColumn& c : study::SummaryColumns()) {
    task = task || (c.source == study::SummarySource::Task && Has(header, c.info.name));
    replicate = replicate || (c.source == study::SummarySource::Replicate && Has(header, c.info.name));
  }
  return task && replicate ? FileKind::SweepSummary : FileKind::Other;
}

namespace {

// Reads the rows of a file bound to `reader`, each checked by `rowProblem` and then for
// its generation's order (`generationShared`: a generation's rows may repeat its number),
// and hands each on.
template <typename Row, typename RowProblem>
std::optional<std::string> ReadBoundRows(CsvReader& csv, RowReader<Row>& reader, bool generationShared,
                                         RowProblem rowProblem, const std::function<void(const Row&)>& onRow) {
  std::vector<std::string_view> fields;
  GenerationOrder order;
  while (csv.Next(fields)) {
    Row row;
    if (auto problem = reader.Read(csv, fields, row)) return problem;
    if (auto problem = rowProblem(row)) return problem;
    if (auto problem = order.Check(csv, row.run, row.generation, generationShared)) return problem;
    onRow(row);
  }
  if (!csv.error().empty()) return csv.error();
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadPopulationRows(CsvReader& csv, const std::function<void(const PopulationRow&)>& onRow,
                                              std::vector<std::string>* absent) {
  RowReader<PopulationRow> reader(&TrajectoryColumn::population, OutputFile::PopulationRows);
  if (auto problem = reader.Bind(csv, PopulationColumns(), absent)) return problem;
  return ReadBoundRows(
      csv, reader, false, [](const PopulationRow&) { return std::optional<std::string>(); }, onRow);
}

std::optional<std::string> ReadGroupRows(CsvReader& csv, const std::function<void(const GroupRow&)>& onRow,
                                         std::vector<std::string>* absent) {
  RowReader<GroupRow> reader(&TrajectoryColumn::perGroup, OutputFile::PerGroupRows);
  if (auto problem = reader.Bind(csv, PerGroupColumns(), absent)) return problem;
  const auto lacks = [&](std::string_view name) {
    return absent != nullptr && std::find(absent->begin(), absent->end(), name) != absent->end();
  };
  const bool counted = !lacks("size") && !lacks("altruists");
  // The groups of a generation share its number.
  return ReadBoundRows(
      csv, reader, true,
      [&csv, counted](const GroupRow& row) {
        return counted && row.altruists > row.size
                   ? std::optional(csv.Where() + "more altruists than members in the group")
                   : std::nullopt;
      },
      onRow);
}

}  // namespace vantorel::tables
