#pragma once
// A sweep's experiment file read into its options without a command-line parser, for front
// ends other than the runner: the same keys, turned into the same arguments by
// ConfigArguments and read by the runner's rules, so that a file makes the same sweep in
// every front end.
#include <optional>
#include <string>
#include <vector>

#include "ConfigFile.h"
#include "SweepOptions.h"

namespace vantorel::study {

// The options of `vantorel-cli sweep` as given by nothing: every model option at its
// default, every institution off at the start, the generator, seed and replicates of the
// runner's defaults, and as many jobs as this process has cores.
SweepOptions DefaultSweepOptions();

// The keys an experiment file for a sweep may hold (the sweep's long options) and how
// each takes its value.
std::vector<ConfigKey> SweepFileKeys();

// Sets the option `name` (a key of SweepFileKeys) from `value` as the runner reads it: the
// grid text of a model option or of an institution's starting switch as given, a whole
// number by WholeNumber.h, a generator by its name; a switch change or a case is added; a
// flag is set whatever the value.
// Returns the problem in the runner's words.
std::optional<std::string> SetSweepOption(const std::string& name, const std::string& value, SweepOptions& options);

// Reads the file at `path` over `options`: the keys it holds replace their options, the
// switch changes and cases it lists replace theirs. A key whose value the runner would refuse
// (a --replicates of 0, an unknown --rng) is refused in the runner's words; everything
// else is checked by PrepareSweep as it is for the runner. Returns the first problem.
std::optional<std::string> ReadSweepFile(const std::string& path, SweepOptions& options);

}  // namespace vantorel::study
