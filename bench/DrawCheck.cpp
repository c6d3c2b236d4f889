// Walks the minimal standard generator's whole cycle, all 2^31 - 2 states, and checks that
// the fast step gives the same next state as Schrage's method from every one of them, and
// that the step four places ahead (the product by 48271^4 that the passes' draws use)
// gives the state four steps on from every one of them but the cycle's last three.
#include <cstdint>
#include <cstdio>

#include "Draws.h"
#include "RandomStream.h"

int main() {
  using namespace vantorel;
  int32_t state = 1;
  uint64_t steps = 0;
  int32_t ring[4] = {};  // ring[k % 4] holds state k of the cycle for the last four k
  do {
    ring[steps % 4] = state;
    const int32_t next = SchrageStep(state);
    if (MinimalStandardStep(state) != next) {
      std::printf("fast step differs from Schrage's method at state %d\n", state);
      return 1;
    }
    if (steps >= 3 && MinimalStandardProduct(ring[(steps + 1) % 4], MinimalStandardDraws::kStepAhead) != next) {
      std::printf("the step four ahead differs from four steps at state %d\n", ring[(steps + 1) % 4]);
      return 1;
    }
    state = next;
    ++steps;
  } while (state != 1);
  if (steps != RandomStream::kPeriod) {
    std::printf("the cycle from state 1 has %llu states, not the full period\n",
                static_cast<unsigned long long>(steps));
    return 1;
  }
  std::printf("fast step equals Schrage's method, and the step four ahead four steps, on all %llu states\n", static_cast<unsigned long long>(steps));
  return 0;
}
