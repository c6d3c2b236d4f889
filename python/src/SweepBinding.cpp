// vantorel.sweep: the tasks of `vantorel-cli sweep` as the study's SweepStudy runs them,
// checked as the runner's are: their summary rows in task order, or the runner's output
// file and record.
#include <chrono>
#include <memory>

#include "Bindings.h"
#include "ModelOptions.h"
#include "RunArguments.h"
#include "SignalCheck.h"
#include "StreamChoice.h"
#include "SweepFile.h"
#include "SweepOptions.h"
#include "SweepStudy.h"
#include "UsableCores.h"

namespace vantorel::python {
namespace {

// The sweep's options from the texts of the runner's options, as the runner's parser
// would fill them.
study::SweepOptions MakeOptions(const std::vector<std::string>& modelGrid,
                                const std::vector<std::string>& startingSwitches,
                                const std::vector<std::string>& switchChanges, int64_t replicates,
                                const std::string& seed, const std::string& rng, const std::string& spacing,
                                int32_t jobs, const std::string& shard, int64_t burnIn, const std::string& window,
                                const std::vector<std::string>& cases, const std::vector<std::string>& statistics) {
  // Starts from a plain SweepOptions, where sweep_file starts from DefaultSweepOptions(): the
  // caller passes a value for each field set here. The output, resume, force and config fields are
  // left for the SweepStudy binding to fill in.
  study::SweepOptions options;
  options.cases = cases;
  options.statistics = statistics;
  options.burnIn = burnIn;
  options.window = window;
  options.modelValues = modelGrid;
  // Checked before the loop below, which indexes the list by institution with no bounds check: a
  // shorter list would be read past its end, and the surplus of a longer one would be dropped
  // without a word.
  if (startingSwitches.size() != kInstitutionCount) throw py::value_error("one on/off list per institution expected");
  for (const Institution i : kInstitutions) options.startingSwitches[Index(i)] = startingSwitches[Index(i)];
  options.switchChanges = switchChanges;
  options.replicates = replicates;
  options.seed = seed;
  options.rng = rng;
  options.spacing = spacing;
  options.jobs = jobs;
  options.shard = shard;
  // Both ways into a sweep build their options here, so a bad generator name raises ValueError
  // before a study is prepared.
  if (auto error = CheckRngName(rng)) throw py::value_error(*error);
  return options;
}

// The runner's study driven from Python: with an output (sweep(output=...)) its file and
// record; without, its rows held in memory and handed back. The tasks run here on the
// study's worker threads (run_here) or elsewhere, their rows handed in as they finish
// (take_row); finish() ends the sweep either way.
class StudyHandle {
 public:
  // Where the rows go is settled once, from the output alone: an empty path holds them in memory.
  // Finish() looks at the same choice again to decide whether to hand rows back.
  explicit StudyHandle(const study::SweepOptions& options)
      : rows_(options.output.empty() ? study::SweepStudy::Rows::Held : study::SweepStudy::Rows::Written) {
    // A refusal throws out of the constructor, so no handle exists whose Start, RunHere or Finish
    // could be called on options that Prepare turned down.
    if (auto error = study_.Prepare(options, rows_)) throw py::value_error(*error);
  }

  // Reads what the constructor's Prepare worked out, so it may be called before Start, as Sweep
  // does.
  py::dict Plan() const {
    const study::SweepSetup& setup = study_.setup();
    py::dict plan;
    plan["tasks"] = setup.grid.TaskCount();
    plan["spacing"] = setup.settings.spacing;
    plan["rng"] = std::string(study::RngName(setup.settings.kind));
    plan["streams_wrap"] = study_.StreamsWrap();
    plan["resumes_interrupted"] = study_.ResumesInterrupted();
    plan["done_before"] = study_.existing().doneCount;
    plan["to_run"] = study_.TasksToRun();
    return plan;
  }

  // The output's problem is tested first and raised in its own words; the record's gets a prefix
  // that tells the two apart. If both are set, only the output's is raised.
  void Start() {
    const auto problem = study_.Start();
    if (problem.output) throw py::value_error(*problem.output);
    if (problem.record) throw py::value_error("the record could not be written: " + *problem.record);
  }

  // Runs the tasks still to run without the GIL. A KeyboardInterrupt (or whatever a
  // signal handler or the progress call raised) stops the workers within a generation,
  // ends the record as interrupted and is raised.
  void RunHere(const py::object& progress) {
    // Declared outside the block that releases the GIL: the Python exception it may hold is
    // rethrown or destroyed only once the GIL is held again.
    SignalCheck signals;
    // Read once before the work begins, so that each progress call gets the same total.
    const int64_t toRun = study_.ToRun();
    study::WorkWatch watch;
    // Call takes the GIL, which building the Python arguments needs, and keeps an exception
    // instead of letting it pass through the study's code. Its result can be ignored because the
    // cancelled callback below sees it through Pending().
    watch.progress = [&](int64_t finished) {
      if (!progress.is_none()) signals.Call([&] { progress(finished, toRun); });
    };
    // The order matters: once an exception is held, Check() is not run again, so a second Ctrl-C
    // can't replace the first error, and the GIL isn't taken for nothing.
    watch.cancelled = [&] { return signals.Pending() || !signals.Check(); };
    watch.tick = std::chrono::milliseconds(100);  // a Ctrl-C is taken within a tenth of a second
    {
      // The callbacks above take the GIL themselves; were it still held here, one called on
      // another thread would wait for it while this thread waits for the work to end.
      py::gil_scoped_release release;
      study_.RunHere(watch);
    }
    // The record is ended before the throw, which leaves the method. An error in writing it is not
    // raised over the interrupt, but recordError_ keeps it for a later Finish().
    if (signals.Pending()) {
      FinishRecord();
      signals.Rethrow();
    }
  }

  void TakeRow(const std::string& row, uint64_t draws) {
    // One task is one line of the output, so a break inside would split its row in two. The row
    // must come without its own line end: "1,2\n" is refused as well.
    if (row.find_first_of("\r\n") != std::string::npos) throw py::value_error("a row handed in: more than one line");
    if (auto problem = study_.TakeRow(row, draws)) throw py::value_error(*problem);
  }

  // Ends the sweep: its output in task order when complete, its record saying how it
  // ended. Returns what the front end reports, and the rows when they are held.
  py::dict Finish() {
    // Comes first, so that the status, counts and outcome below are read after the study has
    // finished.
    const std::optional<std::string> recordError = FinishRecord();
    const study::WorkOutcome& outcome = study_.outcome();
    py::dict ending;
    ending["status"] = study_.EndStatus();
    ending["done"] = study_.Done();
    ending["shard_tasks"] = study_.ShardTasks();
    ending["output_failed"] = outcome.outputFailed;
    ending["order_problem"] = outcome.orderProblem;
    // A record that failed is reported, not raised, so the caller still gets the rest of the
    // ending; None means no error. Both branches are made py::object because the conditional needs
    // one type.
    ending["record_error"] = recordError ? py::object(py::str(*recordError)) : py::object(py::none());
    ending["overruns"] = outcome.overruns;
    ending["most_draws"] = outcome.mostDraws;
    // With an output file these two keys are absent, and the rows are to be read from the file.
    if (rows_ == study::SweepStudy::Rows::Held) {
      ending["header"] = study_.Header();
      ending["rows"] = study_.HeldRows();
    }
    return ending;
  }

 private:
  // Calls the study's Finish once and repeats its answer afterwards: after an interrupt RunHere
  // has already ended the record, and a finish() from Python then gets the same result without
  // ending it twice.
  std::optional<std::string> FinishRecord() {
    if (!recordError_) recordError_ = study_.Finish();
    return *recordError_;
  }

  study::SweepStudy::Rows rows_;
  study::SweepStudy study_;
  // Two levels: the outer one is empty until the study has been finished, the inner one is empty
  // when that went without an error.
  std::optional<std::optional<std::string>> recordError_;
};

py::dict Sweep(const std::vector<std::string>& modelGrid, const std::vector<std::string>& startingSwitches,
               const std::vector<std::string>& switchChanges, int64_t replicates, const std::string& seed,
               const std::string& rng, const std::string& spacing, int32_t jobs, const std::string& shard,
               int64_t burnIn, const std::string& window, const std::vector<std::string>& cases,
               const std::vector<std::string>& statistics, const py::object& progress) {
  // MakeOptions leaves the output unset, so the rows are held and come back in the result. The
  // handle lives only for this call; if RunHere raises, it has ended the record first and Finish
  // below is skipped.
  StudyHandle study(MakeOptions(modelGrid, startingSwitches, switchChanges, replicates, seed, rng, spacing, jobs, shard,
                                burnIn, window, cases, statistics));
  py::dict result = study.Plan();
  study.Start();
  study.RunHere(progress);
  // The keys of Plan() and Finish() don't overlap, so the caller gets the plan and the ending in
  // one dict with nothing overwritten.
  for (const auto& [key, value] : study.Finish()) result[key] = value;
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
  module.def("cores", [] { return study::UsableCores(); });
  module.def(
      "sweep_file",
      [](const std::string& path) {
        // Filled with the defaults first, so that an option the file doesn't mention still comes
        // back with the value the runner would use.
        study::SweepOptions options = study::DefaultSweepOptions();
        if (auto problem = study::ReadSweepFile(path, options)) throw py::value_error(*problem);
        py::dict values;
        const auto model = study::ModelOptions();
        // modelValues runs parallel to ModelOptions(), one text per option in the same order.
        // Adding 2 skips the leading dashes of the flag, so these keys are spelled like the ones
        // written out below.
        for (size_t i = 0; i < model.size(); ++i) values[py::str(model[i].flag + 2)] = options.modelValues[i];
        for (const Institution i : kInstitutions) values[py::str(Info(i).name)] = options.startingSwitches[Index(i)];
        values["switch"] = options.switchChanges;
        values["case"] = options.cases;
        values["statistic"] = options.statistics;
        values["replicates"] = options.replicates;
        values["seed"] = options.seed;
        values["rng"] = options.rng;
        // The keys keep the runner's hyphens and names, which differ from the arguments of sweep:
        // stream-spacing here is spacing there, and burn-in is burn_in.
        values["stream-spacing"] = options.spacing;
        values["jobs"] = options.jobs;
        values["shard"] = options.shard;
        values["output"] = options.output;
        values["resume"] = options.resume;
        values["force"] = options.force;
        values["trajectories"] = options.trajectories;
        values["every"] = options.every;
        values["per-group"] = options.perGroup;
        values["burn-in"] = options.burnIn;
        values["window"] = options.window;
        values["dry-run"] = options.dryRun;
        return values;
      },
      py::arg("path"),
      "The options of `vantorel-cli sweep --config PATH` with nothing else given, by the long names of the "
      "runner's options; ValueError with the runner's refusal of the file.");
  py::class_<StudyHandle>(module, "SweepStudy",
                          "A sweep with the runner's output and record (vantorel.sweep(output=...) drives it), or "
                          "its rows held in memory when output is empty.")
      .def(py::init([](const std::vector<std::string>& modelGrid, const std::vector<std::string>& startingSwitches,
                       const std::vector<std::string>& switchChanges, int64_t replicates, const std::string& seed,
                       const std::string& rng, const std::string& spacing, int32_t jobs, const std::string& shard,
                       int64_t burnIn, const std::string& window, const std::vector<std::string>& cases,
                       const std::vector<std::string>& statistics, const std::string& output, bool resume, bool force,
                       const std::string& config) {
             // The options shared with sweep go through the same checks; the four set after it
             // exist only for a sweep driven step by step.
             study::SweepOptions options = MakeOptions(modelGrid, startingSwitches, switchChanges, replicates, seed,
                                                       rng, spacing, jobs, shard, burnIn, window, cases, statistics);
             options.output = output;
             options.resume = resume;
             options.force = force;
             options.config = config;
             return std::make_unique<StudyHandle>(options);
           }),
           py::arg("model_grid"), py::arg("starting_switches"), py::arg("switch_changes"), py::arg("replicates"),
           py::arg("seed"), py::arg("rng"), py::arg("spacing"), py::arg("jobs"), py::arg("shard"), py::arg("burn_in"),
           py::arg("window"), py::arg("cases"), py::arg("statistics"), py::arg("output"), py::arg("resume"),
           py::arg("force"), py::arg("config"),
           "Checks the sweep and claims its output as `vantorel-cli sweep --output` does (an empty output: the "
           "rows are held); ValueError with the runner's refusal otherwise.")
      .def("plan", &StudyHandle::Plan, "The tasks, their streams and those still to run.")
      .def("start", &StudyHandle::Start, "Writes the record (running) and opens the output.")
      .def("run_here", &StudyHandle::RunHere, py::arg("progress"), "Runs the tasks still to run here.")
      .def("take_row", &StudyHandle::TakeRow, py::arg("row"), py::arg("draws"),
           "Writes the row of a task run elsewhere.")
      .def("finish", &StudyHandle::Finish,
           "Ends the sweep and its record; returns how it ended, with the header and rows when they are held.");
}

}  // namespace vantorel::python
