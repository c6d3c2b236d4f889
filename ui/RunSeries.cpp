#include "RunSeries.h"

#include <new>
#include <utility>

namespace vantorel::ui {

namespace {

int32_t runsStarted = 0;
SeriesRecording* current = nullptr;
RunSeries lastRun;  // run 0: none has ended yet

}  // namespace

SeriesRecording::SeriesRecording(int32_t rounds) : enclosing_(current) {
  series_.run = ++runsStarted;
  try {
    series_.points.reserve(static_cast<std::size_t>(rounds > 0 ? rounds : 0));
  } catch (const std::bad_alloc&) {
    series_.kept = false;
  }
  current = this;
}

SeriesRecording::~SeriesRecording() {
  lastRun = std::move(series_);
  current = enclosing_;
}

const RunSeries* ExportableSeries() {
  if (current != nullptr) return &current->Series();
  return lastRun.run > 0 ? &lastRun : nullptr;
}

int32_t RunsStarted() { return runsStarted; }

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
