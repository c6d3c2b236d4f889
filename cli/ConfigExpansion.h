#pragma once
// --config FILE: the options kept in an experiment file (or a result's record) are read
// as if they stood on the command line, before the options that do.
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace vantorel::cli {

// The arguments to parse, without the program's name: the command, the file's options
// that the command line does not give, then the command line's own. Nothing, with
// `error` set, when the file cannot be used.
// Adds --config FILE to a command's help (the file is read before parsing: ExpandConfig).
void AddConfigOption(CLI::App& command);

std::optional<std::vector<std::string>> ExpandConfig(const CLI::App& app, int argc, char** argv, std::string& error);

}  // namespace vantorel::cli
