/*
 * Keeps a bounded summary of a series: Add files each point under the slice x / width_, Widen
 * doubles the width when x lies beyond the last slice, and Points reads the kept points back.
 */
#include "SeriesReducer.h"

namespace vantorel::pictures {

// `a` must be the earlier slice, as the result keeps its first point and takes the last from `b`.
SeriesReducer::Slice SeriesReducer::Merge(const Slice& a, const Slice& b) {
  if (!a.used) return b;
  if (!b.used) return a;
  Slice m = a;
  m.last = b.last;
  if (b.low.y < a.low.y) m.low = b.low;
  if (b.high.y > a.high.y) m.high = b.high;
  return m;
}

void SeriesReducer::Widen() {
  const size_t n = slices_.size();
  // Merging in place works because slice i is written only after it has been read. Five slices
  // become 0+1, 2+3 and 4 alone, and the rest are cleared.
  for (size_t i = 0; i < n / 2; ++i) slices_[i] = Merge(slices_[2 * i], slices_[2 * i + 1]);
  if (n % 2 == 1) {
    slices_[n / 2] = slices_[n - 1];
    for (size_t i = n / 2 + 1; i < n; ++i) slices_[i] = Slice();
  } else {
    for (size_t i = n / 2; i < n; ++i) slices_[i] = Slice();
  }
  width_ *= 2;
}

void SeriesReducer::Add(int64_t x, double y) {
  while (x / width_ >= static_cast<int64_t>(slices_.size())) Widen();
  Slice& s = slices_[static_cast<size_t>(x / width_)];
  const SeriesPoint p{x, y};
  if (!s.used) {
    s = Slice{true, p, p, p, p};
  } else {
    if (y < s.low.y) s.low = p;
    if (y > s.high.y) s.high = p;
    s.last = p;
  }
  lastX_ = x;
}

std::vector<SeriesPoint> SeriesReducer::Points() const {
  std::vector<SeriesPoint> points;
  for (const Slice& s : slices_) {
    if (!s.used) continue;
    const bool lowFirst = s.low.x <= s.high.x;
    for (const SeriesPoint& p : {s.first, lowFirst ? s.low : s.high, lowFirst ? s.high : s.low, s.last}) {
      // One point can fill several roles in a slice; requiring a larger x adds it once.
      if (points.empty() || points.back().x < p.x) points.push_back(p);
    }
  }
  return points;
}

}  // namespace vantorel::pictures
