#pragma once
// `vantorel-cli merge`: the outputs of a sweep's shards merged into one CSV sorted by task
// (see SweepMerge.h).
#include "SweepMerge.h"

namespace CLI {
class App;
}  // namespace CLI

namespace vantorel::cli {

CLI::App* AddMergeCommand(CLI::App& app, study::MergeRequest& request);

// Returns the process's exit status: 0, 1 (the output could not be written) or 2 (bad
// input).
int ExecuteMerge(const study::MergeRequest& request);

}  // namespace vantorel::cli
