#pragma once
// `vantorel-cli plot ...` runs vantorel-plot, the drawing program beside vantorel-cli,
// so that the runner itself never loads Qt.
namespace vantorel::cli {

// Replaces this process with vantorel-plot from this executable's directory, given the
// same arguments. Returns only if it cannot: after telling why, with the exit status.
int ExecPlot(char** argv);

}  // namespace vantorel::cli
