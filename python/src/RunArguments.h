#pragma once
// What the Python functions pass down: the texts the runner's options would take, so that
// they are read and refused exactly as the runner reads and refuses them.
#include <optional>
#include <string>
#include <vector>

#include "Institution.h"
#include "RunSetup.h"

namespace vantorel::python {

// Reads one "on"/"off" per institution; returns the runner's parser's message for the
// first that is neither.
std::optional<std::string> ReadSwitches(const std::vector<std::string>& texts, Switches& switches);

// The generators the runner's parser lets through, refused in its words otherwise.
std::optional<std::string> CheckRngName(const std::string& rng);

// A run's request and its switches, checked in the runner's order; raises ValueError with
// the runner's message.
void PrepareRunOrRaise(const study::RunRequest& request, const std::vector<std::string>& startingSwitchTexts,
                       study::RunSetup& setup, Switches& switches);

}  // namespace vantorel::python
