#pragma once
// How a result is being made: the command line, the program, the host and the times,
// for the record beside the result.
#include <cstdint>
#include <string>
#include <vector>

#include "ExperimentRecord.h"

namespace vantorel::study {

// Keeps the command line as the user typed it (a front end's main calls this first).
void RememberCommandLine(int argc, char** argv);
const std::vector<std::string>& CommandLine();

// A provenance started now, for `tasksTotal` tasks, with status "running".
Provenance StartProvenance(int64_t tasksTotal);

}  // namespace vantorel::study
