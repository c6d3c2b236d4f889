#pragma once
// --resume: what the output of an earlier, stopped run of the same sweep already holds,
// so that only the missing tasks run and their rows follow the complete ones.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SweepOptions.h"
#include "SweepSetup.h"

namespace vantorel::study {

struct ExistingRows {
  bool hasHeader = false;       // false: the file is missing, empty or cut inside the header
  uintmax_t completeBytes = 0;  // the header and the complete rows (of the text, decompressed); a cut last row follows
  std::vector<bool> done;       // by slot in the shard; empty when not resuming
  int64_t doneCount = 0;
};

// Checks one row of a sweep's output (without its newline) against the sweep: a task
// number of the sweep, the task's parameters, switches and starting state as the sweep
// plans them, and every column. Sets `number`; on failure returns why.
std::optional<std::string> CheckTaskRow(std::string_view line, const SweepSetup& setup, int64_t& number);

// Reads `path` (a missing file holds nothing yet), compressed as its name says; a
// compressed file cut inside its data is read up to the cut, as a plain file cut inside a
// row is. Refuses, with a one-line message naming the line, a file whose header or any
// complete row is not of this sweep and shard, and corrupt compressed data.
std::optional<std::string> ReadExistingRows(const std::string& path, const SweepSetup& setup, ExistingRows& existing);

// Standard output, a device, or the file: appended to after its complete rows when
// resuming, emptied otherwise; the file itself is locked while it is written. A compressed
// file (.gz, .zst) being resumed is replaced by one that holds its whole rows as one whole
// compressed stream, and appended to after that stream.
std::optional<std::string> OpenSweepOutput(const SweepOptions& options, const ExistingRows& existing, std::FILE*& file);

}  // namespace vantorel::study
