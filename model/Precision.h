#pragma once
// Real arithmetic of the model: intermediates carry a 64-bit significand and are
// rounded to double only where a value is stored in a double field or variable.
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

namespace vantorel {

using Real = long double;
static_assert(std::numeric_limits<Real>::digits == 64,
              "the model needs an extended-precision long double (64-bit significand)");

// Every conversion of a real to an integer truncates toward zero.
inline int32_t TruncToInt(Real x) { return static_cast<int32_t>(x); }

// TruncToInt(static_cast<Real>(value) * count) for a finite value of at least 0 (-0.0
// included) and a count of at least 0, whose truncation must fit an int32_t. Below a
// count of 2^11 the extended product of any double is exact (53 + 11 bits), and its
// truncation is formed in integer arithmetic: the value's significand times the count,
// shifted down by the value's exponent. A truncating conversion of an extended value
// switches the x87 control word twice, which stalls the processor for longer than the
// rest of a war's set-up.
inline int32_t TruncatedProduct(double value, int32_t count) {
  if (count >= 2048 || value >= 0x1p52) return TruncToInt(static_cast<Real>(value) * count);
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const int32_t exponent = static_cast<int32_t>(bits >> 52 & 0x7FF);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  // value = significand * 2^-shift, and the product below 2^64
  const uint64_t significand = exponent == 0 ? fraction : fraction | uint64_t{1} << 52;
  const int32_t shift = exponent == 0 ? 1074 : 1075 - exponent;
  const uint64_t product = significand * static_cast<uint64_t>(count);
  if (shift >= 64) return 0;
  return static_cast<int32_t>(product >> shift);
}

// value / count rounded to double from its extended-precision quotient, for a count of 1
// or more. Below a count of 2^11 the plain double quotient is the same. Write value as
// A * 2^k, A a whole number below 2^53; the quotient's binary exponent e is at most k + 52,
// and a midpoint M between neighbouring doubles there is an odd multiple of 2^(e-53). So
// value - count * M is a multiple of 2^(e-53), and unless the quotient is M itself it lies
// at least 2^(e-53) / count from M: more than half an extended unit in the last place
// (2^(e-64)). Its extended rounding never lands on M, and rounding that to double gives
// the nearest double. (Among the subnormals the midpoints are odd multiples of 2^-1075,
// and the same holds.)
inline double QuotientByCount(double value, int32_t count) {
  if (count < 2048) return value / count;
  return static_cast<double>(static_cast<Real>(value) / count);
}

// count / total rounded to double from its extended-precision quotient, for a count of
// 0 .. total (a whole count is an exact double).
inline double ShareOf(int32_t count, int32_t total) { return QuotientByCount(count, total); }

// Whether every sum of at most `terms` of the `count` values, taken in any order and formed
// one value at a time in extended precision with a rounding to double after every
// addition, equals the same sum formed in plain double arithmetic. It does when the values
// are finite and not negative and every nonzero value and every nonzero partial sum lie
// within a factor of 2^10 of each other: the exact sum of two doubles whose exponents
// differ by at most 10 is an integer below 2^(10 + 54) times the smaller one's unit in the
// last place, so it fits a 64-bit significand, the extended addition is exact and the
// single rounding is the double addition's. Partial sums never decrease and stay below
// `terms` times the largest value (up to their roundings, covered by the margin of 1.001).
// The test is made in double arithmetic with a margin of 1.0011, whose roundings cannot
// pass a case that the margin of 1.001 in extended precision would refuse.
inline bool ExtendedSumIsPlain(const double* values, int32_t count, int32_t terms) {
  double lo = std::numeric_limits<double>::infinity();
  double hi = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    const double v = values[i];
    if (!(v >= 0.0) || !(v < std::numeric_limits<double>::infinity())) return false;
    if (v > 0.0) {
      lo = v < lo ? v : lo;
      hi = v > hi ? v : hi;
    }
  }
  return hi == 0.0 || static_cast<double>(terms) * hi * 1.0011 < 1024.0 * lo;
}

// Values that are all whole multiples of one power of two, `unit`: their multiples in
// `units`. Then a sum of at most `terms` of them, formed one value at a time in extended
// precision with a rounding to double after every addition, is formed exactly in integer
// arithmetic: running = double(running + units[v]) at each step, and the sum is
// running * unit. It is refused (false) unless every value is finite and not negative
// (-0 refused too), unit lies within 2^-1022 .. 2^960 and terms times the largest multiple
// is at most 2^62. Every partial sum is then a whole number of units below 2^63 (a
// rounding to double of a whole number keeps it whole, and as each rounding adds at most
// a factor of 1 + 2^-53, the partial sums stay below 2^62 (1 + 2^-53)^terms < 2^63 for
// any count of terms an int32_t holds);
// so each extended addition is exact (at most 63 significant bits) and its one rounding
// to double is the conversion of the whole number to double (to nearest, ties to even,
// as both round), and every double formed is normal. A chain of extended additions
// rounded through memory waits about three times as long per step as this one.
template <int kCount>
bool AsWholeUnits(const Real (&values)[kCount], int32_t terms, int64_t (&units)[kCount], double& unit) {
  static_assert(std::numeric_limits<Real>::max_exponent == 16384 && sizeof(Real) >= 10,
                "reads the x87 extended format: a 64-bit significand, then sign and exponent");
  uint64_t odd[kCount];
  int32_t exponent[kCount];
  int32_t least = std::numeric_limits<int32_t>::max();
  for (int i = 0; i < kCount; ++i) {
    uint64_t significand;
    uint16_t signAndExponent;
    std::memcpy(&significand, &values[i], sizeof significand);
    std::memcpy(&signAndExponent, reinterpret_cast<const unsigned char*>(&values[i]) + 8, sizeof signAndExponent);
    if (signAndExponent == 0 && significand == 0) {  // +0
      odd[i] = 0;
      exponent[i] = 0;
      continue;
    }
    // Negative, infinite, not a number, denormal or not normalized: refused.
    if (signAndExponent >= 0x7FFF || signAndExponent == 0 || (significand >> 63) == 0) return false;
    const int32_t zeros = std::countr_zero(significand);
    odd[i] = significand >> zeros;
    exponent[i] = signAndExponent - 16383 - 63 + zeros;  // value = odd * 2^exponent
    least = exponent[i] < least ? exponent[i] : least;
  }
  if (least == std::numeric_limits<int32_t>::max()) least = 0;  // every value is +0
  if (least < -1022 || least > 960 || terms < 1) return false;
  const uint64_t limit = (uint64_t{1} << 62) / static_cast<uint64_t>(terms);
  for (int i = 0; i < kCount; ++i) {
    if (odd[i] == 0) {
      units[i] = 0;
      continue;
    }
    const int32_t shift = exponent[i] - least;
    if (shift + std::bit_width(odd[i]) > 62) return false;
    const uint64_t multiple = odd[i] << shift;
    if (multiple > limit) return false;
    units[i] = static_cast<int64_t>(multiple);
  }
  unit = std::bit_cast<double>(static_cast<uint64_t>(least + 1023) << 52);
  return true;
}

// One step of a sum in whole units (AsWholeUnits): the sum rounded to double.
inline int64_t RoundedUnitSum(int64_t running, int64_t units) {
  return static_cast<int64_t>(static_cast<double>(running + units));
}

}  // namespace vantorel
