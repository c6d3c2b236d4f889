#pragma once
// The value axis of what a picture draws, from what its column declares (run/Columns.h):
// shares and levels from 0 to 1, correlations from -1 to 1, and counts, payoffs,
// generations, standard deviations and other reals over the values drawn, with round
// ticks and 0 where it lies near them. A fixed axis reaches further only where a value
// (a band's end, say) does.
#include <string_view>

#include "Columns.h"

namespace vantorel::pictures {

enum class AxisBasis {
  Unit,    // 0 to 1: a share or a level
  Signed,  // -1 to 1: a correlation
  Data,    // the values drawn
};

// A column's basis by its kind. (A standard deviation or a variance of a share is declared
// a real, not a share: it lies near 0, so it takes the values drawn.)
AxisBasis BasisOf(ValueKind kind);

// The basis of a statistic of a sweep summary or a run file, built in or a study's own;
// Data for a name that is none.
AxisBasis StatisticBasis(std::string_view statistic);

// The values an axis must show, widened as they are added.
struct ValueSpan {
  double low = 0, high = 0;
  bool empty = true;
  void Add(double value);
};

struct AxisScale {
  double low = 0, high = 1;  // the axis's ends, a little past the outermost values
  double step = 0.2;         // between ticks, counted from 0
};

// An axis of about `ticks` round steps over `values` on `basis`, its ends `pad` of its
// span beyond the values (or the basis's ends), so that what lies on them is drawn whole.
// On Data, 0 joins the span when the values keep to one side of it and lie closer to it
// than their own span (payoffs from 2 to 3 keep their own axis; generations from 1,500 to
// 4,000 start at 0).
AxisScale ScaleAxis(AxisBasis basis, const ValueSpan& values, int ticks = 5, double pad = 0.04);

// Round steps (1, 2 or 5 times a power of ten) giving about `count` ticks over `range`.
double NiceStep(double range, int count);

}  // namespace vantorel::pictures
