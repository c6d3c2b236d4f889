/*
 * Keeps rows as one vector per column, int64 or double as the column declares. Add measures the
 * world and Append reads each field through a member pointer; neither touches a Python object, so
 * rows can be added while the interpreter lock is released. Columns then wraps the vectors as
 * arrays and needs the lock.
 */
#include "RowColumns.h"

#include "Group.h"
#include "TrajectoryCsv.h"

namespace vantorel::python {
namespace {

template <typename T>
py::array_t<T> Array(std::vector<T>& values, bool take) {
  // Moving empties the stored vector, so a later Columns call gives only rows added since.
  if (take) return ToArray(std::move(values));
  return ToArray(std::vector<T>(values));
}

}  // namespace

RowColumns::RowColumns(bool perGroup) : perGroup_(perGroup) {
  for (const TrajectoryColumn* c : perGroup ? PerGroupColumns() : PopulationColumns()) columns_.push_back({c, {}, {}});
}

void RowColumns::Reserve(size_t rows) {
  for (Column& c : columns_) {
    if (c.column->info.Whole()) {
      c.whole.reserve(rows);
    } else {
      c.real.reserve(rows);
    }
  }
}

template <typename Row>
void RowColumns::Append(const Row& row, RowField<Row> TrajectoryColumn::*field) {
  for (Column& c : columns_) {
    const double value = (c.column->*field).get(row, c.column->institution);
    // Reserve and Columns make this same test; if they differed, values would land in a vector
    // that is not handed out.
    if (c.column->info.Whole()) {
      // Fields arrive as double, exact for whole numbers up to 2^53.
      c.whole.push_back(static_cast<int64_t>(value));
    } else {
      c.real.push_back(value);
    }
  }
}

void RowColumns::Add(int32_t run, int32_t generation, const World& world) {
  if (!perGroup_) {
    Append(PopulationRow{run, generation, MeasurePopulation(world)}, &TrajectoryColumn::population);
    return;
  }
  for (size_t g = 0; g < world.size(); ++g) {
    Append(MeasureGroup(run, generation, static_cast<int32_t>(g), world[g]), &TrajectoryColumn::perGroup);
  }
}

py::dict RowColumns::Columns(bool take) {
  py::dict result;
  for (Column& c : columns_) {
    const py::str name(c.column->info.name);
    if (c.column->info.Whole()) {
      result[name] = Array(c.whole, take);
    } else {
      result[name] = Array(c.real, take);
    }
  }
  return result;
}

}  // namespace vantorel::python
