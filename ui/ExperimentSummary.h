#pragma once
// What the Experiment window shows of a finished experiment, computed by the code behind
// `vantorel-cli summarize` and `vantorel-plot`: the summary table grouped by the settings
// that vary (n, mean, sd, se and a 95 % t interval of each usual statistic per group), and
// the picture of one statistic against one varied setting, the other varied settings
// as lines and panels, with the t interval as its band.
#include <optional>
#include <string>
#include <vector>

#include "PictureFile.h"
#include "TextTable.h"

namespace vantorel::ui {

struct ExperimentSummary {
  std::string path;                   // the sweep's summary CSV
  std::vector<std::string> varied;    // the settings that vary, in the file's order
  std::vector<std::string> stats;     // the statistics summed up
  tables::TextTable table;            // as `summarize PATH --by VARIED` writes it
  tables::TextTable shown;            // the same, numbers to 4 significant digits
  std::vector<std::string> xChoices;  // the varied settings that hold numbers
  std::vector<std::string> notes;     // what summarize says on standard error: statistics left out
};

// Sums up the summary CSV at `path`; returns the problem, if any.
std::optional<std::string> SummarizeExperiment(const std::string& path, ExperimentSummary& summary);

// The table as CSV, byte for byte what `vantorel-cli summarize PATH --by VARIED` writes.
std::string SummaryCsv(const ExperimentSummary& summary);

// The plot of `stat` against `x` as `vantorel-plot` draws it with --interval ci, the
// other varied settings as --by and --facet, encoded as PNG or SVG by `path`'s
// extension. Returns the encoded picture, or nothing and `problem`.
std::optional<std::string> DrawExperiment(const ExperimentSummary& summary, const std::string& stat,
                                          const std::string& x, const std::string& path, pictures::PictureSize size,
                                          std::string& problem);

// The `vantorel-cli plot` options that draw the same picture (after the input).
std::vector<std::string> PlotArguments(const ExperimentSummary& summary, const std::string& stat, const std::string& x);

}  // namespace vantorel::ui
