/*
 * Writes one task's trajectory as CSV to a ".part" file beside its final path. Add puts the chosen
 * generations into the writer's buffer; Complete then closes the file and renames it, while
 * Discard removes it, so the final name appears only after a successful close.
 */
#include "TaskTrajectory.h"

#include <cstdio>
#include <filesystem>

namespace vantorel::study {

std::string TaskTrajectoryPath(const std::string& dir, int64_t number, Compression compression) {
  return (std::filesystem::path(dir) /
          ("task-" + std::to_string(number) + ".csv" + std::string(CompressionSuffix(compression))))
      .string();
}

TaskTrajectory::TaskTrajectory(const std::string& dir, int64_t number, int32_t rounds, int32_t every, bool perGroup,
                               Compression compression)
    : path_(TaskTrajectoryPath(dir, number, compression)),
      partial_(path_ + ".part"),
      rows_(std::fopen(partial_.c_str(), "wb"), compression),
      open_(rows_.Open()),
      rounds_(rounds),
      every_(every),
      perGroup_(perGroup) {
  if (open_) rows_.buffer() += perGroup ? kPerGroupHeader : kPopulationHeader;
}

void TaskTrajectory::Add(int32_t generation, const World& world, const PopulationPoint& point) {
  // The last generation is kept even off the step: 10 rounds with every_ 4 give generations 0, 4,
  // 8 and 9. every_ must not be 0, as it divides here.
  if (generation % every_ != 0 && generation != rounds_ - 1) return;
  if (perGroup_) {
    AppendPerGroupRows(rows_.buffer(), 1, generation, world);
  } else {
    AppendPopulationRow(rows_.buffer(), 1, generation, point);
  }
  rows_.RowsAdded();
}

bool TaskTrajectory::Complete() {
  std::error_code renamed;
  // The rename is tried only after Close succeeds, and its error_code form reports failure without
  // throwing.
  if (rows_.Close() && (std::filesystem::rename(partial_, path_, renamed), !renamed)) return true;
  std::remove(partial_.c_str());
  return false;
}

void TaskTrajectory::Discard() {
  rows_.Close();
  std::remove(partial_.c_str());
}

}  // namespace vantorel::study
