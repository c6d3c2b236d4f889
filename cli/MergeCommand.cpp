/*
 * Defines the merge subcommand, runs it, and gives the merge a way to rebuild a sweep's plan from
 * a piece's record. Parsing fills the caller's MergeRequest through bound options; ExecuteMerge
 * then copies it and adds SweepPlanOf as the plan reader before calling MergeSweep. SweepPlanOf
 * replays a record through the sweep command's own option definitions and preparation.
 */
#include "MergeCommand.h"

#include <CLI/CLI.hpp>

#include <algorithm>

#include "Arguments.h"
#include "ConfigExpansion.h"
#include "Messages.h"
#include "SweepCommand.h"
#include "SweepGrid.h"
#include "SweepSetup.h"

namespace vantorel::cli {
namespace {

// The sweep a piece's record describes, read as `sweep --config RECORD` would read it.
std::optional<std::string> SweepPlanOf(const std::string& record, study::SweepSetup& setup) {
  // Parser and options are fresh for each record, so nothing one piece's record sets carries over
  // to the next.
  CLI::App app;
  study::SweepOptions options;
  AddSweepCommand(app, options);
  std::vector<std::string> words{"vantorel-cli", "sweep", "--config", record};
  std::vector<char*> argv;
  // The pointers refer into `words`, which must not grow or shrink until ExpandConfig has
  // returned.
  for (std::string& word : words) argv.push_back(word.data());
  std::string error;
  auto args = ExpandConfig(app, static_cast<int>(argv.size()), argv.data(), error);
  if (!args) return error;
  // CLI11's vector overload of parse takes its arguments from the back, so the command has to end
  // up last.
  std::reverse(args->begin(), args->end());
  try {
    app.parse(*args);
  } catch (const CLI::ParseError& e) {
    return record + ": " + DescribeParseError(e);
  }
  if (auto problem = study::PrepareSweep(options, setup)) return record + ": " + *problem;
  return std::nullopt;
}

}  // namespace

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

int ExecuteMerge(const study::MergeRequest& given) {
  study::MergeRequest request = given;
  request.planOf = SweepPlanOf;
  study::MergeOutcome outcome;
  if (auto problem = study::MergeSweep(request, outcome)) {
    // Only a failed write gives status 1; every other problem is bad input and goes through Refuse
    // for 2.
    if (outcome.writeFailed) {
      Tell(*problem);
      return 1;
    }
    return Refuse(*problem);
  }
  return 0;
}

}  // namespace vantorel::cli
