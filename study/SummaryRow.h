#pragma once
// The summary CSV of a sweep: its header and the columns that identify a task.
#include <cstdint>
#include <string>
#include <vector>

#include "RandomStream.h"
#include "SweepGrid.h"
#include "SwitchSchedule.h"

namespace vantorel::study {

// The header of the summary CSV, with its newline.
std::string SummaryHeader();

// The schedule of --switch changes as the summary rows record it, e.g.
// "10:seg=on;tax=on 50:seg=off" (empty without changes).
std::string SwitchesColumn(const std::vector<study::SwitchChange>& changes);

// The columns that identify a task, from the task number to its starting state, each
// followed by a comma: what a row of the same sweep must start with.
std::string TaskRowPrefix(const study::SweepTask& task, const std::string& switches, RandomStream::Kind kind,
                          const std::string& startState);

}  // namespace vantorel::study
