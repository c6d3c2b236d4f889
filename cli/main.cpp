// vantorel-cli: the model from the command line, for studies too long or too many for a window.
#include <cstring>

#include <CLI/CLI.hpp>

#include "Messages.h"
#include "PlotLauncher.h"
#include "RunCommand.h"
#include "SummarizeCommand.h"
#include "SweepCommand.h"

int main(int argc, char** argv) {
  // Pictures are drawn by vantorel-plot, with Qt; the runner does not load it.
  if (argc > 1 && std::strcmp(argv[1], "plot") == 0) return vantorel::cli::ExecPlot(argv);
  CLI::App app{"Vantorel headless runner: the altruism and institutions model from the command line",
               "vantorel-cli"};
  app.require_subcommand(1);
  vantorel::cli::RunOptions runOptions;
  const CLI::App* run = vantorel::cli::AddRunCommand(app, runOptions);
  vantorel::cli::SweepOptions sweepOptions;
  const CLI::App* sweep = vantorel::cli::AddSweepCommand(app, sweepOptions);
  vantorel::cli::SummarizeOptions summarizeOptions;
  const CLI::App* summarize = vantorel::cli::AddSummarizeCommand(app, summarizeOptions);
  // Listed for --help; `plot` never gets here (see above).
  app.add_subcommand("plot", "Draw a run's trajectories, a sweep summary or a per-group file as PNG or SVG "
                             "(see `vantorel-cli plot --help`)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);
    return vantorel::cli::Refuse(e.what());
  }
  if (run->parsed()) return vantorel::cli::ExecuteRun(runOptions);
  if (sweep->parsed()) return vantorel::cli::ExecuteSweep(sweepOptions);
  if (summarize->parsed()) return vantorel::cli::ExecuteSummarize(summarizeOptions);
  return 0;
}
