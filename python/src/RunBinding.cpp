// vantorel.run: the runs of `vantorel-cli run`, their rows as columns.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Bindings.h"
#include "ExperimentRecord.h"
#include "NumberFormat.h"
#include "OwnStatisticsOfRuns.h"
#include "Provenance.h"
#include "RunRecord.h"
#include "RowColumns.h"
#include "RunArguments.h"
#include "SignalCheck.h"
#include "StreamChoice.h"
#include "TrajectoryCsv.h"

namespace vantorel::python {
namespace {

// The most rows vantorel.run holds in memory (about 2^31, the rows a column can index), and
// the most it reserves before the first row.
constexpr double kMostRows = 2147483647.0;
constexpr double kReservedRows = 1 << 22;

// The CSV text of the rows as well, for `output=`: written as the runner writes it.
class TextOutput {
 public:
  // `owned`: closed here (a device); otherwise the staged file that holds it closes it.
  TextOutput(std::FILE* file, bool owned) : file_(file), owned_(owned) {}
  ~TextOutput() { Close(); }
  std::string& buffer() { return buffer_; }
  void RowsAdded() {
    if (buffer_.size() >= (1 << 16)) Flush();
  }
  bool Close() {
    if (file_ == nullptr) return !failed_;
    Flush();
    if (std::fflush(file_) != 0 || std::ferror(file_) != 0) failed_ = true;
    if (owned_ && std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
  }

 private:
  void Flush() {
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
    buffer_.clear();
  }
  std::FILE* file_;
  bool owned_;
  std::string buffer_;
  bool failed_ = false;
};

// The runner's host with columns in place of the CSV, and Python's signal check in place
// of its Ctrl-C handler.
class ColumnsHost : public study::RunsHost {
 public:
  ColumnsHost(const study::RunOptions& options, study::RunSetup& setup, Switches& switches, RowColumns& columns,
              TextOutput* text, SignalCheck& signals, OwnStatisticsOfRuns& own)
      : rounds_(setup.params.generations),
        every_(options.every),
        perGroup_(options.perGroup),
        schedule_(setup.schedule),
        switches_(switches),
        columns_(columns),
        text_(text),
        signals_(signals),
        own_(own) {}

  void StartRun(int32_t run) override {
    run_ = run;
    own_.StartRun(run);
  }
  bool Stopped() const override { return stopping_; }
  bool StopRequested() override {
    // About every 25 ms at the default size: a Ctrl-C is taken well within a second.
    if ((++generations_ & 1023) == 0 && !signals_.Check()) stopping_ = true;
    return stopping_;
  }
  Switches CurrentSwitches(int32_t generation) override {
    schedule_.Apply(generation, switches_);
    return switches_;
  }
  void GenerationDone(const World& world, int32_t generation) override {
    own_.Add(generation, world);  // every generation, whichever rows are kept
    if (generation % every_ != 0 && generation != rounds_ - 1) return;
    columns_.Add(run_, generation, world);
    if (text_ == nullptr) return;
    if (perGroup_) {
      AppendPerGroupRows(text_->buffer(), run_, generation, world);
    } else {
      AppendPopulationRow(text_->buffer(), run_, generation, MeasurePopulation(world));
    }
    text_->RowsAdded();
  }

 private:
  int32_t rounds_;
  int32_t every_;
  bool perGroup_;
  study::SwitchSchedule& schedule_;
  Switches& switches_;
  RowColumns& columns_;
  TextOutput* text_;
  SignalCheck& signals_;
  OwnStatisticsOfRuns& own_;
  int32_t run_ = 1;
  int64_t generations_ = 0;
  bool stopping_ = false;
};

py::tuple Run(const std::vector<std::string>& modelValues, const std::vector<std::string>& startingSwitchTexts,
              const std::vector<std::string>& switchChanges, const std::string& streamState, const std::string& rng,
              int32_t runs, int32_t every, bool perGroup, const std::string& output, bool force,
              const std::vector<std::string>& statistics) {
  study::RunOptions options;
  options.modelValues = modelValues;
  SetStartingSwitches(startingSwitchTexts, options);
  options.switchChanges = switchChanges;
  options.streamState = streamState;
  options.rng = rng;
  options.runs = runs;
  options.every = every;
  options.perGroup = perGroup;
  options.output = output;
  options.force = force;
  study::RunSetup setup;
  PrepareRunOrRaise(options, setup);
  OwnStatisticsOfRuns own(statistics);
  // output= is written as the runner's --output: locked, staged under a temporary name and
  // put in place with its record only when every row is written; an existing result is
  // replaced only with force=True.
  study::StagedFiles staged;
  std::optional<TextOutput> text;
  if (!output.empty()) {
    std::FILE* file = nullptr;
    if (auto error = study::OpenRunOutput(options, staged, file)) throw py::value_error(*error);
    text.emplace(file, options.ToDevice());
    text->buffer() += perGroup ? kPerGroupHeader : kPopulationHeader;
  }
  study::Provenance provenance = study::StartProvenance(runs);

  RowColumns columns(perGroup);
  const int64_t rowsPerRun = setup.params.generations / every + 1;
  // The rows are held in memory: refuse at once what could never be, rather than fail in the
  // middle (or in reserve's own words). The columns grow as rows come beyond what is reserved.
  const double rows = static_cast<double>(runs) * static_cast<double>(rowsPerRun) *
                      static_cast<double>(perGroup ? setup.params.groupCount : 1);
  if (rows > kMostRows) {
    throw py::value_error("--runs " + std::to_string(runs) + ": " + std::to_string(static_cast<int64_t>(rows)) +
                          " rows are more than a DataFrame here holds; write them with `vantorel-cli run --output`");
  }
  columns.Reserve(static_cast<size_t>(std::min(rows, kReservedRows)));
  SignalCheck signals;
  Switches switches;  // set to the starting switches when the first run starts
  ColumnsHost host(options, setup, switches, columns, text ? &*text : nullptr, signals, own);
  bool written = true;
  {
    py::gil_scoped_release release;
    study::RunConsecutively(setup, runs, switches, host);
    own.Finish();
    if (text) written = text->Close();
  }
  // Interrupted or not written whole: the staged file is dropped and the old one stays.
  if (host.Stopped() || !written) staged.Discard();
  signals.Rethrow();
  if (!written) throw py::value_error("the output could not be written completely (" + output + ")");
  if (options.ToFile()) {
    provenance.ended = study::UtcNow();
    provenance.tasksDone = runs;
    provenance.status = "complete";
    const std::string record = study::RecordText(study::RunExperiment(options, setup), provenance);
    if (auto error = study::CommitRunOutput(options, staged, record)) throw py::value_error(*error);
  }
  return py::make_tuple(columns.Columns(true), StreamStateObject(setup.rng), own.Columns());
}

}  // namespace

void BindRun(py::module_& module) {
  module.def("run", &Run, py::arg("model_values"), py::arg("starting_switches"), py::arg("switch_changes"),
             py::arg("stream_state"), py::arg("rng"), py::arg("runs"), py::arg("every"), py::arg("per_group"),
             py::arg("output"), py::arg("force"), py::arg("statistics"),
             "The runs of `vantorel-cli run` from the texts of its options: (columns, final stream state, own "
             "statistics per run).");
}

}  // namespace vantorel::python
