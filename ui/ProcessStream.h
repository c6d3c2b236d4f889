#pragma once
// The random stream of the whole process: it starts from state 1 when the program starts
// and is never reseeded, so each run continues where the previous one stopped and the
// first run after start-up is always the same for the same parameters.
#include "RandomStream.h"

namespace vantorel::ui {

RandomStream& ProcessRandomStream();

}  // namespace vantorel::ui
