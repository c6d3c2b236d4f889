// vantorel.World: a run's world stepped one generation at a time by the run loop's own
// generation (run/RunLoop's RunGeneration), so that its rows are those of vantorel.run.
#include <stdexcept>

#include "Bindings.h"
#include "StreamChoice.h"
#include "OwnStatisticsOfRuns.h"
#include "PopulationSetup.h"
#include "RowColumns.h"
#include "RunArguments.h"
#include "SignalCheck.h"
#include "TrajectoryCsv.h"

namespace vantorel::python {
namespace {

class SteppedWorld : public RunHost {
 public:
  SteppedWorld(const std::vector<std::string>& modelValues, const std::vector<std::string>& startingSwitchTexts,
               const std::vector<std::string>& switchChanges, const std::string& streamState, const std::string& rng,
               const std::vector<std::string>& statistics)
      : series_(false), own_(statistics) {
    study::RunOptions options;
    options.modelValues = modelValues;
    SetStartingSwitches(startingSwitchTexts, options);
    options.switchChanges = switchChanges;
    options.streamState = streamState;
    options.rng = rng;
    PrepareRunOrRaise(options, setup_);
    switches_ = setup_.params.startingSwitches;
    world_ = SetUpPopulation(setup_.params, setup_.rng);
    won_.assign(world_.size(), 0);
    survived_.assign(world_.size(), 1);
  }

  // Runs `count` generations without the GIL, taking Ctrl-C between generations.
  void Run(int64_t count) {
    if (count < 0) throw py::value_error("the number of generations must be 0 or more");
    Busy busy(*this);
    SignalCheck signals;
    {
      py::gil_scoped_release release;
      for (int64_t n = 0; n < count; ++n) {
        if ((n & 1023) == 1023 && !signals.Check()) break;
        RunGeneration(world_, setup_.params, setup_.rng, *this, generation_);
        ++generation_;
      }
    }
    signals.Rethrow();
  }

  // While one thread runs the world without the GIL, no other may look at it or run it.
  class Busy {
   public:
    explicit Busy(SteppedWorld& world) : world_(world) {
      world.CheckIdle();
      world_.busy_ = true;
    }
    ~Busy() { world_.busy_ = false; }

   private:
    SteppedWorld& world_;
  };
  void CheckIdle() const {
    if (busy_) throw std::runtime_error("the world is running in another thread");
  }

  int32_t generation() const { return generation_; }
  int32_t generations() const { return setup_.params.generations; }
  py::object streamState() const { return StreamStateObject(setup_.rng); }
  py::dict switches() const {
    py::dict result;
    for (const Institution i : kInstitutions) result[Info(i).name] = switches_[i];
    return result;
  }
  // The own statistics over the generations run so far.
  py::dict statistics() const {
    CheckIdle();
    return own_.Current();
  }
  py::dict population() {
    CheckIdle();
    return series_.Columns(false);
  }

  // The groups as they stand, with the outcome of the last generation's war: each measure
  // of the per-group rows (run/Columns.h), whole numbers as int32.
  py::dict groups() const {
    CheckIdle();
    std::vector<GroupRow> rows;
    for (size_t g = 0; g < world_.size(); ++g)
      rows.push_back(MeasureGroup(1, generation_, static_cast<int32_t>(g), world_[g]));
    py::dict result;
    for (const TrajectoryColumn* c : PerGroupColumns()) {
      if (c->info.role != ColumnRole::Measure) continue;
      std::vector<int32_t> whole;
      std::vector<double> real;
      for (const GroupRow& row : rows) {
        const double value = c->perGroup.get(row, c->institution);
        if (c->info.Whole()) {
          whole.push_back(static_cast<int32_t>(value));
        } else {
          real.push_back(value);
        }
      }
      if (c->info.Whole()) {
        result[py::str(c->info.name)] = ToArray(std::move(whole));
      } else {
        result[py::str(c->info.name)] = ToArray(std::move(real));
      }
    }
    result["won"] = ToArray(std::vector<bool_>(won_));
    result["survived"] = ToArray(std::vector<bool_>(survived_));
    return result;
  }

  Switches CurrentSwitches(int32_t generation) override {
    setup_.schedule.Apply(generation, switches_);
    return switches_;
  }
  void GenerationDone(const World& world, int32_t generation) override {
    series_.Add(1, generation, world);
    own_.Add(generation, world);
    // Kept here: the loop clears the war's fields once this returns.
    for (size_t g = 0; g < world.size(); ++g) {
      won_[g] = world[g].won == 1;
      survived_[g] = world[g].survived == 1;
    }
  }

 private:
  using bool_ = uint8_t;
  study::RunSetup setup_;
  Switches switches_;
  World world_;
  int32_t generation_ = 0;
  bool busy_ = false;  // read and written with the GIL held
  RowColumns series_;
  OwnStatisticsOfRuns own_;
  std::vector<bool_> won_;
  std::vector<bool_> survived_;
};

}  // namespace

void BindWorld(py::module_& module) {
  py::class_<SteppedWorld>(module, "World")
      .def(py::init<const std::vector<std::string>&, const std::vector<std::string>&, const std::vector<std::string>&,
                    const std::string&, const std::string&, const std::vector<std::string>&>(),
           py::arg("model_values"), py::arg("starting_switches"), py::arg("switch_changes"), py::arg("stream_state"),
           py::arg("rng"), py::arg("statistics"))
      .def("run", &SteppedWorld::Run, py::arg("count"))
      .def_property_readonly("generation", &SteppedWorld::generation)
      .def_property_readonly("generations", &SteppedWorld::generations)
      .def_property_readonly("stream_state", &SteppedWorld::streamState)
      .def_property_readonly("switches", &SteppedWorld::switches)
      .def_property_readonly("population", &SteppedWorld::population)
      .def_property_readonly("statistics", &SteppedWorld::statistics)
      .def_property_readonly("groups", &SteppedWorld::groups);
}

}  // namespace vantorel::python
