/*
 * Compares the filled width of each new position with the width last noted, and hands the position
 * to Qt only when they differ and the frame time has passed. A position held back stays in
 * position_ until a later call shows it. SetRange and ShowPosition skip both checks.
 */
#include "ProgressBar.h"

#include <algorithm>

namespace vantorel::ui {

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(false);
  setRange(0, 100);
  setValue(0);
}

int64_t ProgressBar::FilledPixels(int position) const {
  const int64_t span = int64_t{maximum()} - minimum();
  if (span <= 0) return 0;
  // With a range of 0 to 1000 and a width of 200, position 504 fills 100 pixels.
  return (int64_t{position} - minimum()) * width() / span;
}

void ProgressBar::SetPosition(int position) {
  constexpr qint64 kFrameMilliseconds = 16;
  position_ = position;
  const int64_t pixels = FilledPixels(position);
  if (pixels == shownPixels_) return;
  // The timer is invalid until the first ShowPosition, and then it holds nothing back.
  if (sinceShown_.isValid() && !sinceShown_.hasExpired(kFrameMilliseconds)) return;
  ShowPosition();
}

void ProgressBar::ShowPosition() {
  shownPixels_ = FilledPixels(position_);
  setValue(position_);
  sinceShown_.start();
}

void ProgressBar::SetRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = std::max(minimum, maximum);
  setRange(minimum_, std::max(maximum_, minimum_ + 1));
  // Like the position of a native progress control, the position keeps to the range.
  position_ = std::clamp(position_, minimum_, maximum_);
  ShowPosition();
}

void ProgressBar::resizeEvent(QResizeEvent* event) {
  QProgressBar::resizeEvent(event);
  shownPixels_ = FilledPixels(position_);
}

}  // namespace vantorel::ui
