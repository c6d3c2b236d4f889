#include "Interrupt.h"

#include <atomic>
#include <csignal>

namespace vantorel::cli {
namespace {

// Read by the sweep's worker threads as well: a lock-free atomic, which a signal handler
// may set.
std::atomic<int> interrupted{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnInterrupt(int) { interrupted.store(1, std::memory_order_relaxed); }

}  // namespace

void InstallInterruptHandler() {
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  std::signal(SIGHUP, OnInterrupt);  // a closed terminal or ssh session: end as for Ctrl-C
}

bool InterruptRequested() { return interrupted.load(std::memory_order_relaxed) != 0; }

}  // namespace vantorel::cli
