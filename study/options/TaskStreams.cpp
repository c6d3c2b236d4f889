#include "TaskStreams.h"

#include <array>

#include "StreamChoice.h"
#include "WholeNumber.h"

namespace vantorel::study {
namespace {

constexpr uint64_t kPrime = RandomStream::kModulus;

uint64_t PowMod(uint64_t base, uint64_t exponent) { return ModularPower(base, exponent, kPrime); }

// The exponent x with 48271^x = h (mod 2^31 - 1), 0 <= x < the period. The period
// 2^31 - 2 = 2 * 3^2 * 7 * 11 * 31 * 151 * 331 has only small prime-power factors, so
// the logarithm is found modulo each of them by trial (Pohlig-Hellman) and the
// residues are combined by the Chinese remainder theorem.
uint64_t LogMinimalStandard(uint64_t h) {
  static constexpr std::array<uint64_t, 7> kFactors{2, 9, 7, 11, 31, 151, 331};
  const uint64_t n = RandomStream::kPeriod;
  uint64_t x = 0;
  uint64_t modulus = 1;
  for (const uint64_t q : kFactors) {
    const uint64_t g = PowMod(RandomStream::kMultiplier, n / q);  // of order q
    const uint64_t target = PowMod(h, n / q);
    uint64_t r = 0;
    for (uint64_t power = 1; power != target; power = power * g % kPrime) ++r;
    // Combine x (mod modulus) with r (mod q): step x by the modulus until it fits r.
    while (x % q != r) x += modulus;
    modulus *= q;
  }
  return x;
}

}  // namespace

uint64_t DefaultSpacing(RandomStream::Kind kind) {
  switch (kind) {
    case RandomStream::Kind::MinimalStandard:
      return uint64_t{1} << 27;
    case RandomStream::Kind::SplitMix64:
      return uint64_t{1} << 40;
    case RandomStream::Kind::Philox:
      return ~uint64_t{0};  // every task has a stream of its own
  }
  return 0;
}

uint64_t MaxSpacing(RandomStream::Kind kind) {
  return kind == RandomStream::Kind::MinimalStandard ? RandomStream::kPeriod : ~uint64_t{0};
}

std::optional<std::string> ReadSpacing(const std::string& text, RandomStream::Kind kind, uint64_t& spacing) {
  spacing = DefaultSpacing(kind);
  if (kind == RandomStream::Kind::Philox && !text.empty()) {
    return "--stream-spacing " + text + ": philox gives every task a stream of its own, so there is no spacing to set";
  }
  if (!text.empty() && (!ParseWhole(text, spacing) || spacing < 1 || spacing > MaxSpacing(kind))) {
    return "--stream-spacing " + text + ": must be a whole number from 1 to " + std::to_string(MaxSpacing(kind)) +
           " for " + RngName(kind);
  }
  return std::nullopt;
}

RandomStream TaskStream(RandomStream::Kind kind, uint64_t seed, uint64_t spacing, int64_t number) {
  if (kind == RandomStream::Kind::Philox) return RandomStream::Philox(seed, static_cast<uint64_t>(number), 0);
  const uint64_t index = static_cast<uint64_t>(number - 1);
  if (kind == RandomStream::Kind::SplitMix64) return RandomStream::SplitMix(JumpSplitMix64(seed, index * spacing));
  // Both factors below 2^31, so the product fits; 48271^period = 1, so the jump counts
  // modulo the period.
  const uint64_t k = (index % RandomStream::kPeriod) * (spacing % RandomStream::kPeriod) % RandomStream::kPeriod;
  return RandomStream(JumpMinimalStandard(static_cast<int32_t>(seed), k));
}

uint64_t DrawsBetween(RandomStream::Kind kind, uint64_t from, uint64_t to) {
  if (kind == RandomStream::Kind::Philox) return to - from;  // positions in the stream
  if (kind == RandomStream::Kind::SplitMix64) {
    // Multiply the difference by the inverse of the odd increment modulo 2^64
    // (Newton's iteration doubles the correct low bits each round: 3, 6, ..., 96).
    uint64_t inverse = kSplitMixIncrement;
    for (int i = 0; i < 5; ++i) inverse *= 2 - kSplitMixIncrement * inverse;
    return (to - from) * inverse;
  }
  // to = from * 48271^k: k is the logarithm of to / from.
  return LogMinimalStandard(to * PowMod(from, kPrime - 2) % kPrime);
}

bool StreamsWrap(RandomStream::Kind kind, int64_t tasks, uint64_t spacing) {
  if (kind == RandomStream::Kind::Philox) return false;
  const unsigned __int128 needed = static_cast<unsigned __int128>(tasks) * spacing;
  const unsigned __int128 period =
      kind == RandomStream::Kind::MinimalStandard ? RandomStream::kPeriod : static_cast<unsigned __int128>(1) << 64;
  return needed > period;
}

}  // namespace vantorel::study
