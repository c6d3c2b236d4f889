#pragma once
// The per-run statistics of a file of population rows (`run` output): for each run, the
// figures a sweep task reports, over the generations from the burn-in on, computed by
// the same StatisticsTally as the sweep. The rows come from the front end's reading of
// the file, one at a time.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "TrajectoryCsv.h"
#include "StatisticsTally.h"

namespace vantorel::study {

struct RunStatisticsTable {
  std::vector<std::string> header;             // RunStatisticsColumns(): run, then the statistics
  std::vector<std::vector<std::string>> rows;  // one per run, in order of appearance
  std::vector<int64_t> lines;                  // each run's last line in the file
};

class RunStatistics {
 public:
  explicit RunStatistics(int64_t burnIn, std::optional<int64_t> end = std::nullopt) : burnIn_(burnIn), end_(end) {}

  // One population row of run `run`, found on line `line` of the file.
  void Add(int32_t run, int32_t generation, const PopulationPoint& point, int64_t line);

  // The table of every run added. Refuses a file without rows (`path` names it) and a
  // burn-in at or beyond a run's last generation.
  std::optional<std::string> Table(const std::string& path, RunStatisticsTable& table) const;

 private:
  struct RunWindow {
    int32_t run;
    StatisticsTally statistics;
    PopulationRow last;
    int64_t lastLine = 0;
  };

  int64_t burnIn_;
  std::optional<int64_t> end_;
  std::vector<RunWindow> runs_;
  std::map<int32_t, size_t> index_;
};

}  // namespace vantorel::study
