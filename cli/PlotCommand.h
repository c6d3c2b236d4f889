#pragma once
// `vantorel-cli plot` (run by vantorel-plot): a picture of a run's trajectories, of a
// sweep summary or of a per-group file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}  // namespace CLI

namespace vantorel::cli {

struct PlotOptions {
  std::string input;
  std::string output;
  std::string layout;                // empty: panels for population rows, heatmap for per-group rows
  std::optional<int> width, height;  // pixels; default 1200 x 700
  std::string size;                  // WxH with a unit (mm, cm, in), instead of --width and --height
  std::optional<double> dpi;         // default: 300 with --size, else 96
  double fontSize = 9;               // points
  std::string title, xLabel, yLabel, legendTitle;
  std::vector<std::string> labels;  // COLUMN=VALUE:TEXT
  std::string stat;
  std::string param;
  std::vector<std::string> by;
  std::string facet;
  std::vector<std::string> where;
  std::vector<std::string> cases;  // NAME:COLUMN=VALUE,...
  std::string interval = "se";
  std::string table;
  std::string runs;
  std::string column = "altruist_share";
  std::optional<int64_t> from, to;  // per-group rows: the generations drawn
  std::string range;                // per-group heat maps: auto or LOW:HIGH
  bool force = false;               // replace an existing picture or table
};

CLI::App* AddPlotCommand(CLI::App& app, PlotOptions& options);

// Exit status: 0, or 2 for bad input or an output that cannot be written.
int ExecutePlot(const PlotOptions& options);

}  // namespace vantorel::cli
