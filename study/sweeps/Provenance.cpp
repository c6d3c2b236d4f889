/*
 * Keeps the program's arguments in one process-wide list and copies them into each new provenance.
 * RememberCommandLine has to run before StartProvenance, or the recorded command line is empty.
 */
#include "Provenance.h"

#include "BuildInfo.h"
#include "OutputLock.h"
#include "UsableCores.h"

namespace vantorel::study {
namespace {

std::vector<std::string>& StoredCommandLine() {
  static std::vector<std::string> words;
  return words;
}

}  // namespace

void RememberCommandLine(int argc, char** argv) { StoredCommandLine().assign(argv, argv + argc); }

const std::vector<std::string>& CommandLine() { return StoredCommandLine(); }

Provenance StartProvenance(int64_t tasksTotal) {
  Provenance p;
  p.version = VersionLine();
  p.commandLine = CommandLine();
  p.host = HostName();
  p.cores = UsableCores();
  p.started = UtcNow();
  p.tasksTotal = tasksTotal;
  // The end time stays empty and tasksDone 0 until the caller sets them.
  p.status = "running";
  return p;
}

}  // namespace vantorel::study
