#pragma once
// The parts of the documentation made from the registries: the parameter table and the
// trajectory files' dictionary that docs/model.md carries between marker comments, and
// docs/columns.md (SummaryColumns.h). vantorel-columns writes them; a test checks that
// the committed pages hold exactly what the registries make.
#include <optional>
#include <string>

namespace vantorel::study {

// Every model parameter under each of its names: symbol, meaning, default, allowed
// values, runner option, experiment-file key, Python keyword and the app's panel label;
// then the institutions' starting switches and the switch schedule.
std::string ParametersMarkdown();

// The columns of population rows and of per-group rows: meaning, unit and in which rows
// the value is defined.
std::string TrajectoryColumnsMarkdown();

// `page` with the text between each pair of marker comments
//   <!-- generated: NAME ... -->  and  <!-- end generated: NAME -->
// replaced by the part NAME makes ("parameters", "trajectory-columns"). Returns nothing
// and sets `error` when a marker is missing or a part is unknown.
std::optional<std::string> SpliceGeneratedParts(const std::string& page, std::string& error);

}  // namespace vantorel::study
