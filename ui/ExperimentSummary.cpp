/*
 * Turns a sweep's summary CSV into a grouped table and into pictures of one statistic.
 * SummarizeExperiment fills an ExperimentSummary from the file, and the other functions read that
 * summary without changing it. DrawExperiment opens the CSV again by the path kept there, so the
 * file must still be in place when a picture is drawn. PlotArguments shares out the varied
 * settings between lines and panels by the same rule as DrawExperiment.
 */
#include "ExperimentSummary.h"

#include <QPainter>
#include <algorithm>

#include "ChartRender.h"
#include "ColumnKinds.h"
#include "CsvReader.h"
#include "ModelOptions.h"
#include "SummaryTable.h"
#include "SweepPoints.h"

namespace vantorel::ui {
namespace {

// The summary's column for a model option: "--initial-altruists" heads "initial_altruists".
bool IsModelColumn(const std::string& column) {
  for (const study::ModelOption& option : study::ModelOptions()) {
    std::string name(option.flag + 2);
    std::replace(name.begin(), name.end(), '-', '_');
    if (name == column) return true;
  }
  return false;
}

// --by and --facet: the varied settings other than the x axis, in the file's order.
std::vector<std::string> Others(const ExperimentSummary& summary, const std::string& x) {
  std::vector<std::string> others;
  for (const std::string& column : summary.varied) {
    if (column != x) others.push_back(column);
  }
  return others;
}

}  // namespace

std::optional<std::string> SummarizeExperiment(const std::string& path, ExperimentSummary& summary) {
  // Drops what an earlier call left, so that no old column or note mixes with the new ones.
  summary = ExperimentSummary();
  summary.path = path;
  if (auto problem = tables::VariedSettings(path, summary.varied)) return problem;
  tables::SummaryRequest request;
  request.input = path;
  request.by = summary.varied;
  // The file is summed up twice, first for the table that is saved and then for the one that is
  // shown. Only this call collects the notes, so that none appears twice.
  if (auto problem = tables::SummarizeFile(request, summary.table, &summary.notes)) return problem;
  request.format = "markdown";  // numbers as people read them
  if (auto problem = tables::SummarizeFile(request, summary.shown)) return problem;
  for (const std::string& column : summary.table.header) {
    // A first passage's mean is over the runs that reached it (`_reached_mean`): not drawn.
    if (column.ends_with("_mean") && !column.ends_with("_reached_mean")) {
      // The 5 is the length of `_mean`: a column headed `share_mean` gives the statistic `share`.
      summary.stats.push_back(column.substr(0, column.size() - 5));
    }
  }
  for (const std::string& column : summary.varied) {
    // A varied column that matches no model option still groups the table but is not offered as an
    // x axis.
    if (IsModelColumn(column)) summary.xChoices.push_back(column);
  }
  return std::nullopt;
}

std::string SummaryCsv(const ExperimentSummary& summary) {
  return tables::FormatTable(summary.table, tables::TableFormat::Csv);
}

std::vector<std::string> PlotArguments(const ExperimentSummary& summary, const std::string& stat,
                                       const std::string& x) {
  // If p, q and r vary and x is q, the options end in `--by p --facet r`. A fourth varied setting
  // would not appear here; DrawExperiment refuses that case.
  std::vector<std::string> args{"--stat", stat, "--param", x, "--interval", "ci"};
  const std::vector<std::string> others = Others(summary, x);
  if (!others.empty()) args.insert(args.end(), {"--by", others[0]});
  if (others.size() > 1) args.insert(args.end(), {"--facet", others[1]});
  return args;
}

std::optional<std::string> DrawExperiment(const ExperimentSummary& summary, const std::string& stat,
                                          const std::string& x, const std::string& path, pictures::PictureSize size,
                                          std::string& problem) {
  if (x.empty()) {
    problem = "No setting that holds numbers varies, so there is no x axis to draw the experiment on.";
    return std::nullopt;
  }
  const std::vector<std::string> others = Others(summary, x);
  // One other setting becomes the lines and one the panels. With four varied settings three are
  // left beside x, so the call stops here.
  if (others.size() > 2) {
    problem = "The picture shows three varied settings at most (the x axis, its lines and its panels); " +
              std::to_string(summary.varied.size()) + " vary here. The table above sums them all up.";
    return std::nullopt;
  }
  pictures::SweepPicture picture;
  picture.request.stat = stat;
  picture.request.param = x;
  if (!others.empty()) picture.request.by = {others[0]};
  if (others.size() > 1) picture.request.facet = others[1];
  picture.interval = pictures::Interval::Confidence95;
  picture.text.window = pictures::RecordedWindow(summary.path);  // as vantorel-plot titles the y axis
  tables::CsvReader csv;
  if (!csv.Open(summary.path)) {
    problem = csv.error();
    return std::nullopt;
  }
  std::vector<pictures::SweepFacet> facets;
  if (auto error = pictures::ReadSweepPoints(csv, picture.request, facets)) {
    problem = *error;
    return std::nullopt;
  }
  // The painting callback reports a refusal through this variable. It is tested before the bytes,
  // so that a refused drawing is not returned as a picture and its own reason reaches the caller.
  std::optional<std::string> refused;
  auto bytes = pictures::EncodePicture(
      path, size, [&](QPainter& painter) { refused = pictures::PaintSweep(painter, facets, picture, size); });
  if (refused) {
    problem = *refused;
    return std::nullopt;
  }
  if (!bytes) problem = "the picture could not be drawn";
  return bytes;
}

}  // namespace vantorel::ui
