#pragma once
// A progress bar whose position may be set on every generation of a run at no cost: the
// position is stored at once, but the bar is only repainted when its filled part would
// grow or shrink by a whole pixel, at most once a frame (a repaint of the styled bar costs
// about as much as 40 generations), and once more when the run asks for the exact value.
#include <QElapsedTimer>
#include <QProgressBar>

namespace vantorel::ui {

class ProgressBar : public QProgressBar {
 public:
  explicit ProgressBar(QWidget* parent = nullptr);

  // The range as the run set it; it may be empty (a run of no generations), which the bar
  // shows as an empty bar rather than as the busy indicator Qt uses for an empty range.
  int Minimum() const { return minimum_; }
  int Maximum() const { return maximum_; }
  int Position() const { return position_; }
  void SetPosition(int position);
  void SetRange(int minimum, int maximum);
  // Brings the shown value up to the stored position.
  void ShowPosition();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int64_t FilledPixels(int position) const;

  int minimum_ = 0;
  int maximum_ = 100;
  int position_ = 0;
  int64_t shownPixels_ = 0;
  QElapsedTimer sinceShown_;
};

}  // namespace vantorel::ui
