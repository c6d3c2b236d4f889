#pragma once
// What a `run` writes besides its rows: the experiment for its record, and its output file
// with the record beside it.
#include <cstdio>
#include <optional>
#include <string>

#include "ExperimentRecord.h"
#include "RunOptions.h"
#include "RunSetup.h"
#include "StagedFiles.h"

namespace vantorel::study {

// Everything that decides the rows, as the record and --config write it.
Experiment RunExperiment(const RunOptions& options, const RunSetup& setup);

// Standard output, or a device or file under the one write-and-replace policy
// (StagedFiles): the file locked against a second writer and written under a temporary
// name, so that the final path keeps what it held until the rows are complete. Refuses,
// before any work, an output that is a folder, an output or record that is the --config
// file (or any other input, through any link), and an existing file or record without
// --force. `stream` is where the rows go: a device's is the caller's to close, a file's is
// handed back to `files` (RowWriter::Release) for CommitRunOutput.
std::optional<std::string> OpenRunOutput(const RunOptions& options, StagedFiles& files, std::FILE*& stream);

// Ends a run written to a file: the rows and the record beside them appear together or not
// at all. The record is written whole under a temporary name first; only then are the rows
// renamed into place, and the record after them. On failure the old files stay as they
// were and the message says why.
std::optional<std::string> CommitRunOutput(const RunOptions& options, StagedFiles& files, const std::string& record);

}  // namespace vantorel::study
