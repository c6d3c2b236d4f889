#include "PlotCommand.h"

#include <cstdio>
#include <map>

#include "Arguments.h"
#include "Messages.h"
#include "NumberFormat.h"
#include "RowWriter.h"
#include "TrajectoryCsv.h"
#include "plot/ChartRender.h"
#include "plot/CsvTable.h"
#include "plot/SweepSummary.h"

namespace vantorel::cli {
namespace {

bool IsSweepSummary(const CsvTable& table) { return table.Column("task") >= 0 && table.Column("replicate") >= 0; }

bool IsPopulationTrajectory(const CsvTable& table) {
  std::string header;
  for (const std::string& name : table.header) header += (header.empty() ? "" : ",") + name;
  return header + "\n" == kPopulationHeader;
}

// The runs of a population CSV, in the order they appear.
std::optional<std::vector<RunTrajectory>> ReadRuns(const CsvTable& table, const std::string& path, std::string& error) {
  std::vector<RunTrajectory> runs;
  std::map<int, size_t> index;
  for (size_t r = 0; r < table.rows.size(); ++r) {
    double values[5];
    for (size_t i = 0; i < 5; ++i) {
      if (!ParseNumber(table.rows[r][i], values[i])) {
        error = path + ": line " + std::to_string(r + 2) + ": column " + table.header[i] + " must hold a number";
        return std::nullopt;
      }
    }
    const int run = static_cast<int>(values[0]);
    auto [at, added] = index.try_emplace(run, runs.size());
    if (added) runs.push_back({run, {}, {}, {}, {}});
    RunTrajectory& t = runs[at->second];
    t.generation.push_back(values[1]);
    t.altruistShare.push_back(values[2]);
    t.meanSegLevel.push_back(values[3]);
    t.meanTaxRate.push_back(values[4]);
  }
  if (runs.empty()) {
    error = path + ": the file holds no rows to plot";
    return std::nullopt;
  }
  return runs;
}

bool WriteTable(const std::vector<SummaryLine>& lines, const PlotOptions& o) {
  std::FILE* file = std::fopen((o.table + ".tmp").c_str(), "wb");
  if (file == nullptr) return false;
  RowWriter out(file);
  std::string& text = out.buffer();
  text += (o.by.empty() ? "" : o.by + ",") + o.param + ",mean,std_error,rows\n";
  for (const SummaryLine& line : lines) {
    for (const SummaryPoint& p : line.points) {
      if (line.by) {
        AppendDouble(text, *line.by);
        text += ',';
      }
      AppendDouble(text, p.x);
      text += ',';
      AppendDouble(text, p.mean);
      text += ',';
      AppendDouble(text, p.stdErr);
      text += ',';
      AppendInt(text, p.count);
      text += '\n';
    }
  }
  if (!out.Close() || std::rename((o.table + ".tmp").c_str(), o.table.c_str()) != 0) {
    std::remove((o.table + ".tmp").c_str());
    return false;
  }
  return true;
}

}  // namespace

CLI::App* AddPlotCommand(CLI::App& app, PlotOptions& o) {
  CLI::App* plot = app.add_subcommand("plot", "Draw a run's trajectories or a sweep summary as PNG or SVG");
  plot->add_option("input", o.input, "CSV written by `run` (population rows) or by `sweep`")->required();
  plot->add_option("--output", o.output, "picture to write; .png or .svg")->required()->type_name("FILE");
  plot->add_option("--width", o.width, "width in pixels")
      ->transform(WholeNumber("--width", 100, 20000))
      ->capture_default_str();
  plot->add_option("--height", o.height, "height in pixels")
      ->transform(WholeNumber("--height", 100, 20000))
      ->capture_default_str();
  plot->add_option("--layout", o.layout, "several runs: one panel per run, or overlaid")
      ->check(CLI::IsMember({"panels", "overlay"}))
      ->capture_default_str();
  plot->add_option("--stat", o.stat, "sweep summary: the statistic column to plot")->type_name("COLUMN");
  plot->add_option("--param", o.param, "sweep summary: the swept parameter column on the x axis")->type_name("COLUMN");
  plot->add_option("--by", o.by, "sweep summary: one line per value of this parameter column")->type_name("COLUMN");
  plot->add_option("--table", o.table, "sweep summary: also write the plotted means as CSV")->type_name("FILE");
  return plot;
}

int ExecutePlot(const PlotOptions& o) {
  if (!HasPictureExtension(o.output)) return Refuse("--output " + o.output + ": must end in .png or .svg");
  if (o.width < 100 || o.width > 20000) return Refuse("--width " + std::to_string(o.width) + ": must be from 100 to 20000");
  if (o.height < 100 || o.height > 20000) {
    return Refuse("--height " + std::to_string(o.height) + ": must be from 100 to 20000");
  }
  std::string error;
  const std::optional<CsvTable> table = ReadCsv(o.input, error);
  if (!table) return Refuse(error);
  const PictureSize size{o.width, o.height};
  if (IsSweepSummary(*table)) {
    if (o.stat.empty() || o.param.empty()) return Refuse(o.input + ": a sweep summary needs --stat and --param");
    const auto lines = SummarizeSweep(*table, o.stat, o.param, o.by, error);
    if (!lines) return Refuse(error);
    if (lines->empty()) return Refuse(o.input + ": the file holds no rows to plot");
    error = PlotSweep(*lines, o.stat, o.param, o.by, size, o.output);
    if (error.empty() && !o.table.empty() && !WriteTable(*lines, o)) error = "--table " + o.table + ": cannot be written";
    return error.empty() ? 0 : Refuse(error);
  }
  if (!IsPopulationTrajectory(*table)) {
    return Refuse(o.input + ": expected population rows written by `vantorel-cli run` (without --per-group) "
                            "or a summary written by `vantorel-cli sweep`");
  }
  if (!o.stat.empty() || !o.param.empty() || !o.by.empty() || !o.table.empty()) {
    return Refuse("--stat, --param, --by and --table apply to sweep summaries only");
  }
  const auto runs = ReadRuns(*table, o.input, error);
  if (!runs) return Refuse(error);
  error = PlotTrajectories(*runs, o.layout == "overlay" ? RunLayout::Overlay : RunLayout::Panels, size, o.output);
  return error.empty() ? 0 : Refuse(error);
}

}  // namespace vantorel::cli
