#pragma once
// Where the hot passes take their draws from. A pass over many members keeps the minimal
// standard state in a local variable for its whole length instead of storing it back to
// the stream after every draw (the compiler must assume that the pass's own stores to
// member records might overwrite the stream's field, so it cannot keep it in a
// register). The values, their number and their order are exactly the stream's: the
// pass hands the state back when it ends. The other generator is used through the stream.
#include <cstdint>

#include "RandomStream.h"

namespace vantorel {

class MinimalStandardDraws {
 public:
  explicit MinimalStandardDraws(int32_t state) : state_(state) {}

  double NextRandom() {
    state_ = MinimalStandardStep(state_);
    return RandomStream::UnitOf(state_);
  }
  // The next draw when `take` holds; otherwise the stream does not move and the value
  // returned means nothing. Chosen without branching on `take`.
  double NextRandomIf(bool take) {
    const int32_t next = MinimalStandardStep(state_);
    state_ = take ? next : state_;
    return RandomStream::UnitOf(next);
  }
  int32_t state() const { return state_; }

 private:
  int32_t state_;
};

class StreamDraws {
 public:
  explicit StreamDraws(RandomStream& rng) : rng_(&rng) {}
  double NextRandom() { return rng_->NextRandom(); }
  double NextRandomIf(bool take) { return take ? rng_->NextRandom() : 0.0; }

 private:
  RandomStream* rng_;
};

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
