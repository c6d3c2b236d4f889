/*
 * Collects the generations a sweep task keeps as CSV text in a row buffer that writes to a
 * temporary file. The constructor creates that file and buffers the header, Add appends rows, and
 * then Complete commits the file or Discard drops it. open() has to be checked first, because the
 * rows have no stream when creation failed.
 */
#include "TaskTrajectory.h"

#include <filesystem>

namespace vantorel::study {

std::string TaskTrajectoryPath(const std::string& dir, int64_t number, Compression compression) {
  return (std::filesystem::path(dir) /
          ("task-" + std::to_string(number) + ".csv" + std::string(CompressionSuffix(compression))))
      .string();
}

namespace {

// The temporary file's stream, or null when it cannot be created.
std::FILE* CreatedStream(AtomicFile& file) {
  std::string error;
  return file.Create(error) ? file.stream() : nullptr;
}

}  // namespace

TaskTrajectory::TaskTrajectory(const std::string& dir, int64_t number, int32_t rounds, int32_t every, bool perGroup,
                               Compression compression)
    : file_(TaskTrajectoryPath(dir, number, compression)),
      rows_(CreatedStream(file_), compression),
      open_(rows_.Open()),
      rounds_(rounds),
      every_(every),
      perGroup_(perGroup) {
  if (open_) rows_.buffer() += perGroup ? kPerGroupHeader : kPopulationHeader;
}

void TaskTrajectory::Add(int32_t generation, const World& world, const PopulationPoint& point) {
  // With rounds_ 10 and every_ 4 this keeps generations 0, 4, 8 and 9. every_ must not be zero.
  if (generation % every_ != 0 && generation != rounds_ - 1) return;
  if (perGroup_) {
    AppendPerGroupRows(rows_.buffer(), 1, generation, world);
  } else {
    AppendPopulationRow(rows_.buffer(), 1, generation, point);
  }
  rows_.RowsAdded();
}

TaskTrajectory::~TaskTrajectory() { Discard(); }

bool TaskTrajectory::Complete() {
  std::string error;
  // The rows let go of the stream before the commit, since it is file_ that closes it.
  if (rows_.Release()) return file_.Commit(error);
  file_.Discard();
  return false;
}

void TaskTrajectory::Discard() {
  rows_.Release();
  file_.Discard();
}

}  // namespace vantorel::study
