/*
 * Divides an area into equal panels by trying column counts in rising order and taking the first
 * whose rows are high enough. PanelProblem asks the same function whether a picture can hold its
 * panels, and words the refusal if it cannot.
 */
#include "PanelGrid.h"

#include <algorithm>
#include <cmath>

namespace vantorel::pictures {

std::optional<std::vector<QRectF>> PanelGrid(const QRectF& area, size_t count, bool square, QSizeF least) {
  if (count == 0) return std::vector<QRectF>{};
  const auto mostColumns = static_cast<size_t>(std::max(1.0, std::floor(area.width() / least.width())));
  // For 5 panels a square grid starts at 3 columns, the root 2.24 rounded up; a stacked one starts
  // at 1.
  size_t columns = square ? static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(count)))) : 1;
  for (; columns <= std::min(count, mostColumns); ++columns) {
    // Rounds up, so that a last row partly filled counts: 5 panels in 3 columns take 2 rows.
    const size_t rows = (count + columns - 1) / columns;
    if (static_cast<double>(rows) * least.height() > area.height()) continue;
    std::vector<QRectF> panels;
    const double w = area.width() / static_cast<double>(columns);
    const double h = area.height() / static_cast<double>(rows);
    for (size_t i = 0; i < count; ++i) {
      panels.emplace_back(area.left() + w * static_cast<double>(i % columns),
                          area.top() + h * static_cast<double>(i / columns), w, h);
    }
    return panels;
  }
  // The square search skipped the smaller column counts, so they are tried before giving up.
  if (square) return PanelGrid(area, count, false, least);
  return std::nullopt;
}

std::optional<std::string> PanelProblem(size_t count, double width, double height, const std::string& chooseFewer,
                                        QSizeF least, size_t most) {
  if (count > most) {
    return std::to_string(count) + " panels are more than the " + std::to_string(most) +
           " a picture holds: " + chooseFewer;
  }
  // Asking for stacked panels is enough for both layouts, since a square grid falls back to that
  // search.
  if (PanelGrid(QRectF(0, 0, width, height), count, false, least)) return std::nullopt;
  return std::to_string(count) + (count == 1 ? " panel does not fit in " : " panels do not fit in ") +
         std::to_string(static_cast<int>(width)) + " x " + std::to_string(static_cast<int>(height)) +
         " pixels (each needs " + std::to_string(static_cast<int>(std::ceil(least.width()))) + " x " +
         std::to_string(static_cast<int>(std::ceil(least.height()))) +
         "): give a larger --width or --height (or --size), a smaller --font-size, or " + chooseFewer;
}

}  // namespace vantorel::pictures
