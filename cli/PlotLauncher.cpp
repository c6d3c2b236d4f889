/*
 * Finds the running executable through /proc/self/exe and replaces the process with the plotter in
 * the same directory, so control comes back only on failure.
 */
#include "PlotLauncher.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "Messages.h"

namespace vantorel::cli {

int ExecPlot(char** argv) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    Tell("plot: cannot find this program's directory (" + error.message() + ")");
    return 1;
  }
  const std::string plotter = (self.parent_path() / "vantorel-plot").string();
  execv(plotter.c_str(), argv);
  // Saved at once, because building the message allocates memory and may change errno before
  // strerror and the ENOENT test use it.
  const int reason = errno;
  Tell("plot: cannot run " + plotter + " (" + std::strerror(reason) + ")" +
       (reason == ENOENT ? "; pictures need vantorel-plot beside vantorel-cli, which a build without the app "
                           "(-DVANTOREL_BUILD_APP=OFF) does not have"
                         : ""));
  return 1;
}

}  // namespace vantorel::cli
