#pragma once
// What the Python functions pass down: the texts the runner's options would take, so that
// they are read and refused exactly as the runner reads and refuses them.
#include <optional>
#include <string>
#include <vector>

#include "RunOptions.h"
#include "RunSetup.h"

namespace vantorel::python {

// The generators the runner's parser lets through, refused in its words otherwise.
std::optional<std::string> CheckRngName(const std::string& rng);

// The starting switches' texts, one per institution, into `options`.
void SetStartingSwitches(const std::vector<std::string>& texts, study::RunOptions& options);

// A run's options checked and read in the runner's order; raises ValueError with the
// runner's message.
void PrepareRunOrRaise(const study::RunOptions& options, study::RunSetup& setup);

}  // namespace vantorel::python
