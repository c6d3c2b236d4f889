#pragma once
// Heat maps of a per-group file: a panel per run, groups up the side, generations along
// the bottom, each cell coloured by its value, with a colour bar that says the scale.
#include <optional>
#include <string>
#include <vector>

#include "GroupHeatMap.h"
#include "PictureText.h"
#include "PictureFile.h"

class QPainter;

namespace vantorel::pictures {

// The values the colour scale spans: shares and levels 0 to 1, correlations -1 to 1 and
// others the data's range by default, the data's range for any column with `automatic`, or `low` to `high`.
struct ColourRange {
  bool automatic = false;
  std::optional<double> low, high;
};

// Reads --range auto|LOW:HIGH.
std::optional<std::string> ParseColourRange(const std::string& text, ColourRange& range);

// Paints the picture, or refuses without painting when its panels do not fit. Values
// beyond the range take the colour of its end.
std::optional<std::string> PaintHeatMaps(QPainter& painter, const std::vector<GroupGrid>& grids,
                                         const GroupColumn& column, PictureSize size, const ColourRange& range = {},
                                         const std::string& title = {});

// The area left for panels once the colour bar has its place.
double HeatMapPanelWidth(PictureSize size);

}  // namespace vantorel::pictures
