#pragma once
// The war rebuild's shuffle of a group's records.
#include <bit>
#include <cstdint>
#include <utility>

#include "Draws.h"
#include "WorkList.h"

namespace vantorel {

// The fixed exchange sequence of the war's rebuild, applied to `n` records: the walk
// stops at each slot not yet touched by an exchange, in ascending order, and exchanges it
// with a drawn slot (one draw each); both slots count as touched. Every exchange marks
// both of its slots and the walk only stops at unmarked slots in ascending order, all
// slots below it being handled; so the next stop is always the lowest slot still
// unmarked, found from a bit set instead of by testing each slot in turn. `unmarked`
// needs (n + 63) / 64 words. Used on the members themselves and on the rebuild's lists
// of slots, with the same draws.
template <typename Record, class Draws>
void ExchangeShuffle(Record* records, int32_t n, WorkList<uint64_t>& unmarked, Draws& stream) {
  Draws draws = stream;  // a local copy: the record stores cannot touch it
  if (n <= 64) {
    // One word of marks, kept in a register.
    uint64_t marks = n == 64 ? ~0ull : (1ull << n) - 1;
    while (marks != 0) {
      const int32_t j = std::countr_zero(marks);
      const int32_t r = IndexFrom(draws, n);
      std::swap(records[j], records[r]);
      marks &= ~(1ull << j);
      marks &= ~(1ull << r);
    }
    stream = draws;
    return;
  }
  const int32_t words = (n + 63) / 64;
  for (int32_t w = 0; w < words; ++w) {
    const int32_t bits = n - 64 * w;
    unmarked[w] = bits >= 64 ? ~0ull : (1ull << bits) - 1;
  }
  for (int32_t w = 0; w < words;) {
    if (unmarked[w] == 0) {
      ++w;
      continue;
    }
    const int32_t j = 64 * w + std::countr_zero(unmarked[w]);
    const int32_t r = IndexFrom(draws, n);
    std::swap(records[j], records[r]);
    unmarked[j >> 6] &= ~(1ull << (j & 63));
    unmarked[r >> 6] &= ~(1ull << (r & 63));
  }
  stream = draws;
}

}  // namespace vantorel
