#pragma once
// A long series reduced, as it is read, to what a picture of it can show: the points
// are gathered into at most `buckets` slices of the x axis (twice the picture's width),
// each keeping its first, lowest, highest and last point. A line through those draws the
// same picture as one through every point, in memory that does not grow with the series.
// When x passes the slices' reach, neighbouring slices merge and each covers twice as much.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantorel::pictures {

struct SeriesPoint {
  int64_t x = 0;
  double y = 0;
};

class SeriesReducer {
 public:
  explicit SeriesReducer(int buckets) : slices_(static_cast<size_t>(buckets)) {}

  // x from 0 on, increasing from call to call.
  void Add(int64_t x, double y);

  // The kept points in order of x.
  std::vector<SeriesPoint> Points() const;
  int64_t lastX() const { return lastX_; }
  bool empty() const { return lastX_ < 0; }

 private:
  struct Slice {
    bool used = false;
    SeriesPoint first, low, high, last;
  };
  static Slice Merge(const Slice& a, const Slice& b);
  void Widen();

  std::vector<Slice> slices_;
  int64_t width_ = 1;  // x values per slice
  int64_t lastX_ = -1;
};

}  // namespace vantorel::pictures
