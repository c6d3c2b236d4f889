/*
 * Chooses an axis's basis from a column's kind, widens a span over the finite values and works out
 * the axis's ends and tick step from the two. The span has to be filled through Add before
 * ScaleAxis reads it, and ScaleAxis takes its step from NiceStep. An unknown statistic or an empty
 * span still gives a drawable axis.
 */
#include "ValueAxis.h"

#include <algorithm>
#include <cmath>

#include "SummaryColumns.h"

namespace vantorel::pictures {

AxisBasis BasisOf(ValueKind kind) {
  switch (kind) {
    case ValueKind::Share:
      return AxisBasis::Unit;
    case ValueKind::Correlation:
      return AxisBasis::Signed;
    default:
      return AxisBasis::Data;
  }
}

AxisBasis StatisticBasis(std::string_view statistic) {
  const ColumnInfo* info = study::FindStudyColumn(statistic);
  return info == nullptr ? AxisBasis::Data : BasisOf(info->kind);
}

void ValueSpan::Add(double value) {
  // A NaN or an infinity would spoil both ends, so a span given nothing else stays empty.
  if (!std::isfinite(value)) return;
  low = empty ? value : std::min(low, value);
  high = empty ? value : std::max(high, value);
  empty = false;
}

double NiceStep(double range, int count) {
  // Negated so that a NaN range also takes the fallback step of 1.
  if (!(range > 0) || count < 1) return 1;
  const double raw = range / count;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    // The tolerance keeps rounding in log10 and pow from skipping a step that fits exactly: range
    // 1 with count 5 asks for 0.2, and 2 * 0.1 must be taken rather than 0.5.
    if (m * power >= raw * (1 - 1e-9)) return m * power;
  }
  return 10 * power;
}

AxisScale ScaleAxis(AxisBasis basis, const ValueSpan& values, int ticks, double pad) {
  double low = 0, high = 1;
  double nominal = 0;  // a fixed basis's span, whose steps it keeps while the values stay near it
  switch (basis) {
    case AxisBasis::Unit:
      nominal = 1;
      break;
    case AxisBasis::Signed:
      low = -1;
      nominal = 2;
      break;
    case AxisBasis::Data:
      break;
  }
  if (nominal > 0) {
    if (!values.empty) low = std::min(low, values.low), high = std::max(high, values.high);
  } else if (!values.empty) {
    low = values.low;
    high = values.high;
    if (high == low) {
      // One value: an axis from 0 to twice it, the value in the middle.
      low = std::min(0.0, 2 * values.low);
      high = std::max(0.0, 2 * values.low);
      // Only the single value 0 gets here with both ends at 0; it takes the axis 0 to 1.
      if (high == low) high = 1;
    } else if (low >= 0 && low <= high - low) {
      low = 0;
    } else if (high <= 0 && -high <= high - low) {
      high = 0;
    }
  }
  const double span = high - low;
  AxisScale scale;
  // A share's band reaching 1.1 keeps the step of 0 to 1, which is 0.2 for 5 ticks; its own span
  // would give 0.5.
  scale.step = NiceStep(nominal > 0 && span <= 1.2 * nominal ? nominal : span, ticks);
  scale.low = low - span * pad;
  scale.high = high + span * pad;
  return scale;
}

}  // namespace vantorel::pictures
