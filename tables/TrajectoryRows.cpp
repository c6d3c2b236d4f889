#include "TrajectoryRows.h"

#include <limits>
#include <unordered_map>

#include "ColumnKinds.h"

namespace vantorel::cli {
namespace {

std::string Joined(const std::vector<std::string>& header) {
  std::string text;
  for (const std::string& name : header) text += (text.empty() ? "" : ",") + name;
  return text + "\n";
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
  const std::string text = Joined(header);
  if (text == kPopulationHeader) return FileKind::Population;
  if (text == kPerGroupHeader) return FileKind::PerGroup;
  bool task = false, replicate = false;
  for (const std::string& name : header) {
    task = task || name == "task";
    replicate = replicate || name == "replicate";
  }
  return task && replicate ? FileKind::SweepSummary : FileKind::Other;
}

std::optional<std::string> ReadPopulationRows(CsvReader& csv, const std::function<void(const PopulationRow&)>& onRow) {
  std::vector<std::string_view> fields;
  GenerationOrder order;
  constexpr ValueKind kinds[] = {ValueKind::Count, ValueKind::Count, ValueKind::Share, ValueKind::Share,
                                 ValueKind::Share};
  while (csv.Next(fields)) {
    double v[5];
    for (size_t i = 0; i < 5; ++i) {
      if (auto problem = Field(csv, fields, i, kinds[i], v[i])) return problem;
    }
    PopulationRow row{static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), {v[2], v[3], v[4]}};
    if (auto problem = order.Check(csv, row.run, row.generation, false)) return problem;
    onRow(row);
  }
  if (!csv.error().empty()) return csv.error();
  return std::nullopt;
}

std::optional<std::string> ReadGroupRows(CsvReader& csv, const std::function<void(const GroupRow&)>& onRow) {
  std::vector<std::string_view> fields;
  GenerationOrder order;
  constexpr ValueKind kinds[] = {ValueKind::Count, ValueKind::Count, ValueKind::Count, ValueKind::Count,
                                 ValueKind::Count, ValueKind::Share, ValueKind::Share, ValueKind::Real};
  while (csv.Next(fields)) {
    double v[8];
    for (size_t i = 0; i < 8; ++i) {
      if (auto problem = Field(csv, fields, i, kinds[i], v[i])) return problem;
    }
    if (v[4] > v[3]) return csv.Where() + "more altruists than members in the group";
    GroupRow row{static_cast<int32_t>(v[0]),
                 static_cast<int32_t>(v[1]),
                 static_cast<int32_t>(v[2]),
                 v[3],
                 v[4],
                 v[5],
                 v[6],
                 v[7]};
    // The groups of a generation share its number.
    if (auto problem = order.Check(csv, row.run, row.generation, true)) return problem;
    onRow(row);
  }
  if (!csv.error().empty()) return csv.error();
  return std::nullopt;
}

}  // namespace vantorel::cli
