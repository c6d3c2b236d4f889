/*
 * Gathers the facts about this process that go into a provenance record. StartProvenance copies
 * the stored command line, so RememberCommandLine must have run before it, or the record's command
 * line is empty.
 */
#include "Provenance.h"

#include <sched.h>

#include <algorithm>
#include <thread>

#include "BuildInfo.h"

namespace vantorel::cli {
namespace {

std::vector<std::string>& StoredCommandLine() {
  static std::vector<std::string> words;
  return words;
}

}  // namespace

void RememberCommandLine(int argc, char** argv) { StoredCommandLine().assign(argv, argv + argc); }

const std::vector<std::string>& CommandLine() { return StoredCommandLine(); }

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // A failed call, for instance on a machine with more processors than cpu_set_t holds, falls
  // through to the hardware count.
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  // hardware_concurrency may return 0 when the count is unknown; the result is then 1.
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

std::string VersionText() { return study::VersionLine(); }

study::Provenance StartProvenance(int64_t tasksTotal) {
  study::Provenance p;
  p.version = VersionText();
  p.commandLine = CommandLine();
  p.host = study::HostName();
  p.cores = UsableCores();
  p.started = study::UtcNow();
  p.tasksTotal = tasksTotal;
  p.status = "running";
  return p;
}

}  // namespace vantorel::cli
