#include "GenerationStep.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Draws.h"
#include "Migration.h"
#include "ModelConstants.h"
#include "Pairing.h"
#include "Payoffs.h"
#include "Precision.h"
#include "Reproduction.h"
#include "War.h"
#include "WorkList.h"

namespace vantorel {
namespace {

// Per-member working storage of a pass: on the stack for up to kInline members, on the
// heap beyond.
inline constexpr int32_t kInline = 128;
template <typename T, int32_t kCapacity = kInline>
using Scratch = SmallBuffer<T, kCapacity>;

// Moves the 64 bytes after `at` down onto it: one entry of an ascending slot list
// removed, and every later entry within the block moved down one place, whatever the
// position. The list's storage has a block of slack past its end for this.
template <typename Slot>
inline void ShiftBlockDown(Slot* at) {
  unsigned char block[64];
  std::memcpy(block, at + 1, 64);
  std::memcpy(at, block, 64);
}

// Removes entry k of a list of `count` slots: the later entries move down one place in
// whole blocks, so the work does not depend on k (a drawn index) and a list of up to
// 64 / sizeof(Slot) + 1 entries takes a single block.
template <typename Slot>
inline void RemoveSlotAt(Slot* list, int32_t k, int32_t count) {
  constexpr int32_t kBlock = 64 / static_cast<int32_t>(sizeof(Slot));
  int32_t p = k;
  do {
    ShiftBlockDown(list + p);
    p += kBlock;
  } while (p < count - 1);
}

// What a member did in this generation's game, as an index into the per-type tables:
// 2 * (own type is not altruist) + (the type met is not altruist) for a player, where a
// segregated member meets its own type; kSingle for a member left out.
inline constexpr uint8_t kSingle = 4;
inline constexpr int kClasses = 5;

inline uint8_t PlayerClass(int32_t selfNotAltruist, int32_t metNotAltruist) {
  return static_cast<uint8_t>(2 * selfNotAltruist + metNotAltruist);
}

// Bit j set for each of the four totals t[0 .. 3] below r, compared side by side.
inline int32_t TotalsBelow(const double* t, double r) {
#if defined(__SSE2__)
  const __m128d draw = _mm_set1_pd(r);
  const int32_t low = _mm_movemask_pd(_mm_cmplt_pd(_mm_loadu_pd(t), draw));
  const int32_t high = _mm_movemask_pd(_mm_cmplt_pd(_mm_loadu_pd(t + 2), draw));
  return low | high << 2;
#else
  return (t[0] < r ? 1 : 0) | (t[1] < r ? 2 : 0) | (t[2] < r ? 4 : 0) | (t[3] < r ? 8 : 0);
#endif
}

// The odd member of a pool: -1 for none (an even pool), 0 without a draw for a pool of 1,
// else a drawn position.
template <class Draws>
[[gnu::always_inline]] inline int32_t OddPosition(int32_t count, Draws& draws) {
  if (count == 1) return 0;
  if (count % 2 != 0 && count > 2) return IndexFrom(draws, count);
  return -1;
}

// The fast generation below is split into passes, each forced inline into it: working
// values then stay in the generation's local arrays and variables, where the compiler
// knows that the byte stores to them cannot alias the stream state it keeps in a register.
#define VANTOREL_PASS [[gnu::always_inline]] inline

// The per-member arrays of one fast generation, in slot order.
struct MemberArrays {
  int32_t* types;        // the types entering the generation
  int32_t* newTypes;     // the types after reproduction
  uint8_t* notAltruist;  // whether the entering type is not an altruist
  uint8_t* cls;          // what the member did in the game (PlayerClass or kSingle)
};

// What the first pass learns of the records as they enter: the bits of every payoff
// ORed together (0 when all are +0.0, as the fast generation needs) and of every round
// flag (0 when all are clear, as they are unless a stage left one set).
struct EntryBits {
  uint64_t payoffs = 0;
  uint32_t flags = 0;
};

// The four adjacent round flags of a record, as one word.
inline uint32_t AdjacentFlagBytes(const Agent& a) {
  static_assert(offsetof(Agent, segregated) == offsetof(Agent, paired) + 1 &&
                offsetof(Agent, leaving) == offsetof(Agent, paired) + 2 &&
                offsetof(Agent, single) == offsetof(Agent, paired) + 3);
  uint32_t bytes;
  std::memcpy(&bytes, &a.paired, sizeof bytes);
  return bytes;
}

// Reads member i's type into the arrays and ORs its payoff's and flags' bits into `entry`.
VANTOREL_PASS void ReadMember(const Agent* members, int32_t i, const MemberArrays& m, EntryBits& entry) {
  const int32_t type = members[i].type;
  m.types[i] = type;
  m.newTypes[i] = type;
  m.notAltruist[i] = type != 0;
  entry.payoffs |= std::bit_cast<uint64_t>(members[i].payoff);
  entry.flags |= AdjacentFlagBytes(members[i]) | members[i].migrant;
}

// The pairing's first pass under segmentation: reads every member, draws whether it is
// segregated, fills the three pools and sets the odd member of each aside. `open` ends as
// the open pool without its odd member. Returns the number of singles, or -1 when some
// member entered with a payoff other than +0.0 (the draws taken so far are then dropped).
template <typename Slot, class Draws>
VANTOREL_PASS int32_t ReadAndPoolSegmented(const Agent* members, int32_t n, double level, const MemberArrays& m,
                                           Slot* open, int32_t& openCount, EntryBits& entry, Draws& draws) {
  Scratch<Slot, kInline + 1> altruistStore(n + 1), otherStore(n + 1);
  Slot* const altruists = altruistStore.data();
  Slot* const others = otherStore.data();
  int32_t altruistCount = 0, otherCount = 0;
  int32_t singles = 0;
  // Neither generator draws below 2^-54, so a level at or below it (2^-55 is the level
  // drift leaves in place of 0) segregates nobody: the draws are taken and every member
  // goes to the open pool.
  const bool nobodySegregated = level <= 0x1p-54;
  for (int32_t i = 0; i < n && nobodySegregated; ++i) {
    ReadMember(members, i, m, entry);
    draws.NextRandom();
    open[i] = static_cast<Slot>(i);
  }
  if (nobodySegregated) openCount = n;
  for (int32_t i = 0; i < n && !nobodySegregated; ++i) {
    ReadMember(members, i, m, entry);
    // The pools' counts move by 0/1 integer arithmetic: the segregation draw is
    // unpredictable and must not become a branch.
    const int32_t segregated = !(draws.NextRandom() >= level) ? 1 : 0;
    const int32_t other = m.notAltruist[i];
    const Slot slot = static_cast<Slot>(i);
    open[openCount] = slot;
    altruists[altruistCount] = slot;
    others[otherCount] = slot;
    openCount += 1 - segregated;
    altruistCount += segregated & (1 - other);
    otherCount += segregated & other;
    m.cls[i] = PlayerClass(other, other);  // a segregated member meets its own type
  }
  if (entry.payoffs != 0) return -1;
  const int32_t altruistOdd = OddPosition(altruistCount, draws);
  if (altruistOdd >= 0) {
    m.cls[altruists[altruistOdd]] = kSingle;
    ++singles;
  }
  const int32_t otherOdd = OddPosition(otherCount, draws);
  if (otherOdd >= 0) {
    m.cls[others[otherOdd]] = kSingle;
    ++singles;
  }
  const int32_t openOdd = OddPosition(openCount, draws);
  if (openOdd >= 0) {
    m.cls[open[openOdd]] = kSingle;
    ++singles;
    RemoveSlotAt(open, openOdd, openCount);
    --openCount;
  }
  return singles;
}

// The same for random pairing: every member is open, and an odd group sets one aside.
template <typename Slot, class Draws>
VANTOREL_PASS int32_t ReadAndPoolRandom(const Agent* members, int32_t n, const MemberArrays& m, Slot* open,
                                        int32_t& openCount, EntryBits& entry, Draws& draws) {
  for (int32_t i = 0; i < n; ++i) {
    ReadMember(members, i, m, entry);
    open[i] = static_cast<Slot>(i);
  }
  openCount = n;
  if (entry.payoffs != 0) return -1;
  if (n % 2 == 0) return 0;
  const int32_t single = IndexFrom(draws, n);
  m.cls[single] = kSingle;
  RemoveSlotAt(open, single, openCount);
  --openCount;
  return 1;
}

// Pairs the open pool (ascending slots) from its lowest slot with a drawn partner, as
// the stages do, and records each player's class.
template <typename Slot, class Draws>
VANTOREL_PASS void PairOpenPool(Agent* members, const MemberArrays& m, Slot* open, int32_t openCount, Draws& draws) {
  while (openCount > 1) {
    const int32_t i = open[0];
    ++open;
    --openCount;
    const int32_t k = IndexFrom(draws, openCount);
    const int32_t j = open[k];
    RemoveSlotAt(open, k, openCount);
    --openCount;
    members[i].partner = j;
    members[j].partner = i;
    m.cls[i] = PlayerClass(m.notAltruist[i], m.notAltruist[j]);
    m.cls[j] = PlayerClass(m.notAltruist[j], m.notAltruist[i]);
  }
}

// Tells the compiler that `x` is needed in a register here. Left to itself, it keeps a
// running sum in memory through its loop (a store and a reload on the sum's chain at
// every step) when the sum lives across calls or is paired with another into one vector.
inline void KeepInRegister(double& x) {
#if defined(__SSE2__) && defined(__GNUC__)
  asm("" : "+x"(x));
#else
  (void)x;
#endif
}

// `x` rounded to double and widened back, the value staying on the extended-precision
// side: one store and reload instead of a round trip through a vector register as well,
// which the compiler makes of a double variable.
inline Real RoundedToDouble(Real x) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  double rounded;
  Real back;
  asm("fstpl %1\n\tfldl %1" : "=t"(back), "=m"(rounded) : "0"(x));
  return back;
#else
  return static_cast<double>(x);
#endif
}

#if defined(__SSE2__)
// PairOpenPool for a pool of at most 16 * kChunks byte slots, the list held in kChunks
// vector registers: each pair removes entry 0 and the partner's entry by shifting the
// entries before the partner down one place and those after it down two, in every
// chunk at once. A list moved in memory by blocks at the partner's position would make
// every load of the next pair wait for the last pair's overlapping stores to reach the
// cache; here the only store is the whole list, at the same aligned place each time,
// from which the partner's entry is read.
template <int kChunks, class Draws>
VANTOREL_PASS void PairOpenPoolInRegisters(Agent* members, const MemberArrays& m, const uint8_t* open,
                                           int32_t openCount, Draws& draws) {
  // The whole chunks are copied, whatever the count: the entries past it are never
  // chosen (a partner's entry is at most the count's), and the pool's storage has a
  // block of slack past its end.
  alignas(16) uint8_t list[16 * (kChunks + 1)] = {};
  std::memcpy(list, open, 16 * kChunks);
  __m128i chunk[kChunks + 1];
  __m128i position[kChunks];
  for (int c = 0; c <= kChunks; ++c) chunk[c] = _mm_load_si128(reinterpret_cast<const __m128i*>(list + 16 * c));
  for (int c = 0; c < kChunks; ++c) {
    position[c] = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    position[c] = _mm_add_epi8(position[c], _mm_set1_epi8(static_cast<char>(16 * c)));
  }
  while (openCount > 1) {
    const int32_t i = _mm_cvtsi128_si32(chunk[0]) & 0xFF;
    --openCount;
    const int32_t k = IndexFrom(draws, openCount);
    for (int c = 0; c < kChunks; ++c) _mm_store_si128(reinterpret_cast<__m128i*>(list + 16 * c), chunk[c]);
    const int32_t j = list[k + 1];
    --openCount;
    // Entry p of the new list is entry p + 1 of the old one below k, entry p + 2 from k on.
    const __m128i before = _mm_set1_epi8(static_cast<char>(k));
    for (int c = 0; c < kChunks; ++c) {
      const __m128i one = _mm_or_si128(_mm_srli_si128(chunk[c], 1), _mm_slli_si128(chunk[c + 1], 15));
      const __m128i two = _mm_or_si128(_mm_srli_si128(chunk[c], 2), _mm_slli_si128(chunk[c + 1], 14));
      const __m128i below = _mm_cmplt_epi8(position[c], before);
      chunk[c] = _mm_or_si128(_mm_and_si128(below, one), _mm_andnot_si128(below, two));
    }
    members[i].partner = j;
    members[j].partner = i;
    m.cls[i] = PlayerClass(m.notAltruist[i], m.notAltruist[j]);
    m.cls[j] = PlayerClass(m.notAltruist[j], m.notAltruist[i]);
  }
}
#endif

// PairOpenPool, in registers for the byte slots of a pool of up to 64.
template <typename Slot, class Draws>
VANTOREL_PASS void PairOpenPoolFast(Agent* members, const MemberArrays& m, Slot* open, int32_t openCount,
                                    Draws& draws) {
#if defined(__SSE2__)
  if constexpr (sizeof(Slot) == 1) {
    if (openCount <= 16) return PairOpenPoolInRegisters<1>(members, m, open, openCount, draws);
    if (openCount <= 32) return PairOpenPoolInRegisters<2>(members, m, open, openCount, draws);
    if (openCount <= 64) return PairOpenPoolInRegisters<4>(members, m, open, openCount, draws);
  }
#endif
  PairOpenPool(members, m, open, openCount, draws);
}

// The game's payoff of each class, from a payoff of 0; singles keep 0. Under tax, the
// pool takes every player's levy in slot order and shares it out among the players.
VANTOREL_PASS void ClassPayoffs(const Group& group, bool taxed, const uint8_t* cls, int32_t n, int32_t players,
                                double (&payoff)[kClasses]) {
  const double benefit[2] = {group.benefit, 0.0};
  const double cost[2] = {group.cost, 0.0};
  for (int c = 0; c < 4; ++c) payoff[c] = PlayedPayoff(0.0, benefit[c & 1], cost[c >> 1]);
  payoff[kSingle] = 0.0;
  if (!taxed) return;
  // A single adds an exact 0 to the pool, which leaves it (never -0) as it is.
  const double taxRate = Level(group, Institution::Tax);
  Real levy[kClasses];
  for (int c = 0; c < 4; ++c) levy[c] = static_cast<Real>(payoff[c]) * taxRate;
  levy[kSingle] = 0;
  // A levy that is exactly a double (as every levy is at a rate of a power of two,
  // 2^-55 among them: the level that drift leaves in place of 0) lets the pool be
  // summed in plain double arithmetic under the same conditions as the other sums.
  double levyAsDouble[kClasses];
  bool levyIsDouble = true;
  for (int c = 0; c < kClasses; ++c) {
    levyAsDouble[c] = static_cast<double>(levy[c]);
    levyIsDouble = levyIsDouble && static_cast<Real>(levyAsDouble[c]) == levy[c];
  }
  double pool = 0.0;
  int64_t levyUnits[kClasses];
  double unit = 1.0;
  if (levyIsDouble && ExtendedSumIsPlain(levyAsDouble, kClasses, n)) {
    for (int32_t i = 0; i < n; ++i) {
      pool += levyAsDouble[cls[i]];
      KeepInRegister(pool);
    }
  } else if (AsWholeUnits(levy, n, levyUnits, unit)) {
    // Levies that are small multiples of the rate (as whole payoffs give) are whole
    // numbers of one unit, summed exactly in integers.
    int64_t running = 0;
    for (int32_t i = 0; i < n; ++i) running = RoundedUnitSum(running, levyUnits[cls[i]]);
    pool = static_cast<double>(running) * unit;
  } else {
    Real running = 0;
    for (int32_t i = 0; i < n; ++i) running = RoundedToDouble(levy[cls[i]] + running);
    pool = static_cast<double>(running);
  }
  const Real keep = 1 - static_cast<Real>(taxRate);
  for (int c = 0; c < 4; ++c) payoff[c] = static_cast<double>(payoff[c] * keep);
  if (players > 0) {
    const double share = QuotientByCount(pool, players);
    for (int c = 0; c < 4; ++c) payoff[c] = static_cast<double>(static_cast<Real>(payoff[c]) + share);
  }
}

// The members' payoff sum and fitness total in slot order: two independent chains of
// roundings, run side by side, each in a register.
struct PayoffSums {
  double sum;
  double total;
};
[[gnu::noinline]] PayoffSums SumPayoffsAndFitness(const double (&payoff)[kClasses], const double (&fitness)[kClasses],
                                                  const uint8_t* cls, int32_t n) {
  double sum = 0.0;
  double total = 0.0;
  if (ExtendedSumIsPlain(payoff, kClasses, n) && ExtendedSumIsPlain(fitness, kClasses, n)) {
    for (int32_t i = 0; i < n; ++i) {
      sum += payoff[cls[i]];
      total += fitness[cls[i]];
      KeepInRegister(sum);
      KeepInRegister(total);
    }
  } else {
    for (int32_t i = 0; i < n; ++i) {
      sum = static_cast<double>(static_cast<Real>(sum) + payoff[cls[i]]);
      total = static_cast<double>(static_cast<Real>(total) + fitness[cls[i]]);
    }
  }
  return {sum, total};
}

// Reproduction: every player's new type is the old type of a parent drawn in proportion
// to fitness, one draw per player in slot order. Needs a positive fitness total.
template <typename Slot, class Draws>
VANTOREL_PASS void ChooseParents(const double (&fitness)[kClasses], double total, const MemberArrays& m, int32_t n,
                                 Draws& draws) {
  // Running totals of the players' shares; a single adds an exact 0 and is not listed.
  // The totals sit between two sentinels below (-inf) and three above (+inf, standing
  // for the last total, which never decides a parent, and beyond).
  double share[kClasses];
  bool monotone = true;
  for (int c = 0; c < kClasses; ++c) {
    share[c] = static_cast<double>(static_cast<Real>(fitness[c]) / total);
    monotone = monotone && share[c] >= 0.0;
  }
  Scratch<double, kInline + 5> totalStore(n + 5);
  Scratch<Slot> playerStore(n);
  double* const totals = totalStore.data() + 2;
  Slot* const playerSlots = playerStore.data();
  totals[-2] = totals[-1] = -std::numeric_limits<double>::infinity();
  double running = 0.0;
  int32_t listed = 0;
  if (ExtendedSumIsPlain(share, kClasses, n)) {
    for (int32_t i = 0; i < n; ++i) {
      running += share[m.cls[i]];
      totals[listed] = running;
      playerSlots[listed] = static_cast<Slot>(i);
      listed += m.cls[i] != kSingle ? 1 : 0;
    }
  } else {
    for (int32_t i = 0; i < n; ++i) {
      running = static_cast<double>(static_cast<Real>(running) + share[m.cls[i]]);
      totals[listed] = running;
      playerSlots[listed] = static_cast<Slot>(i);
      listed += m.cls[i] != kSingle ? 1 : 0;
    }
  }
  const double inf = std::numeric_limits<double>::infinity();
  totals[listed - 1] = totals[listed] = totals[listed + 1] = inf;
  // Parents are chosen against the old types: the first position whose total reaches
  // the draw. With non-negative shares the totals never decrease, and the position is
  // found among the three around r x listed whenever the totals on either side bracket
  // the draw; otherwise by the walk.
  if (monotone) {
    for (int32_t p = 0; p < listed; ++p) {
      const double r = draws.NextRandom();
      int32_t k = static_cast<int32_t>(r * listed);
      k = k < listed - 1 ? k : listed - 1;
      const int32_t below = TotalsBelow(totals + k - 2, r);
      // The totals k-2 .. k+1 below r form a prefix (never decreasing): 1, 2 or 3 of
      // them bracket the draw and place it at k-1, k or k+1.
      if ((below & 0b1001) == 0b0001) {
        k += std::bit_width(static_cast<unsigned>(below)) - 2;
      } else {
        k = FirstTotalReaching(totals, listed, r);
      }
      m.newTypes[playerSlots[p]] = m.types[playerSlots[k]];
    }
  } else {
    for (int32_t p = 0; p < listed; ++p) {
      const double r = draws.NextRandom();
      m.newTypes[playerSlots[p]] = m.types[playerSlots[FirstTotalReaching(totals, listed, r)]];
    }
  }
}

// Mutation, the new types stored with payoffs and flags cleared, drift and census. The
// payoffs entered as +0.0 and were never written, so they are not stored again; nor are
// the flags when they all entered clear.
template <class Draws>
VANTOREL_PASS void MutateStoreAndDrift(Group& group, Switches switches, const MemberArrays& m, bool renumber,
                                       bool flagsEnteredClear, Draws& draws) {
  const int32_t n = group.size;
  Agent* const members = group.members.data();
  const double mutationRate = group.mutationRate;
  int32_t altruistCount = 0;
  for (int32_t i = 0; i < n; ++i) {
    int32_t type = m.newTypes[i];
    if (draws.NextRandom() < mutationRate) type = draws.NextRandom() >= 0.5 ? 1 : 0;
    altruistCount += type == 0 ? 1 : 0;
    Agent& a = members[i];
    if (renumber) a.id = i;
    a.type = type;
  }
  for (int32_t i = 0; i < n && !flagsEnteredClear; ++i) {
    Agent& a = members[i];
    a.paired = false;
    a.segregated = false;
    a.leaving = false;
    a.single = false;
    a.migrant = false;
  }
  for (const Institution i : kInstitutions) {
    if (Drifts(i, switches)) DriftLevel(Level(group, i), Info(i).drift, draws);
  }
  group.Census(altruistCount);
}

// About the draws a group of `size` takes in its pairing, at most: one a member under
// segmentation, with up to three for the pools' odd members, and one for each pair or the
// odd member of random pairing. Formed ahead of the group's turn; any more are formed
// when taken.
int32_t PairingDraws(int32_t size, Switches switches) {
  return (switches[Institution::Segmentation] ? size + 3 : 1) + size / 2;
}

// The institutions whose levels drift this generation, each taking one draw or two.
int32_t DriftingInstitutions(Switches switches) {
  int32_t count = 0;
  for (const Institution i : kInstitutions) count += Drifts(i, switches) ? 1 : 0;
  return count;
}

// One generation of a group whose members all enter with payoff +0.0, with the same
// draws and results as the stages one after another. Players fall into four classes by
// their own type and the type they meet, so the game's values, the tax, fitness and
// shares are formed once per class, with exactly the stages' expressions; the members'
// sums and running totals are still formed one member at a time in slot order. The
// draws are taken from a copy of the stream and handed back only when the generation
// is done: a member entering with another payoff abandons it in the first pass. About
// `nextPairingDraws` more are formed ahead for the next group.
template <typename Slot, class Draws>
bool LiveFromZeroPayoffs(Group& group, Switches switches, bool renumber, int32_t nextPairingDraws, Draws& stream) {
  const int32_t n = group.size;
  Agent* const members = group.members.data();
  constexpr int32_t kSlack = 64 / static_cast<int32_t>(sizeof(Slot)) + 1;
  Scratch<int32_t> typeStore(n), newTypeStore(n);
  Scratch<uint8_t> notAltruistStore(n), classStore(n);
  Scratch<Slot, kInline + kSlack> openStore(n + kSlack);
  const MemberArrays m{typeStore.data(), newTypeStore.data(), notAltruistStore.data(), classStore.data()};
  Draws draws = stream;

  // Pairing. `open` ends as the candidate list: the members to be paired, ascending.
  Slot* const open = openStore.data();
  int32_t openCount = 0;
  EntryBits entry;
  const int32_t singles =
      switches[Institution::Segmentation]
          ? ReadAndPoolSegmented(members, n, Level(group, Institution::Segmentation), m, open, openCount, entry, draws)
          : ReadAndPoolRandom(members, n, m, open, openCount, entry, draws);
  if (singles < 0) return false;  // some member entered with a payoff other than +0.0
  PairOpenPoolFast(members, m, open, openCount, draws);
  const int32_t players = n - singles;
  group.players = players;

  double payoff[kClasses];
  ClassPayoffs(group, switches[Institution::Tax], m.cls, n, players, payoff);

  // Accounts and reproduction.
  double fitness[kClasses];
  for (int c = 0; c < 4; ++c) {
    fitness[c] = static_cast<double>((static_cast<Real>(payoff[c]) + group.baseline) - kPayoffOffset);
  }
  fitness[kSingle] = 0.0;
  // The sums below wait on chains of additions. The draws of the parents, the mutations
  // and the drifts (one each; any second draw is formed when taken) and of the next
  // group's pairing are formed before them, while the processor would otherwise wait.
  if constexpr (std::is_same_v<Draws, RunDraws>) {
    draws.FormAhead(players + n + DriftingInstitutions(switches) + nextPairingDraws);
  }
  const PayoffSums sums = SumPayoffsAndFitness(payoff, fitness, m.cls, n);
  CloseAccounts(group, sums.sum, switches);
  if (sums.total > 0.0) ChooseParents<Slot>(fitness, sums.total, m, n, draws);
  MutateStoreAndDrift(group, switches, m, renumber, entry.flags == 0, draws);
  stream = draws;
  return true;
}

#undef VANTOREL_PASS

}  // namespace

void LiveOneGenerationByStages(Group& group, Switches switches, RandomStream& rng) {
  PairMembers(group, switches, rng);
  PlayGameWithInstitutions(group, switches);
  GroupAccounts(group, switches);
  Reproduce(group, rng);
  Mutate(group, switches, rng);
  group.Census();
  group.ClearRoundFlags();
}

namespace {

// Whether the fast generation implements every institution that is on.
bool FastGenerationCovers(Switches switches) {
  for (const Institution i : kInstitutions) {
    if (switches[i] && !Info(i).stages.inFastGeneration) return false;
  }
  return true;
}

}  // namespace

// No stage of the group's generation reads the ids. The groups take their draws from one
// set of draws (on the minimal standard stream, runs formed ahead), handed back to the
// stream only for a group that lives stage by stage.
void LiveGroups(WorldView groups, Switches switches, RandomStream& rng, bool renumber) {
  const bool fast = FastGenerationCovers(switches);
  const int32_t groupCount = static_cast<int32_t>(groups.size());
  WithRunDraws(rng, [&](auto& draws) {
    for (int32_t g = 0; g < groupCount; ++g) {
      Group& group = groups[g];
      // A fast generation abandoned in its first pass drops the draws it took.
      const auto mark = MarkDraws(draws, rng);
      const int32_t next = g + 1 < groupCount ? PairingDraws(groups[g + 1].size, switches) : 0;
      if (fast && group.size >= 1 &&
          (group.size <= 256 ? LiveFromZeroPayoffs<uint8_t>(group, switches, renumber, next, draws)
                             : LiveFromZeroPayoffs<uint16_t>(group, switches, renumber, next, draws))) {
        continue;
      }
      BackToMark(draws, rng, mark);
      HandBackDraws(draws, rng);
      if (renumber) group.Renumber();
      LiveOneGenerationByStages(group, switches, rng);
      TakeUpDraws(draws, rng);
    }
  });
}

void GenerationStep(WorldView world, double warProbability, double migrationRate, Switches switches,
                    RandomStream& rng) {
  // Every group's turn ends with its census taken and its payoffs and flags cleared.
  LiveGroups(world, switches, rng, true);
  // Migration moves records with clear flags and leaves only the flags of members it
  // held back; they are cleared here if there are any.
  if (migrationRate != 0.0 && MigrateAfterCensus(world, migrationRate, rng)) {
    for (Group& g : world) g.ClearRoundFlags();
  }
  DrawGroupsForWar(world, warProbability, rng);
  PairGroupsForWar(world, rng);
  ResolveWars(world, rng);
  // Only the groups rebuilt by a war (every victor and the group it defeated) have
  // changed since their last census and clearing.
  for (Group& g : world) {
    if (g.won != 1) continue;
    for (Group* side : {&g, &world[g.defeated]}) {
      side->Census();
      side->ClearRoundFlags();
    }
  }
}

}  // namespace vantorel
