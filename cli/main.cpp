// vantorel-cli: the model from the command line, for studies too long or too many for a window.
#include <algorithm>

#include <CLI/CLI.hpp>

#include "ConfigExpansion.h"
#include "Provenance.h"

#include "Messages.h"
#include "RunCommand.h"
#include "SweepCommand.h"
#ifdef VANTOREL_WITH_PLOT
#include "PlotCommand.h"
#endif

int main(int argc, char** argv) {
  CLI::App app{"Vantorel headless runner: the altruism and institutions model from the command line",
               "vantorel-cli"};
  app.require_subcommand(1);
  vantorel::cli::RunOptions runOptions;
  const CLI::App* run = vantorel::cli::AddRunCommand(app, runOptions);
  vantorel::cli::SweepOptions sweepOptions;
  const CLI::App* sweep = vantorel::cli::AddSweepCommand(app, sweepOptions);
#ifdef VANTOREL_WITH_PLOT
  vantorel::cli::PlotOptions plotOptions;
  const CLI::App* plot = vantorel::cli::AddPlotCommand(app, plotOptions);
#endif
  vantorel::cli::RememberCommandLine(argc, argv);
  std::string error;
  auto args = vantorel::cli::ExpandConfig(app, argc, argv, error);
  if (!args) return vantorel::cli::Refuse(error);
  std::reverse(args->begin(), args->end());  // the order CLI11 takes a vector in
  try {
    app.parse(*args);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);
    return vantorel::cli::Refuse(e.what());
  }
  if (run->parsed()) return vantorel::cli::ExecuteRun(runOptions);
  if (sweep->parsed()) return vantorel::cli::ExecuteSweep(sweepOptions);
#ifdef VANTOREL_WITH_PLOT
  if (plot->parsed()) return vantorel::cli::ExecutePlot(plotOptions);
#endif
  return 0;
}
