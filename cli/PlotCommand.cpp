#include "PlotCommand.h"

#include <QPainter>

#include <CLI/CLI.hpp>

#include "Arguments.h"
#include "Messages.h"
#include "NumberFormat.h"
#include "ChartRender.h"
#include "GroupHeatMap.h"
#include "HeatMapRender.h"
#include "PictureFile.h"
#include "RunPictures.h"
#include "SweepPoints.h"
#include "StagedFiles.h"
#include "TextTable.h"
#include "TrajectoryRows.h"

namespace vantorel::cli {
namespace {

// The plotted points as CSV: [facet,][by,]param,mean,std_error,rows, and the interval's
// ends when the band is the confidence interval.
std::string SweepTable(const std::vector<SweepFacet>& facets, const PlotOptions& o, Interval interval) {
  TextTable table;
  if (!o.facet.empty()) table.header.push_back(o.facet);
  if (!o.by.empty()) table.header.push_back(o.by);
  for (const char* name : {"mean", "std_error", "rows"}) table.header.push_back(name);
  table.header.insert(table.header.end() - 3, o.param);
  if (interval == Interval::Confidence95) {
    table.header.push_back("ci_low");
    table.header.push_back("ci_high");
  }
  for (const SweepFacet& f : facets) {
    for (const SweepLine& l : f.lines) {
      for (const SweepPoint& p : l.points) {
        std::vector<std::string> row;
        if (!o.facet.empty()) row.push_back(f.facet);
        if (!o.by.empty()) row.push_back(l.by);
        row.push_back(FormatDouble(p.x));
        row.push_back(TableNumber(p.summary.mean, TableFormat::Csv));
        row.push_back(TableNumber(p.summary.se, TableFormat::Csv));
        row.push_back(std::to_string(p.summary.n));
        if (interval == Interval::Confidence95) {
          row.push_back(TableNumber(p.summary.ciLow, TableFormat::Csv));
          row.push_back(TableNumber(p.summary.ciHigh, TableFormat::Csv));
        }
        table.rows.push_back(std::move(row));
      }
    }
  }
  return FormatTable(table, TableFormat::Csv);
}

// Paints with `paint` (which may refuse), then writes the picture and the table
// together: neither replaces an existing file unless both are complete.
int Write(const PlotOptions& o, StagedFiles& files,
          const std::function<std::optional<std::string>(QPainter&)>& paint, const std::string& table) {
  std::optional<std::string> refused;
  const std::optional<std::string> picture =
      EncodePicture(o.output, {o.width, o.height}, [&](QPainter& painter) { refused = paint(painter); });
  if (refused) return Refuse(*refused);
  if (!files.MayReplace()) return Refuse(files.error());
  if (!picture) return Refuse("--output " + o.output + ": the picture could not be drawn");
  if (!files.Stage("--output", o.output, *picture) || (!o.table.empty() && !files.Stage("--table", o.table, table)) ||
      !files.Commit()) {
    return Refuse(files.error());
  }
  return 0;
}

std::optional<std::string> OnlyFor(const PlotOptions& o, FileKind kind) {
  struct Option {
    const char* name;
    bool given;
    bool allowed;
  };
  const bool sweep = kind == FileKind::SweepSummary;
  const Option options[] = {
      {"--stat", !o.stat.empty(), sweep},
      {"--param", !o.param.empty(), sweep},
      {"--by", !o.by.empty(), sweep},
      {"--facet", !o.facet.empty(), sweep},
      {"--where", !o.where.empty(), sweep},
      {"--table", !o.table.empty(), sweep},
      {"--interval", o.interval != "se", sweep},
      {"--runs", !o.runs.empty(), !sweep},
      {"--layout", o.layout != "panels", kind == FileKind::Population},
      {"--column", o.column != "altruist_share", kind == FileKind::PerGroup},
  };
  for (const Option& option : options) {
    if (!option.given || option.allowed) continue;
    return std::string(option.name) + " does not apply to " +
           (sweep                          ? "a sweep summary"
            : kind == FileKind::Population ? "population rows"
                                           : "per-group rows") +
           " (--stat, --param, --by, --facet, --where, --interval and --table are for sweep summaries, --runs for run "
           "files, --layout for population rows, --column for per-group rows)";
  }
  return std::nullopt;
}

int PlotSweepSummary(const PlotOptions& o, CsvReader& csv, StagedFiles& files) {
  if (o.stat.empty() || o.param.empty()) return Refuse(o.input + ": a sweep summary needs --stat and --param");
  SweepPicture picture{{o.stat, o.param, o.by, o.facet, o.where},
                       o.interval == "ci" ? Interval::Confidence95 : Interval::StandardError};
  std::vector<SweepFacet> facets;
  if (auto error = ReadSweepPoints(csv, picture.request, facets)) return Refuse(*error);
  return Write(
      o, files,
      [&](QPainter& painter) {
        return PaintSweep(painter, facets, picture, {o.width, o.height});
      },
      SweepTable(facets, o, picture.interval));
}

}  // namespace

CLI::App* AddPlotCommand(CLI::App& app, PlotOptions& o) {
  CLI::App* plot = app.add_subcommand("plot", "Draw a run's trajectories, a sweep summary or a per-group file");
  plot->footer(
      "Population rows (`run`): the three series against the generation. A sweep summary: the mean of\n"
      "--stat at each value of --param, with a band, one line per value of --by and one panel per value of\n"
      "--facet (text columns such as tax included); columns that vary otherwise are refused, not pooled.\n"
      "Per-group rows (`run --per-group`): a heat map of groups by generations. PNG or SVG by --output's\n"
      "extension; long runs are reduced to what each pixel column shows.");
  plot->add_option("input", o.input, "CSV written by `run` (with or without --per-group) or by `sweep`")->required();
  plot->add_option("--output", o.output, "picture to write; .png or .svg")->required()->type_name("FILE");
  plot->add_option("--width", o.width, "width in pixels")
      ->transform(WholeNumber("--width", 100, 20000))
      ->capture_default_str();
  plot->add_option("--height", o.height, "height in pixels")
      ->transform(WholeNumber("--height", 100, 20000))
      ->capture_default_str();
  plot->add_option("--layout", o.layout,
                   "population rows: a panel per run, runs overlaid (a colour per run), or a panel per series")
      ->check(CLI::IsMember({"panels", "overlay", "series"}))
      ->capture_default_str();
  plot->add_option("--runs", o.runs, "run files: the runs to draw, e.g. 1,3-5 (default: all)")->type_name("LIST");
  plot->add_option("--column", o.column, "per-group rows: " + GroupColumnNames())->capture_default_str();
  plot->add_option("--stat", o.stat, "sweep summary: the statistic column to plot")->type_name("COLUMN");
  plot->add_option("--param", o.param, "sweep summary: the swept column on the x axis")->type_name("COLUMN");
  plot->add_option("--by", o.by, "sweep summary: one line per value of this column")->type_name("COLUMN");
  plot->add_option("--facet", o.facet, "sweep summary: one panel per value of this column")->type_name("COLUMN");
  plot->add_option("--where", o.where, "sweep summary: keep only the rows with this value (repeatable)")
      ->type_name("COLUMN=VALUE")
      ->allow_extra_args(false);
  plot->add_option("--interval", o.interval,
                   "sweep summary: the band, ± 1 standard error or a 95 % confidence interval")
      ->check(CLI::IsMember({"se", "ci"}))
      ->capture_default_str();
  plot->add_option("--table", o.table, "sweep summary: also write the plotted points as CSV")->type_name("FILE");
  plot->add_flag("--force", o.force, "replace --output and --table if they exist");
  return plot;
}

int ExecutePlot(const PlotOptions& o) {
  if (!HasPictureExtension(o.output)) return Refuse("--output " + o.output + ": must end in .png or .svg");
  if (o.width < 100 || o.width > 20000)
    return Refuse("--width " + std::to_string(o.width) + ": must be from 100 to 20000");
  if (o.height < 100 || o.height > 20000) {
    return Refuse("--height " + std::to_string(o.height) + ": must be from 100 to 20000");
  }
  // Before anything is read: the picture and the table are neither the input, nor each
  // other, nor a folder, and no other writer has them. (An existing one is replaced only
  // with --force: MayReplace, before anything is written.)
  StagedFiles files;
  if (!files.Claim({{"", o.input}}, {{"--output", o.output}, {"--table", o.table}}, o.force)) {
    return Refuse(files.error());
  }
  CsvReader csv;
  if (!csv.Open(o.input)) return Refuse(csv.error());
  const FileKind kind = KindOf(csv.header());
  if (kind == FileKind::Other) {
    return Refuse(o.input +
                  ": expected population rows or per-group rows written by `vantorel-cli run`, "
                  "or a summary written by `vantorel-cli sweep`");
  }
  if (auto error = OnlyFor(o, kind)) return Refuse(*error);
  if (kind == FileKind::SweepSummary) return PlotSweepSummary(o, csv, files);
  RunSelection selection;
  if (auto error = RunSelection::Parse(o.runs, selection)) return Refuse(*error);
  // Twice the picture's width in slices: every pixel column gets at least one.
  const int slices = 2 * o.width;
  if (kind == FileKind::PerGroup) {
    const std::optional<GroupColumn> column = ParseGroupColumn(o.column);
    if (!column) return Refuse("--column " + o.column + ": must be " + GroupColumnNames());
    std::vector<GroupGrid> grids;
    if (auto error = ReadGroupGrids(csv, selection, *column, slices, grids)) return Refuse(*error);
    return Write(o, files, [&](QPainter& painter) { return PaintHeatMaps(painter, grids, *column, {o.width, o.height}); }, {});
  }
  std::vector<ReducedRun> runs;
  if (auto error = ReadRuns(csv, selection, slices, runs)) return Refuse(*error);
  const RunLayout layout = o.layout == "overlay"  ? RunLayout::Overlay
                           : o.layout == "series" ? RunLayout::Series
                                                  : RunLayout::Panels;
  return Write(o, files, [&](QPainter& painter) { return PaintRuns(painter, runs, layout, {o.width, o.height}); }, {});
}

}  // namespace vantorel::cli
