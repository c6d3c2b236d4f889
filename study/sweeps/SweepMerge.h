#pragma once
// The pieces of one sweep (the outputs of its shards) merged into one CSV sorted by task,
// with a record beside it.
//
// Every piece must start with the same sweep header, end with a complete row and have the
// record that a sweep writes beside it (PIECE.toml) with the same identity: pieces of
// different experiments are refused. Every row must be whole (the header's columns, a
// line break after it) and, with a plan, the row of its task in the sweep the records
// describe (its parameters, switches and starting state); a line that is no row, a task
// beyond the sweep's and a task found twice are refused; with `tasks`, so is a
// sweep that lacks any of the tasks 1 to `tasks`. The output is replaced only when the
// merge succeeds, and may be one of the pieces (it is read whole first); any other
// existing output or record is replaced only with `force`. A folder as the output is
// refused; a device or pipe is written into, without a lock or record. The record holds
// the pieces' experiment and a status that is complete only when every task is present.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantorel::study {

struct SweepSetup;

struct MergeRequest {
  std::string output;
  std::vector<std::string> pieces;  // at least one
  int64_t tasks = 0;                // the sweep's tasks, every one required; 0: not checked
  bool force = false;               // replace an existing output that is not one of the pieces
  // The sweep a record describes (its options read as `sweep --config RECORD` reads them):
  // with it, every row is checked against the task its number names in that plan.
  std::function<std::optional<std::string>(const std::string& record, SweepSetup& setup)> planOf;
};

struct MergeOutcome {
  int64_t rows = 0;          // tasks in the merged output
  std::string status;        // as the record says: "complete" or "incomplete: R of T tasks"
  bool writeFailed = false;  // the refusal is a write that failed, not the pieces
};

// Merges; returns why nothing (or, with outcome.writeFailed, not everything) was written.
std::optional<std::string> MergeSweep(const MergeRequest& request, MergeOutcome& outcome);

}  // namespace vantorel::study
