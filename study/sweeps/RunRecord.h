#pragma once
// What a `run` writes besides its rows: the experiment for its record, and its output file,
// locked and written under a temporary name.
#include <cstdio>
#include <optional>
#include <string>

#include "AtomicFile.h"
#include "ExperimentRecord.h"
#include "OutputLock.h"
#include "RunOptions.h"
#include "RunSetup.h"

namespace vantorel::study {

// Everything that decides the rows, as the record and --config write it.
Experiment RunExperiment(const RunOptions& options, const RunSetup& setup);

// The output file while it is written: locked against a second writer, and written under
// a temporary name so that the final path keeps what it held until the rows are complete.
struct RunOutput {
  std::optional<OutputLock> lock;
  std::optional<AtomicFile> file;
};

// Standard output, a device, or the file under its lock and temporary name. Refuses, before
// any work, an output that is a folder, an output or record that is the --config file (or
// any other input, through any link), and an existing file or record without --force.
std::optional<std::string> OpenRunOutput(const RunOptions& options, RunOutput& output, std::FILE*& stream);

// Ends a run written to a file: the rows and the record beside them appear together or not
// at all. The record is written whole under a temporary name first; only then are the rows
// renamed into place, and the record after them. On failure the old files stay as they
// were and the message says why.
std::optional<std::string> CommitRunOutput(const RunOptions& options, RunOutput& output, const std::string& record);

}  // namespace vantorel::study
