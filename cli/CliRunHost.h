#pragma once
// The run loop's host for `run`: the switch schedule in place of the app's check switches, Ctrl-C
// in place of Stop Running, CSV rows in place of the chart.
#include <cstdint>

#include "Progress.h"
#include "RowWriter.h"
#include "RunSetup.h"

namespace vantorel::cli {

// Which rows a `run` writes.
struct RowChoice {
  int32_t generations = 0;  // generations per run
  int32_t runs = 1;
  int32_t every = 1;  // generations that are multiples of it, and the last
  bool perGroup = false;
};

class CliRunHost : public study::RunsHost {
 public:
  CliRunHost(const RowChoice& rows, study::SwitchSchedule& schedule, Switches& switches, study::RowWriter& out,
             Progress& progress)
      : rows_(rows), schedule_(schedule), switches_(switches), out_(out), progress_(progress) {}

  void StartRun(int32_t run) override { run_ = run; }
  bool Stopped() const override { return stopping_; }
  bool interrupted() const { return stopping_ && !writeFailed_; }
  // True when a write failed: the run stopped at once.
  bool writeFailed() const { return writeFailed_; }
  int32_t lastGeneration() const { return lastGeneration_; }

  void ShowProgress(int32_t generation) override;
  bool StopRequested() override { return stopping_; }
  Switches CurrentSwitches(int32_t generation) override;
  void GenerationDone(const World& world, int32_t generation) override;

 private:
  const RowChoice rows_;
  study::SwitchSchedule& schedule_;
  Switches& switches_;
  study::RowWriter& out_;
  Progress& progress_;
  int32_t run_ = 1;
  int32_t lastGeneration_ = -1;
  bool stopping_ = false;
  bool writeFailed_ = false;
};

}  // namespace vantorel::cli
