#pragma once
// The single uniform random stream of a run and the index helpers built on it.
#include <cstdint>

#include "Precision.h"

namespace vantorel {

// The minimal standard generator: multiplier 48271, modulus 2^31 - 1.
inline constexpr int32_t kMinimalStandardModulus = 2147483647;
inline constexpr int32_t kMinimalStandardMultiplier = 48271;

// One step of the minimal standard generator, state * 48271 mod (2^31 - 1), from the
// 64-bit product: since 2^31 = 1 modulo 2^31 - 1, the product's bits above 31 fold onto
// its low 31 bits, and one subtraction brings the sum into range. The sum is never
// 2^31 - 1 itself, as the product is never a multiple of the modulus.
inline int32_t MinimalStandardStep(int32_t state) {
  constexpr uint64_t kModulus = kMinimalStandardModulus;  // also the mask of the low 31 bits
  const uint64_t product = static_cast<uint64_t>(state) * kMinimalStandardMultiplier;
  const uint64_t folded = (product & kModulus) + (product >> 31);
  return static_cast<int32_t>(folded >= kModulus ? folded - kModulus : folded);
}

// The minimal standard generator (multiplier 48271, modulus 2^31 - 1). Its only state is
// `randomState`, in 1 .. 2^31 - 2.
// Two alternatives can be chosen for large studies, both yielding reals strictly inside
// (0, 1): SplitMix64, a 64-bit generator, and Philox4x32-10, a counter-based generator
// whose stream is fixed by a key and a stream number (a sweep uses its seed and the task's
// number), so that no two streams can overlap, however long.
class RandomStream {
 public:
  enum class Kind { MinimalStandard, SplitMix64, Philox };

  static constexpr int32_t kModulus = kMinimalStandardModulus;
  static constexpr int32_t kMultiplier = kMinimalStandardMultiplier;
  // The number of states the generator runs through before it repeats: 2^31 - 2.
  static constexpr uint64_t kPeriod = kModulus - 1;

  explicit RandomStream(int32_t state = 1) : randomState(state) {}
  static RandomStream SplitMix(uint64_t state) {
    RandomStream s;
    s.kind_ = Kind::SplitMix64;
    s.state64_ = state;
    return s;
  }
  // Philox4x32-10 with `key`, on stream `stream`, `position` draws from the stream's start.
  static RandomStream Philox(uint64_t key, uint64_t stream, uint64_t position) {
    RandomStream s;
    s.kind_ = Kind::Philox;
    s.key_ = key;
    s.stream_ = stream;
    s.state64_ = position;
    return s;
  }

  // The real in (0, 1) of a minimal standard state: the state times the reciprocal of
  // the modulus. Rounding this product once to double gives, for every possible state,
  // the same value as forming it in extended precision first (checked over all
  // 2^31 - 2 states), so plain double arithmetic is used here.
  static constexpr double kUnitReciprocal = 1.0 / kMinimalStandardModulus;
  static double UnitOf(int32_t state) { return static_cast<double>(state) * kUnitReciprocal; }

  double NextRandom() {
    if (kind_ == Kind::MinimalStandard) {
      randomState = MinimalStandardStep(randomState);
      return UnitOf(randomState);
    }
    return kind_ == Kind::SplitMix64 ? NextSplitMix() : NextPhilox();
  }

  Kind kind() const { return kind_; }
  uint64_t Key() const { return key_; }              // Philox only
  uint64_t StreamNumber() const { return stream_; }  // Philox only
  // The state as one unsigned number: randomState, the 64-bit state, or for Philox the
  // number of draws taken from the start of its stream.
  uint64_t State() const { return kind_ == Kind::MinimalStandard ? static_cast<uint64_t>(randomState) : state64_; }

  // Public so that runs can start from a given state and report the final one.
  int32_t randomState;

 private:
  double NextSplitMix();
  double NextPhilox();

  Kind kind_ = Kind::MinimalStandard;
  uint64_t state64_ = 0;
  uint64_t key_ = 0;
  uint64_t stream_ = 0;
  // Philox gives two reals per counter value; the pair last computed and its counter.
  uint64_t pairCounter_ = ~uint64_t{0};
  double pair_[2] = {0.0, 0.0};
};

// A random index below n: the truncation of NextRandom() * n. Always one draw.
// The exact product is never within the generator's granularity of an integer, so
// rounding it to double cannot change its truncation: double arithmetic suffices.
inline int32_t RandomIndex(RandomStream& rng, int32_t n) { return static_cast<int32_t>(rng.NextRandom() * n); }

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
