#include "SweepTask.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "RowWriter.h"
#include "TrajectoryCsv.h"

namespace vantorel::cli {
namespace {

// A task's rows, those the trajectory keeps, into its file: population rows, or a row
// per group.
class TrajectoryWriter : public study::TrajectoryRows {
 public:
  TrajectoryWriter(RowWriter& rows, int32_t rounds, int32_t every, bool perGroup)
      : rows_(rows), rounds_(rounds), every_(every), perGroup_(perGroup) {}
  void Add(int32_t generation, const World& world, const PopulationPoint& point) override {
    if (generation % every_ != 0 && generation != rounds_ - 1) return;
    if (perGroup_) {
      AppendPerGroupRows(rows_.buffer(), 1, generation, world);
    } else {
      AppendPopulationRow(rows_.buffer(), 1, generation, point);
    }
    rows_.RowsAdded();
  }

 private:
  RowWriter& rows_;
  int32_t rounds_;
  int32_t every_;
  bool perGroup_;
};

// A task's trajectory file, DIR/task-N.csv, written as DIR/task-N.csv.part until it is
// complete, so that no half-written trajectory ever carries the final name.
class TrajectoryFile {
 public:
  TrajectoryFile(const std::string& dir, int64_t number, bool perGroup)
      : path_((std::filesystem::path(dir) / ("task-" + std::to_string(number) + ".csv")).string()),
        partial_(path_ + ".part"),
        rows_(std::fopen(partial_.c_str(), "wb")),
        open_(rows_.Open()) {
    if (open_) rows_.buffer() += perGroup ? kPerGroupHeader : kPopulationHeader;
  }

  bool open() const { return open_; }
  RowWriter& rows() { return rows_; }
  // Writes the rest and gives the file its final name; false (and no file) on failure.
  bool Complete() {
    std::error_code renamed;
    if (rows_.Close() && (std::filesystem::rename(partial_, path_, renamed), !renamed)) return true;
    std::remove(partial_.c_str());
    return false;
  }
  void Discard() {
    rows_.Close();
    std::remove(partial_.c_str());
  }

 private:
  std::string path_;
  std::string partial_;
  RowWriter rows_;
  bool open_;
};

}  // namespace

TaskOutcome RunTask(const study::SweepTask& task, const TaskSettings& settings) {
  TaskOutcome outcome;
  std::optional<TrajectoryFile> trajectory;
  std::optional<TrajectoryWriter> rows;
  if (!settings.trajectoryDir.empty()) {
    trajectory.emplace(settings.trajectoryDir, task.number, settings.perGroup);
    if (!trajectory->open()) {
      outcome.writeFailed = true;
      return outcome;
    }
    rows.emplace(trajectory->rows(), task.params.generations, settings.every, settings.perGroup);
  }
  static_cast<study::TaskOutcome&>(outcome) = study::RunTask(task, settings, rows ? &*rows : nullptr);
  if (outcome.interrupted) {
    if (trajectory) trajectory->Discard();
    return outcome;
  }
  if (trajectory && !trajectory->Complete()) {
    outcome.writeFailed = true;
    outcome.row.clear();
  }
  return outcome;
}

}  // namespace vantorel::cli
