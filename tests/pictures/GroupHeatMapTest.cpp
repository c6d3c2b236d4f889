// The heat map's grid: each cell the mean over its slice.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GroupHeatMap.h"

namespace vantorel::pictures {
namespace {

TEST(GroupGrid, CellsAreMeansOverTheirSlice) {
  pictures::GroupGrid grid(1, 4);
  for (int g = 0; g < 10; ++g) {
    grid.Add(g, 0, g);
    if (g % 2 == 0) grid.Add(g, 2, 1.0);
  }
  // Ten generations in four slices: each slice spans four generations.
  EXPECT_EQ(grid.sliceWidth(), 4);
  EXPECT_EQ(grid.Slices(), 3u);
  EXPECT_EQ(grid.Groups(), 3u);
  EXPECT_EQ(grid.Cell(0, 0), 1.5);
  EXPECT_EQ(grid.Cell(2, 0), 8.5);
  EXPECT_EQ(grid.Cell(1, 2), 1.0);
  EXPECT_FALSE(grid.Cell(1, 1)) << "group 1 had no rows";
}

}  // namespace
}  // namespace vantorel::pictures
