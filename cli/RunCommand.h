#pragma once
// `vantorel-cli run`: one or more consecutive runs in one random stream, written as CSV.
#include <CLI/CLI.hpp>

#include "RunOptions.h"

namespace vantorel::cli {

CLI::App* AddRunCommand(CLI::App& app, study::RunOptions& options);

// Returns the process's exit status: 0, 1 (output could not be written), 2 (bad input)
// or 130 (interrupted).
int ExecuteRun(const study::RunOptions& options);

}  // namespace vantorel::cli
