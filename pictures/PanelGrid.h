#pragma once
// Panels of equal size laid out in a grid that fits the picture, none smaller than a
// chart needs for its title, axes and labels.
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <string>
#include <vector>

namespace vantorel::pictures {

inline constexpr size_t kMostPanels = 24;
inline constexpr double kPanelMinWidth = 320, kPanelMinHeight = 170;

// The least size of a panel at 12 pixels of text (PictureSize::Unit() 1), and of a small
// one, which small multiples use.
inline constexpr QSizeF kPanelLeast{kPanelMinWidth, kPanelMinHeight};
inline constexpr QSizeF kSmallPanelLeast{150, 110};

// The least size of a panel at a picture's unit: on a screen kPanelLeast, on paper 17 by
// 11 times the text's size, as printed figures are laid out more densely.
inline QSizeF LeastPanel(double unit, bool onPaper) {
  return onPaper ? QSizeF(17 * 12, 11 * 12) * unit : kPanelLeast * unit;
}

// The panels' rectangles in `area`, row by row, or nothing when `count` panels of the
// least size do not fit. `square` prefers as many columns as rows; otherwise
// panels are stacked while they fit.
std::optional<std::vector<QRectF>> PanelGrid(const QRectF& area, size_t count, bool square, QSizeF least = kPanelLeast);

// Why `count` panels are refused, and what to do instead; nothing when they fit.
std::optional<std::string> PanelProblem(size_t count, double width, double height, const std::string& chooseFewer,
                                        QSizeF least = kPanelLeast, size_t most = kMostPanels);

}  // namespace vantorel::pictures
