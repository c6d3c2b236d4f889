// vantorel-plot: the pictures of `vantorel-cli plot`, which runs this program with its
// own arguments (`plot ...`) so that only drawing loads Qt.
#include <CLI/CLI.hpp>

#include "Arguments.h"
#include "Messages.h"
#include "PlotCommand.h"

int main(int argc, char** argv) {
  CLI::App app{"Vantorel pictures", "vantorel-cli"};
  app.require_subcommand(1);
  vantorel::cli::PlotOptions options;
  CLI::App* plot = vantorel::cli::AddPlotCommand(app, options);
  // Unknown arguments are answered with the nearest known name, as the runner does.
  app.allow_extras();
  plot->allow_extras();
  const auto unknown = [&] {
    if (!app.remaining().empty()) return vantorel::cli::DescribeUnknown(app, app.remaining());
    if (!plot->remaining().empty()) return vantorel::cli::DescribeUnknown(*plot, plot->remaining());
    return std::string();
  };
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);
    const std::string message = unknown();
    return vantorel::cli::Refuse(message.empty() ? vantorel::cli::DescribeParseError(e) : message);
  }
  if (const std::string message = unknown(); !message.empty()) return vantorel::cli::Refuse(message);
  return vantorel::cli::ExecutePlot(options);
}
