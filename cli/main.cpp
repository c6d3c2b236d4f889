// vantorel-cli: the model from the command line, for studies too long or too many for a window.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <vector>

#include "Arguments.h"
#include "BuildInfo.h"
#include "ConfigExpansion.h"
#include "Messages.h"
#include "Provenance.h"
#include "RunCommand.h"
#include "SweepCommand.h"
#ifdef VANTOREL_WITH_PLOT
#include "PlotCommand.h"
#endif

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

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Vantorel headless runner: the altruism and institutions model from the command line",
               "vantorel-cli"};
  app.require_subcommand(1);
  app.set_version_flag("--version", [] { return vantorel::study::VersionLine(); },
                       "Print the version, the commit it was built from and the compiler, then exit");
  vantorel::cli::RunOptions runOptions;
  CLI::App* run = vantorel::cli::AddRunCommand(app, runOptions);
  vantorel::cli::SweepOptions sweepOptions;
  CLI::App* sweep = vantorel::cli::AddSweepCommand(app, sweepOptions);
  std::vector<CLI::App*> commands{run, sweep};
#ifdef VANTOREL_WITH_PLOT
  vantorel::cli::PlotOptions plotOptions;
  CLI::App* plot = vantorel::cli::AddPlotCommand(app, plotOptions);
  commands.push_back(plot);
#endif
  // Unknown arguments are kept rather than refused by CLI11, to be answered with the
  // nearest known name.
  app.allow_extras();
  for (CLI::App* command : commands) command->allow_extras();
  vantorel::cli::RememberCommandLine(argc, argv);
  std::string error;
  auto args = vantorel::cli::ExpandConfig(app, argc, argv, error);
  if (!args) return vantorel::cli::Refuse(error);
  std::reverse(args->begin(), args->end());  // the order CLI11 takes a vector in
  try {
    app.parse(*args);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);
    const std::string unknown = FirstUnknown(app, commands);
    return vantorel::cli::Refuse(unknown.empty() ? std::string(e.what()) : unknown);
  }
  if (const std::string unknown = FirstUnknown(app, commands); !unknown.empty()) return vantorel::cli::Refuse(unknown);
  if (run->parsed()) return vantorel::cli::ExecuteRun(runOptions);
  if (sweep->parsed()) return vantorel::cli::ExecuteSweep(sweepOptions);
#ifdef VANTOREL_WITH_PLOT
  if (plot->parsed()) return vantorel::cli::ExecutePlot(plotOptions);
#endif
  return 0;
}
