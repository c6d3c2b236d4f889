#pragma once
// One generation of the trajectory chart: the three series' heights measured from the
// world and the segments, the wiping band and the position bar drawn on a canvas.
//
// Scale: a window of outer height H has the vertical unit H/121; a series value v (0 to 1)
// lies at y = trunc(5 × unit + (100 − 100 v) × unit), so 1 is 5 units below the top and 0
// is 105 units below it. A window of width W holds 10,000 generations, W × 0.0001 pixels
// each; at every multiple of 10,000 the trace starts again at the left edge.
#include <array>
#include <cstdint>

#include "GenerationStep.h"
#include "World.h"

namespace vantorel::ui {

class Canvas;

inline constexpr int32_t kGenerationsPerSweep = 10000;

// The height terms of the series, (100 − 100 v) × unit for each series value v: the
// altruists' share and each institution's mean level.
struct SeriesHeights {
  double altruist = 0.0;
  std::array<double, kInstitutionCount> level{};
};

// The last point drawn, kept from one generation to the next and from one run to the
// next; all 0 when the program starts.
struct TracePoint {
  double x = 0.0;
  SeriesHeights heights;
};

// The heights of all three series. The two institution series are measured whether or
// not they are shown, so that a series shown again during a run continues from its
// value at the previous generation.
//
// These are the series that MeasurePopulation (TrajectoryCsv.h) reports, by different
// arithmetic on purpose, and the results may differ in the last bits: the chart weights
// each group's stored altruist frequency by the group's share of `agentCount` and scales
// the sums before dividing, in extended precision, and its pixels follow from truncating
// exactly these values; the CSV divides the counts, as the runner writes them. Sharing one
// function would move pixels of the chart or bytes of the CSV.
SeriesHeights MeasureHeights(const World& world, int32_t groupCount, int32_t agentCount, double unit);

// Draws generation `generation` on a canvas of the given size, showing the institution
// series that `shown` switches on, and moves `last` on to the point just drawn.
void DrawGeneration(Canvas& canvas, int width, int height, Switches shown, const World& world, int32_t groupCount,
                    int32_t generation, int32_t agentCount, TracePoint& last);

}  // namespace vantorel::ui
