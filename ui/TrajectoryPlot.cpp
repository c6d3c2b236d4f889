/*
 * Draws one generation as segments from the previous point to the new one, then a white band and a
 * red bar ahead of them. MeasureHeights turns the groups into heights; DrawGeneration joins these
 * to the heights in `last` and stores them there for the next call. Generations must therefore
 * arrive in order with the same `last`. The casts to double fix where results are rounded, and
 * moving one can shift a pixel.
 */
#include "TrajectoryPlot.h"

#include <QColor>

#include "Canvas.h"
#include "Precision.h"
#include "SeriesColours.h"

namespace vantorel::ui {

namespace {

// 1/121 to 20 significant digits.
constexpr Real kUnitPerHeight = 0.0082644628099173554L;
constexpr double kStepPerWidth = 0.0001;

const QColor kBandColor(255, 255, 255);  // white
const QColor kBarColor(255, 0, 0);       // red

int Trunc(Real value) { return TruncToInt(value); }

void DrawSegment(Canvas& canvas, Rgb colour, double unit, double lastX, double lastY, double x, double y) {
  canvas.SetPenColor(QColor(colour.red, colour.green, colour.blue));
  canvas.SetPenWidth(1);
  // For a height of 242 the unit is 2, so the top margin is 10 pixels.
  canvas.MoveTo(Trunc(lastX), Trunc(5 * static_cast<Real>(unit) + lastY));
  canvas.LineTo(Trunc(x), Trunc(5 * static_cast<Real>(unit) + y));
}

}  // namespace

SeriesHeights MeasureHeights(const World& world, int32_t groupCount, int32_t agentCount, double unit) {
  double share = 0.0;
  std::array<double, kInstitutionCount> levelSums{};
  for (int32_t g = 0; g < groupCount; ++g) {
    const Group& group = world[static_cast<std::size_t>(g)];
    // A group of 20 among 400 agents with an altruist share of 0.5 adds 0.025.
    share = static_cast<double>(share + static_cast<Real>(group.size) / agentCount * group.altruistShare);
    for (const Institution i : kInstitutions) {
      levelSums[Index(i)] = static_cast<double>(static_cast<Real>(levelSums[Index(i)]) + Level(group, i));
    }
  }
  const Real u = unit;
  SeriesHeights heights;
  // With a unit of 2, a share of 0.25 gives (100 - 25) * 2 = 150; larger shares give smaller
  // heights, nearer the top.
  heights.altruist = static_cast<double>((100 - share * Real{100}) * u);
  for (size_t i = 0; i < kInstitutionCount; ++i) {
    // Divides the sum by the number of groups, which must not be zero: levels adding up to 4 over
    // 10 groups give 60 units.
    heights.level[i] = static_cast<double>((100 - levelSums[i] * Real{100} / groupCount) * u);
  }
  return heights;
}

void DrawGeneration(Canvas& canvas, int width, int height, Switches shown, const World& world, int32_t groupCount,
                    int32_t generation, int32_t agentCount, TracePoint& last) {
  // A width of 500 gives a step of 0.05, so the pen takes 20 generations to cross one pixel;
  // last.x has to keep the fraction.
  const double step = static_cast<double>(width * static_cast<Real>(kStepPerWidth));
  const double unit = static_cast<double>(height * kUnitPerHeight);
  const SeriesHeights now = MeasureHeights(world, groupCount, agentCount, unit);

  double x;
  if (generation % kGenerationsPerSweep == 0) {
    // Generation 0 starts from its own heights, so no line leads in from an earlier run. At 10000
    // the old heights stay and join the new ones at the left edge.
    if (generation == 0) last.heights = now;
    last.x = 0.0;
    x = 0.0;
  } else {
    x = static_cast<double>(static_cast<Real>(last.x) + step);
  }

  DrawSegment(canvas, kAltruistColour, unit, last.x, last.heights.altruist, x, now.altruist);
  for (const Institution i : kInstitutions) {
    if (!shown[i]) continue;
    DrawSegment(canvas, kLevelColours[Index(i)], unit, last.x, last.heights.level[Index(i)], x, now.level[Index(i)]);
  }

  // Wipe the old trace just ahead of the pen, then mark where the pen is.
  canvas.SetPenColor(kBandColor);
  // With x at 100 the band spans 102 to 110 and the bar 110 to 114, so the band follows the bar
  // and wipes it as the pen moves on.
  canvas.Rectangle(Trunc(x + Real{2}), 0, Trunc(x + Real{10}), height);
  canvas.SetPenColor(kBarColor);
  canvas.Rectangle(Trunc(x + Real{10}), 0, Trunc(x + Real{14}), height);

  last.x = x;
  last.heights = now;
}

}  // namespace vantorel::ui
