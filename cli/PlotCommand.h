#pragma once
// `vantorel-cli plot`: a picture of a run's trajectories or of a sweep summary.
#include <string>

#include <CLI/CLI.hpp>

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
  std::string table;
};

CLI::App* AddPlotCommand(CLI::App& app, PlotOptions& options);

// Exit status: 0, or 2 for bad input or an output that cannot be written.
int ExecutePlot(const PlotOptions& options);

}  // namespace vantorel::cli
