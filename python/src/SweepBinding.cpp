// vantorel.sweep: the tasks of `vantorel-cli sweep` on the study's worker pool, checked by
// the study's sweep set-up as the runner's are, their summary rows in task order.
#include <algorithm>
#include <atomic>
#include <thread>

#include "Bindings.h"
#include "RunArguments.h"
#include "SignalCheck.h"
#include "StreamChoice.h"
#include "SummaryRow.h"
#include "SweepOptions.h"
#include "SweepPool.h"
#include "SweepSetup.h"
#include "UsableCores.h"
#include "TaskStreams.h"

namespace vantorel::python {
namespace {

// The sweep's options from the texts of the runner's options, checked and planned as the
// runner plans them; a refusal raises ValueError with the runner's message.
void PlanSweep(const std::vector<std::string>& modelGrid, const std::vector<std::string>& startingSwitches,
               const std::vector<std::string>& switchChanges, int64_t replicates, const std::string& seed,
               const std::string& rng, const std::string& spacing, int32_t jobs, const std::string& shard,
               int64_t burnIn, const std::string& window, const std::vector<std::string>& cases,
               const std::vector<std::string>& statistics, study::SweepSetup& setup) {
  study::SweepOptions options;
  options.cases = cases;
  options.statistics = statistics;
  options.burnIn = burnIn;
  options.window = window;
  options.modelValues = modelGrid;
  if (startingSwitches.size() != kInstitutionCount) throw py::value_error("one on/off list per institution expected");
  for (const Institution i : kInstitutions) options.startingSwitches[Index(i)] = startingSwitches[Index(i)];
  options.switchChanges = switchChanges;
  options.replicates = replicates;
  options.seed = seed;
  options.rng = rng;
  options.spacing = spacing;
  options.jobs = jobs;
  options.shard = shard;
  if (auto error = CheckRngName(rng)) throw py::value_error(*error);
  if (auto error = study::PrepareSweep(options, setup)) throw py::value_error(*error);
}

py::dict Sweep(const std::vector<std::string>& modelGrid, const std::vector<std::string>& startingSwitches,
               const std::vector<std::string>& switchChanges, int64_t replicates, const std::string& seed,
               const std::string& rng, const std::string& spacing, int32_t jobs, const std::string& shard,
               int64_t burnIn, const std::string& window, const std::vector<std::string>& cases,
               const std::vector<std::string>& statistics, const py::object& progress) {
  study::SweepSetup setup;
  PlanSweep(modelGrid, startingSwitches, switchChanges, replicates, seed, rng, spacing, jobs, shard, burnIn, window,
            cases, statistics, setup);
  const int64_t tasks = setup.shard.Size(setup.grid.TaskCount());
  std::vector<std::string> rows(static_cast<size_t>(tasks));
  std::atomic<bool> stop{false};
  study::TaskSettings settings = setup.settings;
  settings.stop = &stop;
  int64_t overruns = 0;
  uint64_t mostDraws = 0;

  study::PoolWork work;
  work.slots = tasks;
  work.taskAt = [&](int64_t slot) { return setup.shard.Task(slot); };
  work.jobs = jobs;
  work.stop = &stop;
  work.tick = std::chrono::milliseconds(100);
  SignalCheck signals;
  study::PoolHandlers handlers;
  handlers.run = [&](const study::SweepTask& task) { return study::RunTask(task, settings); };
  handlers.finished = [&](const study::SweepTask& task, const study::TaskOutcome& outcome) {
    rows[static_cast<size_t>(setup.shard.Slot(task.number))] = outcome.row;
    if (outcome.draws > settings.spacing) ++overruns;
    mostDraws = std::max(mostDraws, outcome.draws);
    return true;
  };
  handlers.waiting = [&](int64_t finished) {
    if (!signals.Check()) return false;
    return progress.is_none() || signals.Call([&] { progress(finished, tasks); });
  };
  {
    py::gil_scoped_release release;
    study::RunPool(setup.grid, work, handlers);
  }
  signals.Rethrow();

  py::dict result;
  result["header"] = study::SummaryHeader(setup.settings.own);
  result["rows"] = rows;
  result["tasks"] = setup.grid.TaskCount();
  result["spacing"] = settings.spacing;
  result["rng"] = std::string(study::RngName(settings.kind));
  result["streams_wrap"] = study::StreamsWrap(settings.kind, setup.grid.TaskCount(), settings.spacing);
  result["overruns"] = overruns;
  result["most_draws"] = mostDraws;
  return result;
}

}  // namespace

void BindSweep(py::module_& module) {
  module.def("sweep", &Sweep, py::arg("model_grid"), py::arg("starting_switches"), py::arg("switch_changes"),
             py::arg("replicates"), py::arg("seed"), py::arg("rng"), py::arg("spacing"), py::arg("jobs"),
             py::arg("shard"), py::arg("burn_in"), py::arg("window"), py::arg("cases"), py::arg("statistics"),
             py::arg("progress"),
             "The tasks of `vantorel-cli sweep` from the texts of its options: the header and the rows in task "
             "order, with what the runner warns about.");
  module.def(
      "sweep_task_count",
      [](const std::vector<std::string>& modelGrid, const std::vector<std::string>& startingSwitches,
         const std::vector<std::string>& switchChanges, int64_t replicates, const std::string& seed,
         const std::string& rng, const std::string& spacing, int64_t burnIn, const std::string& window,
         const std::vector<std::string>& cases, const std::vector<std::string>& statistics) {
        study::SweepSetup setup;
        PlanSweep(modelGrid, startingSwitches, switchChanges, replicates, seed, rng, spacing, 1, "1/1", burnIn, window,
                  cases, statistics, setup);
        return setup.grid.TaskCount();
      },
      "The number of tasks of a sweep, planned and checked as `sweep` plans them.");
  module.def("cores", [] { return study::UsableCores(); });
}

}  // namespace vantorel::python
