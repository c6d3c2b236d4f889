#pragma once
// The three series of the app's runs, kept in memory for Export Data: one population point
// per generation, measured as the runner measures it, so that an exported run reads exactly
// like the runner's population CSV of the same run.
//
// Runs are numbered from 1 since the app started, in the order they start, as the runner
// numbers the runs of one stream. A stopped run keeps the generations it ran.
#include <cstdint>
#include <string>
#include <vector>

#include "TrajectoryCsv.h"
#include "World.h"

namespace vantorel::ui {

struct RunSeries {
  int32_t run = 0;
  // Point g is generation g; as many points as generations ran so far.
  std::vector<PopulationPoint> points;
  // False when memory for the run's series could not be had at its start; the run went
  // ahead all the same, unrecorded.
  bool kept = true;
};

class SeriesRecording;

// The app's runs, numbered from 1 in the order they start, and the series offered for
// export: that of the run in progress (the innermost, if runs are nested), else that of
// the run that ended last.
class RunLog {
 public:
  RunLog() = default;
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  // Null before the first run.
  const RunSeries* Exportable() const;
  int32_t RunsStarted() const { return runsStarted_; }

 private:
  friend class SeriesRecording;
  int32_t runsStarted_ = 0;
  SeriesRecording* current_ = nullptr;
  RunSeries lastRun_;  // run 0: none has ended yet
};

// One run's recording, alive for the length of the run. Starting it numbers the run in
// `log` and sets aside room for all its generations, so that recording a generation never
// allocates; it is then the series offered for export until it ends or a run started
// inside it takes over. Ending it keeps its series as the last run's.
class SeriesRecording {
 public:
  SeriesRecording(RunLog& log, int32_t rounds);
  ~SeriesRecording();
  SeriesRecording(const SeriesRecording&) = delete;
  SeriesRecording& operator=(const SeriesRecording&) = delete;

  // Records the generation just computed; the run loop calls it once per generation.
  void Record(const World& world) {
    if (series_.kept) series_.points.push_back(MeasurePopulation(world));
  }
  const RunSeries& Series() const { return series_; }

 private:
  RunLog& log_;
  RunSeries series_;
  SeriesRecording* enclosing_;
};

// The series as the runner's population CSV: its header, then one row per generation.
std::string PopulationCsv(const RunSeries& series);

}  // namespace vantorel::ui
