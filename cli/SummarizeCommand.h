#pragma once
// `vantorel-cli summarize`: the replicates of a sweep summary (or the runs of a file of
// population rows) summed up per combination of chosen columns: n, mean, standard
// deviation, standard error and a 95 % confidence interval of each statistic, in full or
// compact, or contrasts between two values of a column. The options are parsed here; the
// tables are made by tables/SummaryTable.
#include <cstdint>
#include <string>
#include <vector>

namespace CLI {
class App;
}  // namespace CLI

namespace vantorel::cli {

struct SummarizeOptions {
  std::string input;
  std::vector<std::string> by;
  std::vector<std::string> stats;
  std::vector<std::string> where;
  std::vector<std::string> cases;
  std::string contrast;
  bool compact = false;
  int digits = 0;  // 0: not given
  int64_t burnIn = 0;
  std::string window;  // FROM:TO, or empty
  std::string format = "csv";
  std::string output;
  bool force = false;  // replace an existing --output
};

CLI::App* AddSummarizeCommand(CLI::App& app, SummarizeOptions& options);

// Exit status: 0, 1 (the output could not be written) or 2 (bad input).
int ExecuteSummarize(const SummarizeOptions& options);

}  // namespace vantorel::cli
