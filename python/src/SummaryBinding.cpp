// vantorel.summarize and vantorel.contrast: the tables of `vantorel-cli summarize`, made by
// its own code from a file, their cells as the runner's CSV writes them.
#include "Bindings.h"
#include "SummaryTable.h"
#include "Statistics.h"

namespace vantorel::python {
namespace {

// The table summarize writes as CSV for these options: (header, rows of cells, notes), the
// numbers in full, the notes what the runner says on standard error (a usual statistic that
// a file of an earlier version lacks). A refusal raises ValueError with the runner's message.
py::tuple Summarize(const std::string& input, const std::vector<std::string>& by,
                    const std::vector<std::string>& statistics, const std::vector<std::string>& where,
                    const std::string& contrast, int64_t burnIn, const std::string& window) {
  tables::SummaryRequest request;
  request.input = input;
  request.by = by;
  request.stats = statistics;
  request.where = where;
  request.contrast = contrast;
  request.burnIn = burnIn;
  request.window = window;
  tables::TextTable table;
  std::vector<std::string> notes;
  std::optional<std::string> problem;
  {
    py::gil_scoped_release release;
    problem = tables::SummarizeFile(request, table, &notes);
  }
  if (problem) throw py::value_error(*problem);
  return py::make_tuple(table.header, table.rows, notes);
}

}  // namespace

void BindSummary(py::module_& module) {
  module.def("summarize", &Summarize, py::arg("input"), py::arg("by"), py::arg("statistics"), py::arg("where"),
             py::arg("contrast"), py::arg("burn_in"), py::arg("window"),
             "The table of `vantorel-cli summarize INPUT` (with --contrast when given) in CSV cells, and its notes.");
  module.def(
      "may_not_apply",
      [](const std::string& name) {
        const study::Statistic* statistic = study::FindStatistic(name);
        return statistic != nullptr && study::LevelInstitution(*statistic).has_value();
      },
      "True for a statistic of an institution's level, whose cells are empty (n/a) in the groups where the "
      "institution was off throughout.");
  module.def("default_statistics", &tables::DefaultSummaryStats, "The statistics summarized unless others are named.");
  module.def("is_first_passage", &tables::IsFirstPassage,
             "True for a first passage (a first generation at which something happened), empty in a run that "
             "never reached it: censored at the run's end.");
}

}  // namespace vantorel::python
