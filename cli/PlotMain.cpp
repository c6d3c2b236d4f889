// vantorel-plot: the pictures of `vantorel-cli plot`, which runs this program with its
// own arguments (`plot ...`) so that only drawing loads Qt.
#include <CLI/CLI.hpp>

#include "Messages.h"
#include "PlotCommand.h"

int main(int argc, char** argv) {
  CLI::App app{"Vantorel pictures", "vantorel-cli"};
  app.require_subcommand(1);
  vantorel::cli::PlotOptions options;
  vantorel::cli::AddPlotCommand(app, options);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);
    return vantorel::cli::Refuse(e.what());
  }
  return vantorel::cli::ExecutePlot(options);
}
