#pragma once
// A one-line progress bar on standard error, shown only when it is a terminal.
#include <chrono>
#include <cstdint>
#include <string>

namespace vantorel::cli {

class Progress {
 public:
  // `total` units of work (generations, tasks); `unit` names them in the display.
  Progress(int64_t total, std::string unit);
  ~Progress() { Finish(); }
  // Cheap enough to call for every unit: the display is redrawn a few times a second.
  void Update(int64_t done, const std::string& detail = {});
  // For units that take a while (tasks): redrawn at most a few times a second as well.
  void Show(int64_t done, const std::string& detail = {});
  // Clears the line.
  void Finish();

 private:
  using Clock = std::chrono::steady_clock;
  bool enabled_;
  int64_t total_;
  std::string unit_;
  Clock::time_point start_;
  Clock::time_point lastDrawn_;
  int64_t calls_ = 0;
  bool drawn_ = false;
};

}  // namespace vantorel::cli
