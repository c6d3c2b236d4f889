/*
 * Keeps nested recordings linked through the log's current_ pointer: each one saves the pointer it
 * finds, takes its place and puts it back when destroyed. Recordings must therefore end in the
 * reverse of their starting order. An ended run's series moves to lastRun_, replacing the one
 * before.
 */
#include "RunSeries.h"

#include <new>
#include <utility>

namespace vantorel::ui {

SeriesRecording::SeriesRecording(RunLog& log, int32_t rounds) : log_(log), enclosing_(log.current_) {
  series_.run = ++log.runsStarted_;
  try {
    // A negative count would become a huge size_t, so it reserves nothing.
    series_.points.reserve(static_cast<std::size_t>(rounds > 0 ? rounds : 0));
  } catch (const std::bad_alloc&) {
    series_.kept = false;
  }
  log.current_ = this;
}

SeriesRecording::~SeriesRecording() {
  log_.lastRun_ = std::move(series_);
  log_.current_ = enclosing_;
}

const RunSeries* RunLog::Exportable() const {
  if (current_ != nullptr) return &current_->Series();
  return lastRun_.run > 0 ? &lastRun_ : nullptr;
}

std::string PopulationCsv(const RunSeries& series) {
  std::string csv = kPopulationHeader;
  // A row is rarely longer than 80 characters.
  csv.reserve(csv.size() + series.points.size() * 80);
  for (std::size_t g = 0; g < series.points.size(); ++g) {
    AppendPopulationRow(csv, series.run, static_cast<int32_t>(g), series.points[g]);
  }
  return csv;
}

}  // namespace vantorel::ui
