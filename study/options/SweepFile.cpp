/*
 * Reads a sweep's experiment file by turning it into command-line style arguments and setting them
 * one at a time. SweepFileKeys tells ConfigArguments which keys exist and how they take values,
 * ReadSweepFile splits the resulting arguments, and SetSweepOption stores each one. The options
 * passed in must already have one model text per option, as DefaultSweepOptions provides, because
 * values are stored by index. A key added to the list also needs a branch in SetSweepOption, or it
 * is reported as not an option of sweep.
 */
#include "SweepFile.h"

#include <charconv>
#include <cstdint>
#include <utility>

#include "ModelOptions.h"
#include "UsableCores.h"
#include "WholeNumber.h"

namespace vantorel::study {
namespace {

using Kind = ConfigKey::Kind;

// A whole-number option's value, read as the runner reads it.
std::optional<std::string> ReadCount(const std::string& flag, const std::string& text, uint64_t most, uint64_t& value) {
  // The lower bound of 1 is shared by the counts read here, so a 0 for replicates, jobs or every
  // is refused.
  if (auto problem = ReadWhole(text, 1, most, value)) return flag + " " + Shown(text) + ": " + *problem;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> SetSweepOption(const std::string& name, const std::string& value, SweepOptions& options) {
  const std::string flag = "--" + name;
  const auto model = ModelOptions();
  for (size_t i = 0; i < model.size(); ++i) {
    if (flag == model[i].flag) {
      // The text is stored unparsed because it may be a grid of several values; the index is the
      // option's place in ModelOptions().
      options.modelValues[i] = value;
      return std::nullopt;
    }
  }
  for (const Institution i : kInstitutions) {
    if (name == Info(i).name) {
      options.startingSwitches[Index(i)] = value;
      return std::nullopt;
    }
  }
  uint64_t count = 0;
  if (name == "replicates") {
    // kMaxTasks is the upper bound, so 1000000000 replicates are taken and 1000000001 are not.
    if (auto problem = ReadCount(flag, value, kMaxTasks, count)) return problem;
    options.replicates = static_cast<int64_t>(count);
  } else if (name == "jobs" || name == "every") {
    if (auto problem = ReadCount(flag, value, INT32_MAX, count)) return problem;
    (name == "jobs" ? options.jobs : options.every) = static_cast<int32_t>(count);
  } else if (name == "burn-in") {
    // Signed, unlike the counts above, so 0 and negative numbers such as -5 are read here without
    // complaint.
    int64_t burnIn = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), burnIn);
    // The end check refuses trailing characters: "10x" parses as 10 but stops before the x.
    if (value.empty() || ec != std::errc() || end != value.data() + value.size()) {
      return flag + ": Value " + value + " could not be converted";
    }
    options.burnIn = burnIn;
  } else if (name == "window") {
    options.window = value;  // read by PrepareSweep, as for the runner
  } else if (name == "rng") {
    if (value != "minstd" && value != "splitmix64" && value != "philox") {
      return "--rng: " + value + " not in {minstd,splitmix64,philox}";
    }
    options.rng = value;
  } else if (name == "switch") {
    // Appended rather than assigned, as for cases and statistics, so repeated keys add up.
    // ReadSweepFile therefore has to clear the old list itself.
    options.switchChanges.push_back(value);
  } else if (name == "case") {
    options.cases.push_back(value);
  } else if (name == "statistic") {
    options.statistics.push_back(value);  // read by PrepareSweep, as for the runner
  } else if (name == "seed") {
    options.seed = value;
  } else if (name == "stream-spacing") {
    options.spacing = value;
  } else if (name == "shard") {
    options.shard = value;
  } else if (name == "output") {
    options.output = value;
  } else if (name == "trajectories") {
    options.trajectories = value;
  } else if (name == "resume") {
    options.resume = true;
  } else if (name == "force") {
    options.force = true;
  } else if (name == "per-group") {
    options.perGroup = true;
  } else if (name == "trajectories-compression") {
    if (value != "none" && value != "gz" && value != "zst") {
      return "--trajectories-compression: " + value + " not in {none,gz,zst}";
    }
    options.trajectoriesCompression = value;
  } else if (name == "dry-run") {
    options.dryRun = true;
  } else {
    return flag + ": not an option of sweep";
  }
  return std::nullopt;
}

SweepOptions DefaultSweepOptions() {
  SweepOptions options;
  // Gives modelValues its full length, which SetSweepOption relies on when it stores by index.
  options.modelValues = DefaultModelTexts();
  options.startingSwitches.fill("off");
  options.jobs = UsableCores();
  return options;
}

std::vector<ConfigKey> SweepFileKeys() {
  std::vector<ConfigKey> keys;
  // Adding 2 skips the dashes, so the flag "--agents" becomes the key "agents"; SetSweepOption
  // puts them back to compare. The institutions' cost options come in here too.
  for (const ModelOption& option : ModelOptions()) keys.push_back({option.flag + 2, Kind::List});
  for (const InstitutionInfo& institution : kInstitutionInfo) keys.push_back({institution.name, Kind::List});
  // The Repeatable keys are the ones SetSweepOption appends to a list, and the Flag keys the ones
  // it sets to true without looking at the value. The kinds must stay in step with those branches.
  keys.push_back({"switch", Kind::Repeatable});
  for (const char* name : {"replicates", "seed", "rng", "stream-spacing", "jobs", "shard", "output"}) {
    keys.push_back({name, Kind::List});
  }
  keys.push_back({"resume", Kind::Flag});
  keys.push_back({"force", Kind::Flag});
  keys.push_back({"trajectories", Kind::List});
  keys.push_back({"every", Kind::List});
  keys.push_back({"case", Kind::Repeatable});
  keys.push_back({"per-group", Kind::Flag});
  keys.push_back({"trajectories-compression", Kind::List});
  keys.push_back({"burn-in", Kind::List});
  keys.push_back({"window", Kind::List});
  keys.push_back({"statistic", Kind::Repeatable});
  keys.push_back({"dry-run", Kind::Flag});
  return keys;
}

std::optional<std::string> ReadSweepFile(const std::string& path, SweepOptions& options) {
  std::string error;
  const auto arguments = ConfigArguments(path, "sweep", SweepFileKeys(), {}, error);
  if (!arguments) return error;
  bool switches = false;
  bool cases = false;
  bool statistics = false;
  for (const std::string& argument : *arguments) {
    // The file's lists replace the ones held, as a command line's would replace none.
    if (argument.starts_with("--switch=") && !std::exchange(switches, true)) options.switchChanges.clear();
    // std::exchange returns the old flag, so only the first --case clears the held list and a
    // second one is added to the first. If the file has no case, the held ones stay.
    if (argument.starts_with("--case=") && !std::exchange(cases, true)) options.cases.clear();
    if (argument.starts_with("--statistic=") && !std::exchange(statistics, true)) options.statistics.clear();
    // Only the first equals sign splits the argument: "--case=a=1,b=2" gives the name "case" and
    // the value "a=1,b=2". An argument without one is passed on with an empty value.
    const size_t equals = argument.find('=');
    const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const std::string value = equals == std::string::npos ? std::string() : argument.substr(equals + 1);
    // Reading stops at the first problem, and the arguments before it have already changed
    // `options`.
    if (auto problem = SetSweepOption(name, value, options)) return "--config " + path + ": " + *problem;
  }
  return std::nullopt;
}

}  // namespace vantorel::study
