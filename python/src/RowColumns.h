#pragma once
// The rows of `vantorel-cli run` as typed columns, filled from the same measurements as
// the CSV rows (run/TrajectoryCsv): population rows or per-group rows.
#include <array>
#include <cstdint>
#include <vector>

#include "Arrays.h"
#include "Institution.h"
#include "World.h"

namespace vantorel::python {

class RowColumns {
 public:
  explicit RowColumns(bool perGroup) : perGroup_(perGroup) {}

  void Reserve(size_t rows);
  // The row (or the group rows) of `generation` of `run`, taken after its step.
  void Add(int32_t run, int32_t generation, const World& world);
  // The columns by the CSV header's names, in its order; copies unless `take`.
  py::dict Columns(bool take);

 private:
  bool perGroup_;
  std::vector<int64_t> run_;
  std::vector<int64_t> generation_;
  std::vector<double> altruistShare_;                          // population rows
  std::vector<int64_t> group_, size_, altruists_;              // per-group rows
  std::array<std::vector<double>, kInstitutionCount> levels_;  // both
  std::vector<double> avgPayoff_;                              // per-group rows
};

}  // namespace vantorel::python
