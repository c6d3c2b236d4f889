#include "MergeCommand.h"

#include <CLI/CLI.hpp>

#include "Arguments.h"
#include "Messages.h"
#include "SweepGrid.h"

namespace vantorel::cli {

CLI::App* AddMergeCommand(CLI::App& app, study::MergeRequest& request) {
  CLI::App* merge = app.add_subcommand("merge", "Merge the outputs of a sweep's shards into one CSV sorted by task");
  merge->footer(
      "Every piece must be the output of a shard of the same sweep, with its record beside it, and end\n"
      "with a complete row. OUTPUT is replaced only when the merge succeeds and may be one of the\n"
      "pieces (any other existing OUTPUT needs --force); OUTPUT.toml receives the merged record,\n"
      "complete only when every task is present.");
  merge
      ->add_option("-n,--tasks", request.tasks,
                   "the sweep's number of tasks (`vantorel-cli sweep ... --dry-run` prints it): refuse a merge "
                   "that lacks any")
      ->type_name("TASKS")
      ->transform(WholeNumber("-n", 1, study::kMaxTasks));
  merge->add_option("output", request.output, "the merged CSV to write")->required()->type_name("OUTPUT");
  merge->add_option("pieces", request.pieces, "the shards' outputs")->required()->type_name("PIECE");
  merge->add_flag("--force", request.force, "replace OUTPUT (and its record) if it exists and is not a piece");
  return merge;
}

int ExecuteMerge(const study::MergeRequest& request) {
  study::MergeOutcome outcome;
  if (auto problem = study::MergeSweep(request, outcome)) {
    if (outcome.writeFailed) {
      Tell(*problem);
      return 1;
    }
    return Refuse(*problem);
  }
  return 0;
}

}  // namespace vantorel::cli
