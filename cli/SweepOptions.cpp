/*
 * Declares the `sweep` subcommand: its help text, its flags and the field of SweepOptions that
 * each one fills. Nothing is computed here, since CLI11 keeps references to the fields and writes
 * them only when the application is parsed. Values already in `options` therefore act as the
 * defaults, and those captured for --help are read while the option is being registered. Grid
 * texts, the shard and the cases are stored as typed, to be interpreted after parsing.
 */
#include "SweepOptions.h"

#include <algorithm>
#include <thread>

#include <CLI/CLI.hpp>

#include "ConfigExpansion.h"
#include "Arguments.h"
#include "ModelFlags.h"
#include "Provenance.h"
#include "SweepGrid.h"

namespace vantorel::cli {

// `options` must stay alive and in place until parsing is over, because the registered options
// write straight into it. The returned subcommand is owned by `app`.
CLI::App* AddSweepCommand(CLI::App& app, SweepOptions& options) {
  CLI::App* sweep = app.add_subcommand(
      "sweep", "Run independent tasks over a parameter grid and write one summary row per task as CSV");
  sweep->footer(
      "Each model option takes a value, a comma list (--migration 0,0.1,0.2) or a range\n"
      "START:END:STEP (--migration 0:0.3:0.05, END included when it lands on a step); list\n"
      "items may be ranges. Tasks are the product of the options in the order above, the\n"
      "last varying fastest, then the replicates.");
  AddModelOptions(*sweep, ModelValues::Grid, options.modelValues);
  AddInstitutionOptions(*sweep, ModelValues::Grid, options.boxes, options.switches);
  sweep->add_option("--replicates", options.replicates, "runs per grid point")
      ->type_name("N")
      ->transform(WholeNumber("--replicates", 1, study::kMaxTasks))
      ->capture_default_str();
  sweep->add_option("--seed", options.seed, "stream state from which the tasks' streams are cut")
      ->type_name("S")
      ->capture_default_str();
  sweep->add_option("--rng", options.rng, "random generator: minstd, splitmix64 or philox")
      ->check(CLI::IsMember({"minstd", "splitmix64", "philox"}))
      ->capture_default_str();
  sweep
      ->add_option("--stream-spacing", options.spacing,
                   "draws between the starting states of consecutive tasks (default: 134217728 for minstd, "
                   "1099511627776 for splitmix64; philox needs none)")
      ->type_name("K");
  // Must be set before the option below is registered, as capture_default_str reads the field at
  // that moment to show it in --help.
  options.jobs = UsableCores();  // the cores this process may run on: a job's share of a node
  sweep->add_option("--jobs", options.jobs, "tasks run at the same time (default: the cores this process may use)")
      ->type_name("N")
      ->transform(WholeNumber("--jobs", 1, INT32_MAX))
      ->capture_default_str();
  sweep->add_option("--shard", options.shard, "run only the K-th of N slices of the tasks")
      ->type_name("K/N")
      ->capture_default_str();
  sweep->add_option("--output", options.output, "CSV file to write (default: standard output)")->type_name("FILE");
  sweep->add_flag("--resume", options.resume, "keep the rows already in --output and run only the missing tasks");
  sweep->add_flag("--force", options.force, "replace an existing --output and the files in --trajectories");
  sweep->add_option("--trajectories", options.trajectories, "also write each task's population rows to DIR/task-N.csv")
      ->type_name("DIR");
  // The lower bound of 1 matters because the trajectory writer takes the generation modulo this
  // value. With K = 50 and 120 generations, the rows kept are 0, 50, 100 and 119.
  sweep->add_option("--every", options.every, "trajectory rows: generations that are multiples of K, and the last")
      ->type_name("K")
      ->transform(WholeNumber("--every", 1, INT32_MAX))
      ->capture_default_str();
  AddConfigOption(*sweep);
  // Each --case takes exactly one argument. The target holds several values, and without
  // allow_extra_args(false) CLI11 would go on to collect the words after it as further cases.
  sweep
      ->add_option("--case", options.cases,
                   "a case: values that vary together, e.g. segmentation=on,tax=on (repeatable); the tasks are "
                   "the cases times the grid")
      ->type_name("NAME=VALUE,...")
      ->allow_extra_args(false);
  sweep->add_flag("--per-group", options.perGroup, "trajectories: one row per group, as `run --per-group` writes");
  sweep->add_option("--burn-in", options.burnIn, "statistics over generations G and later (counted from 0)")
      ->type_name("G")
      ->capture_default_str();
  sweep->add_flag("--dry-run", options.dryRun, "check everything and print the number of tasks to run, then stop");
  return sweep;
}

}  // namespace vantorel::cli
