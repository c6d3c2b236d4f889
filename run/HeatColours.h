#pragma once
// The colour scale of the per-group heat maps, wherever they are drawn: the runner's
// pictures of per-group files and the app's Groups window. Viridis, sampled at nine stops:
// dark blue for low values to yellow for high ones, readable in grey and by colour-blind
// readers. Plain RGB, so that code without Qt can include it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "Institution.h"

namespace vantorel {

inline constexpr std::array<Rgb, 9> kHeatStops = {{{68, 1, 84},
                                                   {71, 44, 122},
                                                   {59, 81, 139},
                                                   {44, 113, 142},
                                                   {33, 144, 141},
                                                   {39, 173, 129},
                                                   {92, 200, 99},
                                                   {170, 220, 50},
                                                   {253, 231, 37}}};

// The colour of `t` on the scale from 0 (the first stop) to 1 (the last), clamped to it;
// between two stops each channel is mixed linearly and rounded.
inline Rgb HeatColourAt(double t) {
  t = std::clamp(t, 0.0, 1.0) * 8;
  const auto i = static_cast<std::size_t>(std::min(7.0, std::floor(t)));
  const double f = t - static_cast<double>(i);
  const auto mix = [f](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * f)); };
  const Rgb& low = kHeatStops[i];
  const Rgb& high = kHeatStops[i + 1];
  return {mix(low.red, high.red), mix(low.green, high.green), mix(low.blue, high.blue)};
}

// The colour of a cell without a value, such as an empty group's share.
inline constexpr Rgb kNoValueColour{225, 225, 225};

}  // namespace vantorel
