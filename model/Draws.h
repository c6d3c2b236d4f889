#pragma once
// Where the hot passes take their draws from. A pass over many members keeps the minimal
// standard stream in local variables for its whole length instead of storing it back to
// the stream after every draw (the compiler must assume that the pass's own stores to
// member records might overwrite the stream's field, so it cannot keep it in a
// register). The values, their number and their order are exactly the stream's: the
// pass hands the state back when it ends. The other generators are used through the
// stream.
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// 48271^1 .. 48271^count mod (2^31 - 1).
template <int count>
constexpr std::array<uint64_t, count> MinimalStandardPowers() {
  std::array<uint64_t, count> powers{};
  for (int k = 0; k < count; ++k) powers[k] = MinimalStandardPower(k + 1);
  return powers;
}

// The draws to come, formed ahead a block after another into one run (RunDraws): a
// group's generation forms the draws of its reproduction and of the next group's pairing
// before the sums that wait on chains of additions, so that the processor forms them
// while it waits, and then takes them one after another with no block to form between.
struct DrawRun {
  static constexpr int32_t kCapacity = 16 * 20;
  alignas(16) int32_t states[kCapacity];
  alignas(16) double reals[kCapacity];
  int32_t base = 0;  // the state before the first
};

// The minimal standard stream taken a block at a time: the next kSlots states are all
// formed at once from the last one taken, each as its product by a power of the
// multiplier (state * 48271^k for k = 1 .. kSlots), with their reals. No state waits on
// the one before it, so a block costs one product's latency, and with SSE2 two states
// are formed per instruction. A pass then reads its draws from the block. The sequence
// is the stream's, one step at a time; the states beyond the last one taken are dropped
// when the pass hands its state back.
class MinimalStandardDraws {
 public:
  static constexpr int kSlots = 16;
  // Draws taken from a block before it is formed again: one slot is kept past them, so
  // that the draw after any draw of the block can be seen (the migration walk reads a
  // goer's destination there).
  static constexpr int kBlock = kSlots - 1;

  explicit MinimalStandardDraws(int32_t state) : base_(state) { Fill(); }
  // A pass works on its own copy of the draws. The position and base are copied as the
  // words they are stored as: a vector load of them with their padding would wait for
  // the last store of the position to reach the cache.
  MinimalStandardDraws(const MinimalStandardDraws& other) { *this = other; }
  MinimalStandardDraws& operator=(const MinimalStandardDraws& other) {
    base_ = other.base_;
    position_ = other.position_;
    std::memcpy(states_, other.states_, sizeof states_);
    std::memcpy(reals_, other.reals_, sizeof reals_);
    return *this;
  }

  double NextRandom() {
    if (position_ >= kBlock) Refill();
    return reals_[position_++];
  }
  // The state after the last draw taken: the stream's state.
  int32_t state() const { return position_ > 0 ? states_[position_ - 1] : base_; }

  // The block itself, for a pass that walks it by position rather than draw by draw:
  // the position of the next draw (a new block is formed first when it would be
  // kBlock or beyond), the state and the real at a position of the block (0 .. kSlots - 1:
  // the slot past kBlock lets a pass see the draw after a block's last), the positions
  // whose states are below a bound, and the draws taken up to a position (at most kSlots).
  int32_t Position() {
    if (position_ >= kBlock) Refill();
    return position_;
  }
  int32_t StateAt(int32_t k) const { return states_[k]; }
  double RealAt(int32_t k) const { return reals_[k]; }
  void TakeUpTo(int32_t k) { position_ = k; }
  // Bit k set for each state of the block below `bound`.
  uint32_t StatesBelow(int32_t bound) const {
#if defined(__SSE2__)
    const __m128i b = _mm_set1_epi32(bound);
    const __m128i* s = reinterpret_cast<const __m128i*>(states_);
    const auto below = [&](int quarter) { return _mm_cmplt_epi32(_mm_load_si128(s + quarter), b); };
    const __m128i low = _mm_packs_epi32(below(0), below(1));
    const __m128i high = _mm_packs_epi32(below(2), below(3));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
#else
    uint32_t bits = 0;
    for (int k = 0; k < kSlots; ++k) bits |= (states_[k] < bound ? 1u : 0u) << k;
    return bits;
#endif
  }

 private:
  static constexpr std::array<uint64_t, kSlots> kPowers = MinimalStandardPowers<kSlots>();

  void Refill() {
    base_ = states_[position_ - 1];
    Fill();
  }

 public:
  // The kSlots states after `from`, with their reals, into 16-byte aligned arrays. A
  // product below 2^62 folds (its bits above 31 added onto its low 31 bits, as 2^31 = 1
  // modulo 2^31 - 1) to a sum below 2^32 - 1, and folding that once more gives its
  // residue itself: neither sum can be a multiple of the modulus, as the product is not.
  // The states are stored four at a time, as whole vectors: a vector load of states
  // stored in halves (copying the block, or comparing its states) would wait for the
  // halves to reach the cache.
  [[gnu::always_inline]] static void FormBlock(int32_t from, int32_t* states, double* reals) {
#if defined(__SSE2__)
    const __m128i base = _mm_set1_epi64x(from);
    const __m128i low31 = _mm_set1_epi64x(kMinimalStandardModulus);
    const __m128i low31Lanes = _mm_set1_epi32(kMinimalStandardModulus);
    const __m128d reciprocal = _mm_set1_pd(RandomStream::kUnitReciprocal);
    const auto folded = [&](int k) {  // states k and k + 1, folded once, in 64-bit lanes
      const __m128i power = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kPowers[k]));
      const __m128i product = _mm_mul_epu32(base, power);
      return _mm_add_epi64(_mm_and_si128(product, low31), _mm_srli_epi64(product, 31));
    };
    for (int k = 0; k < kSlots; k += 4) {
      // The low halves of four once-folded sums (each below 2^32), folded again side by side.
      const __m128i four = _mm_castps_si128(
          _mm_shuffle_ps(_mm_castsi128_ps(folded(k)), _mm_castsi128_ps(folded(k + 2)), _MM_SHUFFLE(2, 0, 2, 0)));
      const __m128i fourStates = _mm_add_epi32(_mm_and_si128(four, low31Lanes), _mm_srli_epi32(four, 31));
      _mm_store_si128(reinterpret_cast<__m128i*>(&states[k]), fourStates);
      _mm_store_pd(&reals[k], _mm_mul_pd(_mm_cvtepi32_pd(fourStates), reciprocal));
      _mm_store_pd(&reals[k + 2], _mm_mul_pd(_mm_cvtepi32_pd(_mm_unpackhi_epi64(fourStates, fourStates)), reciprocal));
    }
#else
    for (int k = 0; k < kSlots; ++k) {
      states[k] = MinimalStandardProduct(from, kPowers[k]);
      reals[k] = RandomStream::UnitOf(states[k]);
    }
#endif
  }

 private:
  void Fill() {
    position_ = 0;
    FormBlock(base_, states_, reals_);
  }

  int32_t base_;  // the state the block was formed from
  int32_t position_ = 0;
  alignas(16) int32_t states_[kSlots];
  alignas(16) double reals_[kSlots];
};

// At least `wanted` draws after the state `from` (as many as the run holds at most, and
// at least one block), formed into the run; returns how many, in whole blocks. Out of
// line: it is called once a group, and inline it would crowd the group's passes out of
// registers.
[[gnu::noinline]] inline int32_t FormRunAfter(int32_t from, int32_t wanted, DrawRun& run) {
  constexpr int32_t kSlots = MinimalStandardDraws::kSlots;
  run.base = from;
  int32_t k = 0;
  do {
    MinimalStandardDraws::FormBlock(from, run.states + k, run.reals + k);
    from = run.states[k + kSlots - 1];
    k += kSlots;
  } while (k < wanted && k <= DrawRun::kCapacity - kSlots);
  return k;
}

// The minimal standard stream taken from a run formed ahead, in order, and past the run's
// end a block at a time, formed in its place. Every member is inline and the object is
// passed to nothing out of line, so a pass keeps its position in a register (a store to
// a member's record that might alias it would otherwise force a reload after every draw).
class RunDraws {
 public:
  RunDraws(DrawRun& run, int32_t state) : run_(&run) { Restart(state); }
  [[gnu::always_inline]] double NextRandom() {
    if (taken_ >= count_) [[unlikely]]
      FormNextBlock();
    return run_->reals[taken_++];
  }
  // The state after the last draw taken.
  int32_t state() const { return taken_ > 0 ? run_->states[taken_ - 1] : run_->base; }
  // At least `wanted` draws after the last one taken (FormRunAfter), none taken yet.
  void FormAhead(int32_t wanted) {
    count_ = FormRunAfter(state(), wanted, *run_);
    taken_ = 0;
  }
  // The block after the last draw taken, formed in place of the run.
  void FormNextBlock() {
    const int32_t from = state();
    MinimalStandardDraws::FormBlock(from, run_->states, run_->reals);
    run_->base = from;
    count_ = MinimalStandardDraws::kSlots;
    taken_ = 0;
  }
  // Goes on after `state`, with nothing formed.
  void Restart(int32_t state) {
    run_->base = state;
    count_ = 0;
    taken_ = 0;
  }

 private:
  DrawRun* run_;
  int32_t taken_ = 0;
  int32_t count_ = 0;  // draws formed in the run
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

// For a stage that takes its draws from the stream in the middle of a pass: the draws
// taken so far handed back to the stream, and the pass's draws taken up again from where
// the stage leaves it.
inline void HandBackDraws(const RunDraws& draws, RandomStream& rng) { rng.randomState = draws.state(); }
inline void TakeUpDraws(RunDraws& draws, const RandomStream& rng) { draws.Restart(rng.randomState); }
inline void HandBackDraws(const StreamDraws&, RandomStream&) {}
inline void TakeUpDraws(StreamDraws&, const RandomStream&) {}

// For a pass that may be abandoned partway, its draws then dropped: the run is shared
// with the pass's copy, so the draws go on from the state marked before it; draws taken
// through the stream are taken for real, so the stream is kept at the mark and set back
// to it.
inline int32_t MarkDraws(const RunDraws& draws, const RandomStream&) { return draws.state(); }
inline void BackToMark(RunDraws& draws, RandomStream&, int32_t mark) { draws.Restart(mark); }
inline RandomStream MarkDraws(const StreamDraws&, const RandomStream& rng) { return rng; }
inline void BackToMark(StreamDraws&, RandomStream& rng, const RandomStream& mark) { rng = mark; }

// Runs pass(draws) on the stream's draws, taken from runs formed ahead, and leaves the
// stream where the pass left it.
template <class Pass>
void WithRunDraws(RandomStream& rng, Pass&& pass) {
  if (rng.kind() == RandomStream::Kind::MinimalStandard) {
    DrawRun run;
    RunDraws draws(run, rng.randomState);
    pass(draws);
    rng.randomState = draws.state();
  } else {
    StreamDraws draws(rng);
    pass(draws);
  }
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
