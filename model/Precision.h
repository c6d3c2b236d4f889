#pragma once
// Real arithmetic of the model: intermediates carry a 64-bit significand and are
// rounded to double only where a value is stored in a double field or variable.
#include <cstdint>
#include <limits>

namespace vantorel {

using Real = long double;
static_assert(std::numeric_limits<Real>::digits == 64,
              "the model needs an extended-precision long double (64-bit significand)");

// Every conversion of a real to an integer truncates toward zero.
inline int32_t TruncToInt(Real x) { return static_cast<int32_t>(x); }

}  // namespace vantorel
