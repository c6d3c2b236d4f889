#pragma once
// The process-wide state through which the panel steers runs: the two one-byte flags
// that the buttons set and the run loop reads, and the one random stream of the process.
#include <cstdint>

#include "RandomStream.h"

namespace vantorel::ui {

// Set to 1 by Stop Running and Close All, cleared by Run Simulation before a run.
// The run loop ends at its next turn once it reads 1.
extern uint8_t stopRequested;
// Set to 1 by Slow Motion, cleared by Normal Speed and by Run Simulation.
// While it is 1 every generation begins with a busy pause.
extern uint8_t slowMotion;

// The random stream of the whole process: it starts from state 1 when the program starts
// and is never reseeded, so each run continues where the previous one stopped and the
// first run after start-up is always the same for the same parameters.
RandomStream& ProcessRandomStream();

}  // namespace vantorel::ui
