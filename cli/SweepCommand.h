#pragma once
// `vantorel-cli sweep`: many independent runs over a parameter grid, one summary row each.
#include <cstdint>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace vantorel::cli {

struct SweepOptions {
  std::vector<std::string> modelValues;  // one grid text per model option, in their order
  std::string segmentation = "off";
  std::string tax = "off";
  std::vector<std::string> switches;
  int64_t replicates = 10;
  std::string seed = "1";
  std::string rng = "minstd";
  std::string spacing;  // empty: the generator's default
  int32_t jobs = 1;     // set to the number of cores when the command is added
  std::string shard = "1/1";
  std::string output;
  bool resume = false;
  std::string trajectories;
  int32_t every = 1;
  bool dryRun = false;
};

CLI::App* AddSweepCommand(CLI::App& app, SweepOptions& options);

// Returns the process's exit status: 0, 1 (output could not be written), 2 (bad input)
// or 130 (interrupted).
int ExecuteSweep(SweepOptions& options);

}  // namespace vantorel::cli
