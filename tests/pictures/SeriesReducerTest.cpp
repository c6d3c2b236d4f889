// The per-pixel reduction of long series.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SeriesReducer.h"

namespace vantorel::pictures {
namespace {

TEST(SeriesReducer, KeepsEverySlicesExtremesAndEnds) {
  constexpr int kSlices = 200;
  constexpr int64_t kPoints = 100003;
  pictures::SeriesReducer reducer(kSlices);
  std::vector<double> ys;
  for (int64_t x = 0; x < kPoints; ++x) {
    ys.push_back(std::sin(static_cast<double>(x) * 0.37) * std::cos(static_cast<double>(x) * 0.0011));
    reducer.Add(x, ys.back());
  }
  const auto points = reducer.Points();
  // A slice has room for four points: its first, last, lowest and highest, which makes 800 at
  // most.
  ASSERT_LE(points.size(), 4u * kSlices);
  EXPECT_TRUE(std::is_sorted(points.begin(), points.end(),
                             [](const pictures::SeriesPoint& a, const pictures::SeriesPoint& b) { return a.x < b.x; }));
  EXPECT_EQ(points.front().x, 0);
  EXPECT_EQ(points.back().x, kPoints - 1);
  // The slices doubled until 200 of them reach the last point: 512 points each. Each
  // slice's lowest and highest point is kept.
  const int64_t width = 512;
  // 200 slices of 256 would reach only 51200 points, while slices of 512 reach 102400. The 100003
  // points fill 195 slices and leave 163 for the last, hence the cut by min.
  for (int64_t start = 0; start < kPoints; start += width) {
    const auto end = std::min(kPoints, start + width);
    const auto [low, high] = std::minmax_element(ys.begin() + start, ys.begin() + end);
    // The place is tested along with the value, so an equal height in another slice does not
    // count. Comparing with == works because a kept point carries the value that was added, not an
    // average.
    const auto kept = [&](double y) {
      return std::any_of(points.begin(), points.end(),
                         [&](const pictures::SeriesPoint& p) { return p.x >= start && p.x < end && p.y == y; });
    };
    EXPECT_TRUE(kept(*low) && kept(*high)) << "slice from " << start;
  }
}

}  // namespace
}  // namespace vantorel::pictures
