/*
 * Draws a bar, a count and an estimate of the time left on one terminal line. Update thins out
 * frequent calls and passes the rest to Show, which limits redraws by the clock. Finish erases the
 * line, and the drawn_ flag makes it do nothing when no bar is showing.
 */
#include "Progress.h"

#include <unistd.h>

#include <cstdio>

namespace vantorel::cli {

Progress::Progress(int64_t total, std::string unit)
    : enabled_(isatty(STDERR_FILENO) == 1),
      total_(total),
      unit_(std::move(unit)),
      start_(Clock::now()),
      lastDrawn_(start_) {}

void Progress::Update(int64_t done, const std::string& detail) {
  // The mask lets through calls 64, 128 and so on, so the others never read the clock.
  if (!enabled_ || (++calls_ & 63) != 0) return;
  Show(done, detail);
}

void Progress::Show(int64_t done, const std::string& detail) {
  if (!enabled_) return;
  const auto now = Clock::now();
  // lastDrawn_ begins at the start time, so work that ends within 200 ms draws nothing.
  if (now - lastDrawn_ < std::chrono::milliseconds(200)) return;
  lastDrawn_ = now;
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  const double fraction = total_ > 0 ? static_cast<double>(done) / static_cast<double>(total_) : 0.0;
  const int width = 30;
  const int filled = static_cast<int>(fraction * width);
  std::string bar(static_cast<size_t>(filled), '#');
  bar.resize(width, '.');
  char eta[32] = "--:--";
  if (done > 0) {
    // Scales the average time per unit: 50 of 200 units in 20 s leave 20 / 50 * 150 = 60 s, shown
    // as 1:00.
    const int64_t left = static_cast<int64_t>(elapsed / static_cast<double>(done) * static_cast<double>(total_ - done));
    std::snprintf(eta, sizeof eta, "%lld:%02lld", static_cast<long long>(left / 60), static_cast<long long>(left % 60));
  }
  std::fprintf(stderr, "\r[%s] %3d%% %lld/%lld %s %s  time left %s ", bar.c_str(), static_cast<int>(fraction * 100),
               static_cast<long long>(done), static_cast<long long>(total_), unit_.c_str(), detail.c_str(), eta);
  std::fflush(stderr);
  drawn_ = true;
}

void Progress::Finish() {
  if (!drawn_) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  drawn_ = false;
}

}  // namespace vantorel::cli
