#pragma once
// The rows of `vantorel-cli run` as typed columns, filled from the same measurements as
// the CSV rows (run/TrajectoryCsv) and named and ordered by the same column list
// (run/Columns.h): population rows or per-group rows. Whole-number columns are int64
// arrays, the others float64.
#include <cstdint>
#include <vector>

#include "Arrays.h"
#include "Columns.h"
#include "World.h"

namespace vantorel::python {

class RowColumns {
 public:
  explicit RowColumns(bool perGroup);

  void Reserve(size_t rows);
  // The row (or the group rows) of `generation` of `run`, taken after its step.
  void Add(int32_t run, int32_t generation, const World& world);
  // The columns by the CSV header's names, in its order; copies unless `take`.
  py::dict Columns(bool take);

 private:
  struct Column {
    const TrajectoryColumn* column;
    std::vector<int64_t> whole;  // for a whole-number column
    std::vector<double> real;    // for the others
  };
  template <typename Row>
  void Append(const Row& row, RowField<Row> TrajectoryColumn::*field);

  bool perGroup_;
  std::vector<Column> columns_;
};

}  // namespace vantorel::python
