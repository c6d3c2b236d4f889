/*
 * Draws from the two 64-bit generators and jumps the minimal standard one ahead. NextRandom sends
 * SplitMix64 and Philox draws here; both keep their place in state64_. The jump functions touch no
 * stream, only the numbers passed in.
 */
#include "RandomStream.h"

#include <Random123/philox.h>

namespace vantorel {
namespace {

// The upper 53 bits of a 64-bit word, centred in their interval: strictly between 0 and 1.
double UnitInterval(uint64_t bits) { return (static_cast<double>(bits >> 11) + 0.5) * 0x1.0p-53; }

}  // namespace

double RandomStream::NextSplitMix() {
  // Only this addition carries over to the next draw; the mixing works on a copy, so
  // JumpSplitMix64 can skip steps by multiplying.
  state64_ += 0x9E3779B97F4A7C15ull;
  uint64_t z = state64_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return UnitInterval(z);
}

uint64_t ModularPower(uint64_t base, uint64_t exponent, uint64_t m) {
  uint64_t result = 1 % m;
  base %= m;
  while (exponent > 0) {
    // With m below 2^32 both products fit 64 bits. Exponent 5 (binary 101) multiplies in base^1
    // and base^4.
    if (exponent & 1) result = result * base % m;
    base = base * base % m;
    exponent >>= 1;
  }
  return result;
}

double RandomStream::NextPhilox() {
  // Counter: the pair's index in the low two words, the stream number in the high two.
  const uint64_t counter = state64_ >> 1;
  // The initial all-ones pairCounter_ exceeds any halved position, so the first draw always
  // computes a pair.
  if (counter != pairCounter_) {
    r123::Philox4x32 philox;
    const r123::Philox4x32::ctr_type block = {{static_cast<uint32_t>(counter), static_cast<uint32_t>(counter >> 32),
                                               static_cast<uint32_t>(stream_), static_cast<uint32_t>(stream_ >> 32)}};
    const r123::Philox4x32::key_type key = {{static_cast<uint32_t>(key_), static_cast<uint32_t>(key_ >> 32)}};
    const r123::Philox4x32::ctr_type out = philox(block, key);
    pair_[0] = UnitInterval(static_cast<uint64_t>(out[1]) << 32 | out[0]);
    pair_[1] = UnitInterval(static_cast<uint64_t>(out[3]) << 32 | out[2]);
    pairCounter_ = counter;
  }
  // Position 7 reads pair_[1] of counter 3, then moves to 8.
  return pair_[state64_++ & 1];
}

int32_t JumpMinimalStandard(int32_t state, uint64_t k) {
  const uint64_t m = RandomStream::kModulus;
  return static_cast<int32_t>(ModularPower(RandomStream::kMultiplier, k, m) * static_cast<uint64_t>(state) % m);
}

}  // namespace vantorel
