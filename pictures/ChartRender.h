#pragma once
// Pictures of trajectories and of sweep summaries, drawn with Qt Charts: panels of equal
// size and one legend under them that names every line and the band. Axes and legends
// are titled from the column registry (PictureText.h) unless the options say otherwise;
// lines take the palette of Palette.h; points and bands lie inside the frame.
#include <optional>
#include <string>
#include <vector>

#include "PictureFile.h"
#include "PictureText.h"
#include "RunPictures.h"
#include "SweepPoints.h"
#include "ValueAxis.h"

class QPainter;

namespace vantorel::pictures {

enum class RunLayout {
  Panels,   // a panel per run, a colour per series
  Overlay,  // one panel, each run in a colour family of its own
  Series,   // a panel per series, the runs overlaid in their own colours
};

// Each paints the picture, or refuses without painting when its panels do not fit. Value
// axes follow what their columns declare (ValueAxis.h).
std::optional<std::string> PaintRuns(QPainter& painter, const std::vector<ReducedRun>& runs, RunLayout layout,
                                     PictureSize size, const PictureText& text = {});

enum class Interval { StandardError, Confidence95 };

struct SweepPicture {
  SweepPlotRequest request;
  Interval interval = Interval::StandardError;
  PictureText text{};
};

std::optional<std::string> PaintSweep(QPainter& painter, const std::vector<SweepFacet>& facets,
                                      const SweepPicture& picture, PictureSize size);

// The band around a point's mean, if the point has one.
bool BandOf(const study::SampleSummary& s, Interval interval, double& low, double& high);

// The x values at which an axis puts its ticks when a sweep studied few: each of them.
inline constexpr size_t kMostStudiedTicks = 8;

// A panel per group of one run's per-group rows, each drawing one column against the
// generation, the runs chosen overlaid (GroupLines.h reads them).
struct GroupSeries;
std::optional<std::string> PaintGroupLines(QPainter& painter, const std::vector<GroupSeries>& groups,
                                           const std::string& columnTitle, AxisBasis basis, PictureSize size,
                                           const PictureText& text);

}  // namespace vantorel::pictures
