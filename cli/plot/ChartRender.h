#pragma once
// Pictures of trajectories and of sweep summaries, drawn with Qt Charts off screen and
// written to PNG or SVG (chosen by the output's extension).
#include <string>
#include <vector>

#include "SweepSummary.h"

namespace vantorel::cli {

struct RunTrajectory {
  int run = 0;
  std::vector<double> generation;
  std::vector<double> altruistShare;
  std::vector<double> meanSegLevel;
  std::vector<double> meanTaxRate;
};

enum class RunLayout { Panels, Overlay };

struct PictureSize {
  int width = 1200;
  int height = 700;
};

// Each returns an empty string on success or a one-line reason. The output file is
// replaced only once the new picture is complete.
std::string PlotTrajectories(const std::vector<RunTrajectory>& runs, RunLayout layout, PictureSize size,
                             const std::string& path);
std::string PlotSweep(const std::vector<SummaryLine>& lines, const std::string& stat, const std::string& param,
                      const std::string& by, PictureSize size, const std::string& path);

// True when `path` ends in .png or .svg (any case).
bool HasPictureExtension(const std::string& path);

}  // namespace vantorel::cli
