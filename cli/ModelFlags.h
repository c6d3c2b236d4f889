#pragma once
// The model options on a command's command line: run takes one value each, sweep a list.
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace vantorel::cli {

enum class ModelValues { Single, Grid };

// Adds every model option to `command`, each bound to its text in `texts`, which is set
// to the defaults here and must not change size afterwards.
void AddModelOptions(CLI::App& command, ModelValues form, std::vector<std::string>& texts);

}  // namespace vantorel::cli
