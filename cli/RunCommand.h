#pragma once
// `vantorel-cli run`: one or more consecutive runs in one random stream, written as CSV.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "AtomicFile.h"

#include <CLI/CLI.hpp>

#include "Institution.h"

namespace vantorel::cli {

struct RunOptions {
  std::vector<std::string> modelValues;              // one text per model option, in their order
  std::array<std::string, kInstitutionCount> boxes;  // "on" or "off" per institution
  std::vector<std::string> switches;
  std::string streamState = "1";
  std::string rng = "minstd";
  int32_t runs = 1;
  int32_t every = 1;
  bool perGroup = false;
  std::string output;
  bool force = false;  // replace an existing output file

  // True when the rows go to a named file rather than standard output.
  bool ToFile() const { return !output.empty() && output != "-" && !ToDevice(); }
  // True when the rows stream into a device or pipe named by --output (see IsStreamTarget).
  bool ToDevice() const { return !output.empty() && output != "-" && study::IsStreamTarget(output); }
};

CLI::App* AddRunCommand(CLI::App& app, RunOptions& options);

// Returns the process's exit status: 0, 1 (output could not be written), 2 (bad input)
// or 130 (interrupted).
int ExecuteRun(const RunOptions& options);

}  // namespace vantorel::cli
