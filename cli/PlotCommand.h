#pragma once
// `vantorel-cli plot` (run by vantorel-plot): a picture of a run's trajectories, of a
// sweep summary or of a per-group file.
#include <string>
#include <vector>

namespace CLI {
class App;
}  // namespace CLI

namespace vantorel::cli {

struct PlotOptions {
  std::string input;
  std::string output;
  std::string layout = "panels";
  int width = 1200;
  int height = 700;
  std::string stat;
  std::string param;
  std::string by;
  std::string facet;
  std::vector<std::string> where;
  std::string interval = "se";
  std::string table;
  std::string runs;
  std::string column = "altruist_share";
  bool force = false;  // replace an existing picture or table
};

CLI::App* AddPlotCommand(CLI::App& app, PlotOptions& options);

// Exit status: 0, or 2 for bad input or an output that cannot be written.
int ExecutePlot(const PlotOptions& options);

}  // namespace vantorel::cli
