#pragma once
// Panels of equal size laid out in a grid that fits the picture, none smaller than a
// chart needs for its title, axes and labels.
#include <QRectF>
#include <optional>
#include <string>
#include <vector>

namespace vantorel::cli {

inline constexpr size_t kMostPanels = 24;
inline constexpr double kPanelMinWidth = 320, kPanelMinHeight = 170;

// The panels' rectangles in `area`, row by row, or nothing when `count` panels of the
// smallest size do not fit. `square` prefers as many columns as rows; otherwise
// panels are stacked while they fit.
std::optional<std::vector<QRectF>> PanelGrid(const QRectF& area, size_t count, bool square);

// Why `count` panels are refused, and what to do instead; nothing when they fit.
std::optional<std::string> PanelProblem(size_t count, double width, double height, const std::string& chooseFewer);

}  // namespace vantorel::cli
