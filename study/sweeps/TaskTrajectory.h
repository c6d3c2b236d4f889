#pragma once
// A sweep task's trajectory file, DIR/task-N.csv: the generations it keeps (multiples of
// `every` and the last), as population rows or a row per group, compressed on request as
// DIR/task-N.csv.gz or DIR/task-N.csv.zst. It is written under a temporary name beside
// it (the name with .tmp- and six random characters added, created anew) until it is
// complete, so that no half-written trajectory ever carries the final name and nothing
// already under a name that can be guessed is written through.
#include <cstdint>
#include <string>

#include "AtomicFile.h"
#include "CompressedStream.h"
#include "RowWriter.h"
#include "TrajectoryCsv.h"

namespace vantorel::study {

// DIR/task-N.csv, with the compression's suffix.
std::string TaskTrajectoryPath(const std::string& dir, int64_t number, Compression compression);

class TaskTrajectory {
 public:
  TaskTrajectory(const std::string& dir, int64_t number, int32_t rounds, int32_t every, bool perGroup,
                 Compression compression = Compression::None);
  // An unfinished trajectory's temporary file is removed.
  ~TaskTrajectory();
  TaskTrajectory(const TaskTrajectory&) = delete;
  TaskTrajectory& operator=(const TaskTrajectory&) = delete;

  // False when the file could not be created.
  bool open() const { return open_; }
  // Takes every generation; keeps those the trajectory holds.
  void Add(int32_t generation, const World& world, const PopulationPoint& point);
  // Writes the rest and gives the file its final name; false (and no file) on failure.
  bool Complete();
  // Removes what was written (the task was abandoned).
  void Discard();

 private:
  AtomicFile file_;
  RowWriter rows_;  // writes to file_'s stream and hands it back to file_ to close
  bool open_;
  int32_t rounds_;
  int32_t every_;
  bool perGroup_;
};

}  // namespace vantorel::study
