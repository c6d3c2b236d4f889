#pragma once
// The options of a sweep as given (by `vantorel-cli sweep`, by vantorel.sweep), before they
// are checked (see SweepSetup.h).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "AtomicFile.h"

#include "Institution.h"

namespace vantorel::study {

// The most tasks a sweep may have, and so the most replicates.
inline constexpr int64_t kMaxTasks = 1000000000;

struct SweepOptions {
  std::vector<std::string> modelValues;                         // one grid text per model option, in their order
  std::array<std::string, kInstitutionCount> startingSwitches;  // "on", "off" or "on,off" per institution
  std::vector<std::string> switchChanges;                       // the --switch texts
  std::vector<std::string> cases;                               // "NAME=VALUE,..." each: values that vary together
  int64_t replicates = 10;
  std::string seed = "1";
  std::string rng = "philox";
  std::string spacing;  // empty: the generator's default
  int32_t jobs = 1;     // set to the number of cores when the command is added
  std::string shard = "1/1";
  std::string output;
  bool resume = false;
  bool force = false;  // replace an existing summary and trajectories
  std::string config;  // the experiment file given with --config: an input, never replaced
  std::string trajectories;
  int32_t every = 1;
  bool perGroup = false;
  std::string trajectoriesCompression = "none";  // "none", "gz" or "zst": the trajectory files' compression
  int64_t burnIn = 0;
  std::string window;                   // FROM:TO, or empty: from the burn-in to the last generation
  std::vector<std::string> statistics;  // the --statistic expressions: own statistics (Statistics.h)
  bool dryRun = false;

  // True when the rows go to a named file rather than standard output.
  bool ToFile() const { return !output.empty() && output != "-" && !ToDevice(); }
  // True when the rows stream into a device or pipe named by --output (see IsStreamTarget).
  bool ToDevice() const { return !output.empty() && output != "-" && IsStreamTarget(output); }
};

}  // namespace vantorel::study
