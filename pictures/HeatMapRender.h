#pragma once
// Heat maps of a per-group file: a panel per run, groups up the side, generations along
// the bottom, each cell coloured by its value, with a colour bar that says the scale.
#include <optional>
#include <string>
#include <vector>

#include "GroupHeatMap.h"
#include "PictureFile.h"

class QPainter;

namespace vantorel::cli {

// Paints the picture, or refuses without painting when its panels do not fit.
std::optional<std::string> PaintHeatMaps(QPainter& painter, const std::vector<GroupGrid>& grids,
                                         const GroupColumn& column, PictureSize size);

// The area left for panels once the colour bar has its place.
double HeatMapPanelWidth(PictureSize size);

}  // namespace vantorel::cli
