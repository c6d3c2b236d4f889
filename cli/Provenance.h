#pragma once
// How a result is being made: the command line, the program, the host and the times,
// for the record beside the result.
#include <string>
#include <vector>

#include "ExperimentRecord.h"

namespace vantorel::cli {

// Keeps the command line as the user typed it (main calls this first).
void RememberCommandLine(int argc, char** argv);
const std::vector<std::string>& CommandLine();

// The number of cores this process may run on (a job's share of a node, not the node).
int UsableCores();

// "vantorel 0.5.0 (commit ..., compiler)".
std::string VersionText();

// A provenance started now, for `tasksTotal` tasks, with status "running".
study::Provenance StartProvenance(int64_t tasksTotal);

}  // namespace vantorel::cli
