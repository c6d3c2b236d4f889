#include "RowColumns.h"

#include <stdexcept>

#include "Group.h"
#include "TrajectoryCsv.h"

namespace vantorel::python {
namespace {

template <typename T>
py::array_t<T> Column(std::vector<T>& values, bool take) {
  if (take) return ToArray(std::move(values));
  return ToArray(std::vector<T>(values));
}

}  // namespace

void RowColumns::Reserve(size_t rows) {
  run_.reserve(rows);
  generation_.reserve(rows);
  altruistShare_.reserve(perGroup_ ? 0 : rows);
  for (auto& level : levels_) level.reserve(rows);
}

void RowColumns::Add(int32_t run, int32_t generation, const World& world) {
  if (!perGroup_) {
    const PopulationPoint point = MeasurePopulation(world);
    run_.push_back(run);
    generation_.push_back(generation);
    altruistShare_.push_back(point.altruistShare);
    for (size_t i = 0; i < kInstitutionCount; ++i) levels_[i].push_back(point.meanLevel[i]);
    return;
  }
  for (size_t g = 0; g < world.size(); ++g) {
    const Group& group = world[g];
    run_.push_back(run);
    generation_.push_back(generation);
    group_.push_back(static_cast<int64_t>(g));
    size_.push_back(group.size);
    altruists_.push_back(group.CountAltruists());
    for (const Institution i : kInstitutions) levels_[Index(i)].push_back(Level(group, i));
    avgPayoff_.push_back(group.averagePayoff);
  }
}

py::dict RowColumns::Columns(bool take) {
  const std::vector<std::string> names = HeaderNames(perGroup_ ? kPerGroupHeader : kPopulationHeader);
  std::vector<py::object> columns;
  columns.push_back(Column(run_, take));
  columns.push_back(Column(generation_, take));
  if (perGroup_) {
    columns.push_back(Column(group_, take));
    columns.push_back(Column(size_, take));
    columns.push_back(Column(altruists_, take));
  } else {
    columns.push_back(Column(altruistShare_, take));
  }
  for (auto& level : levels_) columns.push_back(Column(level, take));
  if (perGroup_) columns.push_back(Column(avgPayoff_, take));
  if (columns.size() != names.size()) throw std::logic_error("the rows' columns do not match the CSV header");
  py::dict result;
  for (size_t i = 0; i < names.size(); ++i) result[py::str(names[i])] = columns[i];
  return result;
}

}  // namespace vantorel::python
