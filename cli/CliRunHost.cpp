/*
 * Hands the run loop its switches and turns finished generations into CSV rows. GenerationDone
 * sets the stop flag on an interrupt or a failed write, and the loop reads it through
 * StopRequested.
 */
#include "CliRunHost.h"

#include <string>

#include "Interrupt.h"
#include "TrajectoryCsv.h"

namespace vantorel::cli {

void CliRunHost::ShowProgress(int32_t generation) {
  // Runs count from 1: generation 5 of run 2, at 1000 generations each, is step 1005. The cast
  // comes first so that the product is 64-bit.
  progress_.Update(static_cast<int64_t>(run_ - 1) * rows_.generations + generation,
                   "(run " + std::to_string(run_) + "/" + std::to_string(rows_.runs) + ")");
}

Switches CliRunHost::CurrentSwitches(int32_t generation) {
  schedule_.Apply(generation, switches_);
  return switches_;
}

void CliRunHost::GenerationDone(const World& world, int32_t generation) {
  lastGeneration_ = generation;
  // An interrupt is taken at a generation's end, so that its row is still written.
  stopping_ = InterruptRequested();
  const bool last = generation == rows_.generations - 1;
  if (!stopping_ && !last && generation % rows_.every != 0) return;
  if (rows_.perGroup) {
    AppendPerGroupRows(out_.buffer(), run_, generation, world);
  } else {
    AppendPopulationRow(out_.buffer(), run_, generation, MeasurePopulation(world));
  }
  out_.RowsAdded();
  if (out_.Failed()) writeFailed_ = stopping_ = true;
}

}  // namespace vantorel::cli
