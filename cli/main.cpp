// vantorel-cli: the model from the command line, for studies too long or too many for a window.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Arguments.h"
#include "BuildInfo.h"
#include "ConfigExpansion.h"
#include "MergeCommand.h"
#include "Messages.h"
#include "PlotLauncher.h"
#include "Provenance.h"
#include "RunCommand.h"
#include "SummarizeCommand.h"
#include "SweepCommand.h"

namespace {

// The message for the first argument that the program or the command given did not take;
// empty if it took them all.
std::string FirstUnknown(const CLI::App& app, const std::vector<CLI::App*>& commands) {
  if (!app.remaining().empty()) return vantorel::cli::DescribeUnknown(app, app.remaining());
  for (const CLI::App* command : commands) {
    if (command->parsed() && !command->remaining().empty()) {
      return vantorel::cli::DescribeUnknown(*command, command->remaining());
    }
  }
  return {};
}

// The experiment file named by --config FILE or --config=FILE, or nothing: an input of
// the command, which its outputs may not replace.
std::string ConfigFileGiven(int argc, char** argv) {
  std::string path;
  for (int i = 2; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--config" && i + 1 < argc) path = argv[++i];
    if (word.rfind("--config=", 0) == 0) path = word.substr(9);
  }
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  // Pictures are drawn by vantorel-plot, with Qt; the runner does not load it.
  if (argc > 1 && std::strcmp(argv[1], "plot") == 0) return vantorel::cli::ExecPlot(argv);
  CLI::App app{"Vantorel headless runner: the altruism and institutions model from the command line", "vantorel-cli"};
  app.require_subcommand(1);
  app.set_version_flag(
      "--version", [] { return vantorel::study::VersionLine(); },
      "Print the version, the commit it was built from and the compiler, then exit");
  vantorel::study::RunOptions runOptions;
  CLI::App* run = vantorel::cli::AddRunCommand(app, runOptions);
  vantorel::study::SweepOptions sweepOptions;
  CLI::App* sweep = vantorel::cli::AddSweepCommand(app, sweepOptions);
  vantorel::cli::SummarizeOptions summarizeOptions;
  CLI::App* summarize = vantorel::cli::AddSummarizeCommand(app, summarizeOptions);
  vantorel::study::MergeRequest mergeRequest;
  CLI::App* merge = vantorel::cli::AddMergeCommand(app, mergeRequest);
  std::vector<CLI::App*> commands{run, sweep, summarize, merge};
  // Listed for --help; `plot` never gets here (see above).
  app.add_subcommand("plot",
                     "Draw a run's trajectories, a sweep summary or a per-group file as PNG or SVG "
                     "(see `vantorel-cli plot --help`)");
  // Unknown arguments are kept rather than refused by CLI11, to be answered with the
  // nearest known name.
  app.allow_extras();
  for (CLI::App* command : commands) command->allow_extras();
  vantorel::study::RememberCommandLine(argc, argv);
  std::string error;
  auto args = vantorel::cli::ExpandConfig(app, argc, argv, error);
  if (!args) return vantorel::cli::Refuse(error);
  if (auto problem = vantorel::cli::RepeatedOrEmpty(app, *args)) return vantorel::cli::Refuse(*problem);
  std::reverse(args->begin(), args->end());  // the order CLI11 takes a vector in
  try {
    app.parse(*args);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);
    const std::string unknown = FirstUnknown(app, commands);
    return vantorel::cli::Refuse(unknown.empty() ? vantorel::cli::DescribeParseError(e) : unknown);
  }
  if (const std::string unknown = FirstUnknown(app, commands); !unknown.empty()) return vantorel::cli::Refuse(unknown);
  runOptions.config = sweepOptions.config = ConfigFileGiven(argc, argv);
  if (run->parsed()) return vantorel::cli::ExecuteRun(runOptions);
  if (sweep->parsed()) return vantorel::cli::ExecuteSweep(sweepOptions);
  if (summarize->parsed()) return vantorel::cli::ExecuteSummarize(summarizeOptions);
  if (merge->parsed()) return vantorel::cli::ExecuteMerge(mergeRequest);
  return 0;
}
