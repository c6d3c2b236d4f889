#pragma once
// The colours of every line the runner's pictures draw: Okabe and Ito's palette, which
// readers with any common colour-vision deficiency tell apart, in an order for thin lines
// on white (its yellow, too light for a line, is left out; its blue is deepened so that a
// thin line of it reads as blue in print, as the altruists' blue does in the app). The app
// keeps its own colours; heat maps use their scale (run/HeatColours.h).
#include <QColor>
#include <cstddef>

namespace vantorel::pictures {

inline constexpr int kPaletteSize = 7;

// The i-th colour of `count` lines: the palette while it lasts, then evenly spaced hues.
inline QColor PaletteColour(size_t i, size_t count) {
  static const QColor palette[kPaletteSize] = {
      QColor(0, 60, 220),     // blue
      QColor(213, 94, 0),     // vermillion
      QColor(0, 158, 115),    // bluish green
      QColor(204, 121, 167),  // reddish purple
      QColor(230, 159, 0),    // orange
      QColor(86, 180, 233),   // sky blue
      QColor(0, 0, 0),        // black
  };
  if (count <= kPaletteSize) return palette[i % kPaletteSize];
  return QColor::fromHsv(static_cast<int>(360.0 * static_cast<double>(i) / static_cast<double>(count)), 220, 200);
}

}  // namespace vantorel::pictures
