// Walks the minimal standard generator's whole cycle, all 2^31 - 2 states, and checks that
// the fast step gives the same next state as Schrage's method from every one of them, and
// that the passes' draws (formed a block at a time, each state as a product by a power
// of the multiplier) give every state of the cycle in the same order.
#include <cstdint>
#include <cstdio>

#include "Draws.h"
#include "PassesForTests.h"
#include "RandomStream.h"

int main() {
  using namespace vantorel;
  int32_t state = 1;
  uint64_t steps = 0;
  MinimalStandardDraws draws(state);
  do {
    const int32_t next = SchrageStep(state);
    if (MinimalStandardStep(state) != next) {
      std::printf("fast step differs from Schrage's method at state %d\n", state);
      return 1;
    }
    const int32_t position = draws.Position();
    if (draws.StateAt(position) != next) {
      std::printf("the passes' draws differ from the stream after state %d\n", state);
      return 1;
    }
    draws.TakeUpTo(position + 1);
    state = next;
    ++steps;
  } while (state != 1);
  if (steps != RandomStream::kPeriod) {
    std::printf("the cycle from state 1 has %llu states, not the full period\n",
                static_cast<unsigned long long>(steps));
    return 1;
  }
  std::printf("fast step equals Schrage's method, and the passes' draws the stream, on all %llu states\n",
              static_cast<unsigned long long>(steps));
  return 0;
}
