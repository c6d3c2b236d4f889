#pragma once
// The model options on a command's command line: run takes one value each, sweep a list.
#include <array>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "Institution.h"

namespace vantorel::cli {

enum class ModelValues { Single, Grid };

// Adds every model option to `command`, each bound to its text in `texts`, which is set
// to the defaults here and must not change size afterwards.
void AddModelOptions(CLI::App& command, ModelValues form, std::vector<std::string>& texts);

// Adds an option per institution for whether it is on at the start (--segmentation, --tax): "on"
// or "off" for run, also "on,off" for sweep; and --switch, the changes during a run.
void AddInstitutionOptions(CLI::App& command, ModelValues form,
                           std::array<std::string, kInstitutionCount>& startingSwitches,
                           std::vector<std::string>& switchChanges);

}  // namespace vantorel::cli
