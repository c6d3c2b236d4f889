// vantorel-cli: the model from the command line, for studies too long or too many for a window.
#include <cstdio>

#include <CLI/CLI.hpp>

#include "RunCommand.h"

int main(int argc, char** argv) {
  CLI::App app{"Vantorel headless runner: the altruism and institutions model from the command line",
               "vantorel-cli"};
  app.require_subcommand(1);
  vantorel::cli::RunOptions runOptions;
  const CLI::App* run = vantorel::cli::AddRunCommand(app, runOptions);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);
    std::fprintf(stderr, "vantorel-cli: %s\n", e.what());
    return 2;
  }
  if (run->parsed()) return vantorel::cli::ExecuteRun(runOptions);
  return 0;
}
