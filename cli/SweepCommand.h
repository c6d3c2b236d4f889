#pragma once
// `vantorel-cli sweep`: many independent runs over a parameter grid, one summary row each.
#include "SweepOptions.h"

namespace CLI {
class App;
}  // namespace CLI

namespace vantorel::cli {

CLI::App* AddSweepCommand(CLI::App& app, study::SweepOptions& options);

// Returns the process's exit status: 0, 1 (output could not be written), 2 (bad input)
// or 130 (interrupted).
int ExecuteSweep(const study::SweepOptions& options);

}  // namespace vantorel::cli
