#pragma once
// Reading the panel into the parameters of a run, checking its lists on the way.
#include <optional>

#include "RunParameters.h"

namespace vantorel::ui {

class MessagePresenter;
class ControlPanel;

// Reads the panel in a fixed order. Each list is checked as it is reached: the first one
// with no item picked has its message shown, gets the keyboard focus, and nothing is
// returned. The edit boxes are read as decimal numbers; the number of groups keeps only
// the low 16 bits of its value, as a signed number.
std::optional<RunParameters> ReadPanel(ControlPanel& panel, MessagePresenter& presenter);

// Sets the progress bar's range to 0 .. rounds and shows its scale: a quarter, a half and
// three quarters of `rounds` (each by integer division) and `rounds` itself.
void ShowProgressScale(ControlPanel& panel, int32_t rounds);

}  // namespace vantorel::ui
