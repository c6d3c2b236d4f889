#pragma once
// Pictures of trajectories and of sweep summaries, drawn with Qt Charts: panels of equal
// size and one legend under them that names every line and the band.
#include <optional>
#include <string>
#include <vector>

#include "PictureFile.h"
#include "RunPictures.h"
#include "SweepPoints.h"

class QPainter;

namespace vantorel::cli {

enum class RunLayout {
  Panels,   // a panel per run, the three series in the app's colours
  Overlay,  // one panel, each run in a colour family of its own
  Series,   // a panel per series, the runs overlaid in their own colours
};

// Each paints the picture, or refuses without painting when its panels do not fit.
std::optional<std::string> PaintRuns(QPainter& painter, const std::vector<ReducedRun>& runs, RunLayout layout,
                                     PictureSize size);

enum class Interval { StandardError, Confidence95 };

struct SweepPicture {
  SweepPlotRequest request;
  Interval interval = Interval::StandardError;
};

std::optional<std::string> PaintSweep(QPainter& painter, const std::vector<SweepFacet>& facets,
                                      const SweepPicture& picture, PictureSize size);

// The band around a point's mean, if the point has one.
bool BandOf(const study::SampleSummary& s, Interval interval, double& low, double& high);

}  // namespace vantorel::cli
