#pragma once
// Where the hot passes take their draws from. A pass over many members keeps the minimal
// standard stream in local variables for its whole length instead of storing it back to
// the stream after every draw (the compiler must assume that the pass's own stores to
// member records might overwrite the stream's field, so it cannot keep it in a
// register). The values, their number and their order are exactly the stream's: the
// pass hands the state back when it ends. The other generators are used through the
// stream.
#include <cstdint>

#include "RandomStream.h"

namespace vantorel {

// state * multiplier mod (2^31 - 1) for a state in 1 .. 2^31 - 2 and a multiplier below
// 2^31, from the 64-bit product as MinimalStandardStep forms it: the product is below
// 2^62, so its folded sum is below 2^32 - 1 = 2 (2^31 - 1) + 1 and is never a multiple
// of the modulus (neither factor is), and one subtraction brings it into range.
inline int32_t MinimalStandardProduct(int32_t state, uint64_t multiplier) {
  constexpr uint64_t kModulus = kMinimalStandardModulus;
  const uint64_t product = static_cast<uint64_t>(state) * multiplier;
  const uint64_t folded = (product & kModulus) + (product >> 31);
  return static_cast<int32_t>(folded >= kModulus ? folded - kModulus : folded);
}

// 48271^k mod (2^31 - 1).
inline constexpr uint64_t MinimalStandardPower(int k) {
  uint64_t power = 1;
  for (int i = 0; i < k; ++i) power = power * kMinimalStandardMultiplier % kMinimalStandardModulus;
  return power;
}

// The minimal standard stream's next four states, each stepped four places at a time
// (state * 48271^4): four independent chains, so that a draw waits on the one taken four
// draws before it rather than on the one just before. The sequence is the stream's, one
// step at a time: ahead_[0] is always the next state.
class MinimalStandardDraws {
 public:
  static constexpr int kAhead = 4;
  static constexpr uint64_t kStepAhead = MinimalStandardPower(kAhead);

  explicit MinimalStandardDraws(int32_t state) : last_(state) {
    ahead_[0] = MinimalStandardProduct(state, MinimalStandardPower(1));
    ahead_[1] = MinimalStandardProduct(state, MinimalStandardPower(2));
    ahead_[2] = MinimalStandardProduct(state, MinimalStandardPower(3));
    ahead_[3] = MinimalStandardProduct(state, MinimalStandardPower(4));
  }

  double NextRandom() {
    last_ = ahead_[0];
    Advance();
    return RandomStream::UnitOf(last_);
  }
  // The state after the last draw taken: the stream's state.
  int32_t state() const { return last_; }

  // The states of the next draw and the one after it, not yet taken.
  int32_t NextState() const { return ahead_[0]; }
  int32_t StateAfterNext() const { return ahead_[1]; }
  // Takes the next draw, or the next two when `two` is 1, without a branch on `two`.
  void Skip(int32_t two) {
    // Selected by masks: as conditional expressions, the compiler makes one branch of
    // them all, which would mispredict as often as the choice it stands for.
    const int32_t stepped0 = MinimalStandardProduct(ahead_[0], kStepAhead);
    const int32_t stepped1 = MinimalStandardProduct(ahead_[1], kStepAhead);
    const int32_t mask = -two;
    const auto select = [mask](int32_t one, int32_t other) { return one ^ ((one ^ other) & mask); };
    last_ = select(ahead_[0], ahead_[1]);
    const int32_t next0 = select(ahead_[1], ahead_[2]);
    const int32_t next1 = select(ahead_[2], ahead_[3]);
    const int32_t next2 = select(ahead_[3], stepped0);
    const int32_t next3 = select(stepped0, stepped1);
    ahead_[0] = next0;
    ahead_[1] = next1;
    ahead_[2] = next2;
    ahead_[3] = next3;
  }

 private:
  void Advance() {
    const int32_t next = MinimalStandardProduct(ahead_[0], kStepAhead);
    ahead_[0] = ahead_[1];
    ahead_[1] = ahead_[2];
    ahead_[2] = ahead_[3];
    ahead_[3] = next;
  }

  int32_t last_;
  int32_t ahead_[kAhead];
};

class StreamDraws {
 public:
  explicit StreamDraws(RandomStream& rng) : rng_(&rng) {}
  double NextRandom() { return rng_->NextRandom(); }

 private:
  RandomStream* rng_;
};

// The least state whose real (RandomStream::UnitOf) is not below `p`: a draw's real is
// below p exactly when its state is below this, as the real never decreases with the
// state. 1 when no state's real is below p, 2^31 - 1 when every state's is.
inline int32_t FirstStateNotBelow(double p) {
  int32_t low = 1, high = kMinimalStandardModulus;
  while (low < high) {
    const int32_t middle = low + (high - low) / 2;
    if (RandomStream::UnitOf(middle) < p) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

// A random index below n from one draw, as RandomIndex.
template <class Draws>
int32_t IndexFrom(Draws& draws, int32_t n) {
  return static_cast<int32_t>(draws.NextRandom() * n);
}

// Runs pass(draws) on the stream's draws and leaves the stream where the pass left it.
template <class Pass>
void WithDraws(RandomStream& rng, Pass&& pass) {
  if (rng.kind() == RandomStream::Kind::MinimalStandard) {
    MinimalStandardDraws draws(rng.randomState);
    pass(draws);
    rng.randomState = draws.state();
  } else {
    StreamDraws draws(rng);
    pass(draws);
  }
}

}  // namespace vantorel
