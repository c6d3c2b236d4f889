// What the Python side needs to offer the runner's options under their names and to type
// its columns: the model options in their order with their defaults, the institutions, and
// every output column; and the text of a result file as every reader of the runner reads
// it, decompressed as its name says.
#include "Bindings.h"
#include "CompressedStream.h"
#include "Institution.h"
#include "ModelOptions.h"
#include "Statistics.h"
#include "SummaryColumns.h"
#include "SweepGrid.h"
#include "TrajectoryCsv.h"
#include "WholeNumber.h"

namespace vantorel::python {

// Registers functions that build plain lists and tuples from the runner's own tables when called,
// so that Python needs no second list to keep in step. The tuples carry no field names: moving or
// dropping a field changes what a caller unpacks by position.
void BindOptions(py::module_& module) {
  module.def(
      "model_options",
      [] {
        py::list options;
        // Defaults are matched to options by index alone, so this list must have the order and at
        // least the length of ModelOptions().
        const std::vector<std::string> defaults = study::DefaultModelTexts();
        for (size_t i = 0; i < study::ModelOptions().size(); ++i) {
          const study::ModelOption& option = study::ModelOptions()[i];
          options.append(py::make_tuple(option.flag, defaults[i], option.Whole(), option.help));
        }
        return options;
      },
      "The model options: (flag, default text, whole number, help), in the runner's order.");
  module.def(
      "institutions",
      [] {
        py::list institutions;
        for (const InstitutionInfo& info : kInstitutionInfo) {
          institutions.append(py::make_tuple(info.name, info.shortName, info.levelName));
        }
        return institutions;
      },
      "The institutions: (name, name in switch schedules, level column).");
  // The lambda's return type is spelled out because its two branches return different types, None
  // and a tuple, from which none could be deduced.
  module.def(
      "own_statistic_column",
      [](const std::string& name) -> py::object {
        const ColumnInfo* c = study::FindOwnStatisticColumn(name);
        if (c == nullptr) return py::none();
        return py::make_tuple(c->name, KindName(c->kind), RoleName(c->role), c->mayBeEmpty);
      },
      "The column an own statistic heads (max_altruist_share, groups_sd_altruist_share): (name, kind, role,\n"
      "may be empty), or None for a name that heads none.");
  module.def(
      "columns",
      [] {
        py::list columns;
        // A column may belong to several files; its list follows the order of kOutputFiles,
        // whatever order the column itself declares.
        for (const ColumnInfo* c : study::AllColumns()) {
          py::list files;
          for (const OutputFile file : kOutputFiles) {
            if (c->In(file)) files.append(FileName(file));
          }
          columns.append(py::make_tuple(c->name, KindName(c->kind), RoleName(c->role), files, c->mayBeEmpty));
        }
        return columns;
      },
      "Every output column: (name, kind, role, files, may be empty), kind one of share, correlation,\n"
      "count, real, state and text, files among population rows, per-group rows, sweep summary and\n"
      "run statistics.");
  // The number comes as text so that the runner's own reader decides what is a whole number. The
  // bounds are converted by pybind11 before the lambda runs, so a negative bound is a TypeError,
  // not this function's ValueError.
  module.def(
      "read_whole",
      [](const std::string& name, const std::string& text, uint64_t least, uint64_t most) {
        uint64_t value = 0;
        // ReadWhole gives back a reason only when it refuses, so `value` is returned only after a
        // successful read. The message joins name, text and reason in that order.
        if (const auto why = study::ReadWhole(text, least, most, value)) {
          throw py::value_error(name + " " + study::Shown(text) + ": " + *why);
        }
        return value;
      },
      py::arg("name"), py::arg("text"), py::arg("least"), py::arg("most"),
      "A whole number read as the runner reads every whole-number option (decimal digits only,\n"
      "from least to most); ValueError naming `name` and the text otherwise.");
  module.def(
      "file_text",
      [](const std::string& path) {
        std::string text;
        std::optional<std::string> problem;
        {
          // Other Python threads can run while the file is read and decompressed. The inner block
          // ends before the bytes object is built, because making a Python object needs the lock
          // again; `text` and `problem` are declared outside it to outlive it.
          py::gil_scoped_release released;
          problem = study::ReadWholeText(path, text);
        }
        if (problem) throw py::value_error(*problem);
        // Returned as bytes because pybind11 would decode a plain std::string as UTF-8 and raise
        // on content that is not.
        return py::bytes(text);
      },
      py::arg("path"),
      "The bytes of the file at `path`, decompressed when its name ends in .gz (gzip) or .zst\n"
      "(zstd); ValueError naming the file when it cannot be read, or its compressed data is\n"
      "corrupt or cut short.");
  module.def(
      "max_tasks", [] { return study::kMaxTasks; }, "The most tasks a sweep may have.");
  // The same two constants head the CSV text that vantorel.run writes for `output`, so names taken
  // from them match that file's columns.
  module.def("population_header", [] { return std::string(kPopulationHeader); });
  module.def("per_group_header", [] { return std::string(kPerGroupHeader); });
}

}  // namespace vantorel::python
