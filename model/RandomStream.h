#pragma once
// The single uniform random stream of a run and the index helpers built on it.
#include <cstdint>

#include "Precision.h"

namespace vantorel {

// One step of the minimal standard generator, state * 48271 mod (2^31 - 1), from the
// 64-bit product: since 2^31 = 1 modulo 2^31 - 1, the product's bits above 31 fold onto
// its low 31 bits, and one subtraction brings the sum into range. The sum is never
// 2^31 - 1 itself, as the product is never a multiple of the modulus.
inline int32_t MinimalStandardStep(int32_t state) {
  const uint64_t product = static_cast<uint64_t>(state) * 48271u;
  const uint64_t folded = (product & 0x7FFFFFFFu) + (product >> 31);
  return static_cast<int32_t>(folded >= 0x7FFFFFFFu ? folded - 0x7FFFFFFFu : folded);
}

// The same step by Schrage's method, which needs no integer wider than 32 bits; kept as
// the reference the fast step is checked against, and for timing it.
inline int32_t SchrageStep(int32_t state) {
  const int32_t hi = state / 44488;
  const int32_t lo = state % 44488;
  const int32_t t = 48271 * lo - 3399 * hi;
  return t > 0 ? t : t + 2147483647;
}

// The minimal standard generator (multiplier 48271, modulus 2^31 - 1). Its only state is
// `randomState`, in 1 .. 2^31 - 2.
// An alternative 64-bit generator (SplitMix64) can be chosen for large studies;
// it also yields reals strictly inside (0, 1).
class RandomStream {
 public:
  enum class Kind { MinimalStandard, SplitMix64 };

  static constexpr int32_t kModulus = 2147483647;
  static constexpr int32_t kMultiplier = 48271;
  // The number of states the generator runs through before it repeats: 2^31 - 2.
  static constexpr uint64_t kPeriod = kModulus - 1;

  explicit RandomStream(int32_t state = 1) : randomState(state) {}
  static RandomStream SplitMix(uint64_t state) {
    RandomStream s;
    s.kind_ = Kind::SplitMix64;
    s.state64_ = state;
    return s;
  }

  // The real in (0, 1) of a minimal standard state: the state times the reciprocal of
  // the modulus. Rounding this product once to double gives, for every possible state,
  // the same value as forming it in extended precision first (checked over all
  // 2^31 - 2 states), so plain double arithmetic is used here.
  static double UnitOf(int32_t state) {
    static constexpr double kReciprocal = 1.0 / 2147483647.0;
    return static_cast<double>(state) * kReciprocal;
  }

  double NextRandom() {
    if (kind_ == Kind::MinimalStandard) {
      randomState = MinimalStandardStep(randomState);
      return UnitOf(randomState);
    }
    return NextSplitMix();
  }

  Kind kind() const { return kind_; }
  // The state as one unsigned number: randomState, or the 64-bit state.
  uint64_t State() const {
    return kind_ == Kind::MinimalStandard ? static_cast<uint64_t>(randomState) : state64_;
  }

  // Public so that runs can start from a given state and report the final one.
  int32_t randomState;

 private:
  double NextSplitMix();

  Kind kind_ = Kind::MinimalStandard;
  uint64_t state64_ = 0;
};

// A random index below n: the truncation of NextRandom() * n. Always one draw.
// The exact product is never within the generator's granularity of an integer, so
// rounding it to double cannot change its truncation: double arithmetic suffices.
inline int32_t RandomIndex(RandomStream& rng, int32_t n) {
  return static_cast<int32_t>(rng.NextRandom() * n);
}

// One-step wrap-around of an index stepped past either end of 0 .. n-1.
inline int32_t WrapIndex(int32_t i, int32_t n) {
  if (i >= n) return i - n;
  if (i < 0) return i + n;
  return i;
}

// base^exponent modulo m (m below 2^32), by fast modular exponentiation.
uint64_t ModularPower(uint64_t base, uint64_t exponent, uint64_t m);

// The state of the minimal standard generator after k further steps from `state`:
// state * 48271^k mod (2^31 - 1).
int32_t JumpMinimalStandard(int32_t state, uint64_t k);

// The SplitMix64 state after k further steps: every step adds the same odd constant,
// so k steps add k times it (mod 2^64).
inline constexpr uint64_t kSplitMixIncrement = 0x9E3779B97F4A7C15ull;
inline uint64_t JumpSplitMix64(uint64_t state, uint64_t k) { return state + k * kSplitMixIncrement; }

}  // namespace vantorel
