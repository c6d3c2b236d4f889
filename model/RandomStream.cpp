#include "RandomStream.h"

namespace vantorel {

double RandomStream::NextSplitMix() {
  state64_ += 0x9E3779B97F4A7C15ull;
  uint64_t z = state64_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The upper 53 bits, centred in their interval: strictly between 0 and 1.
  return (static_cast<double>(z >> 11) + 0.5) * 0x1.0p-53;
}

uint64_t ModularPower(uint64_t base, uint64_t exponent, uint64_t m) {
  uint64_t result = 1 % m;
  base %= m;
  while (exponent > 0) {
    if (exponent & 1) result = result * base % m;
    base = base * base % m;
    exponent >>= 1;
  }
  return result;
}

int32_t JumpMinimalStandard(int32_t state, uint64_t k) {
  const uint64_t m = RandomStream::kModulus;
  return static_cast<int32_t>(ModularPower(RandomStream::kMultiplier, k, m) * static_cast<uint64_t>(state) % m);
}

}  // namespace vantorel
