/*
 * Turns an experiment file into ordinary arguments, so that what follows sees a single command
 * line. ExpandConfig takes --config out of the words, notes the long options typed, and has the
 * file read against the keys that KeysOf derives from the command's own CLI11 options. An option
 * added to a command thus becomes a key without a second list to keep, unless it needs a special
 * kind or value here.
 */
#include "ConfigExpansion.h"

#include <set>

#include "ConfigFile.h"
#include "Institution.h"
#include "ModelOptions.h"

namespace vantorel::cli {
namespace {

// The options that may be given more than once, each time adding an item.
bool Repeatable(const std::string& name) { return name == "switch" || name == "case" || name == "statistic"; }

bool IsModelOption(const std::string& name) {
  for (const study::ModelOption& model : study::ModelOptions()) {
    if (model.flag == "--" + name) return true;
  }
  return false;
}

bool IsInstitution(const std::string& name) {
  for (const Institution i : kInstitutions) {
    if (Info(i).name == name) return true;
  }
  return false;
}

// What one value of an option is, from its declaration: the model options' and the
// institutions' own, a stream's state or spacing, else the value's name in the help (N, K,
// G: a whole number).
study::ConfigKey::Value ValueOf(const CLI::Option& option, const std::string& name) {
  using Value = study::ConfigKey::Value;
  for (const study::ModelOption& model : study::ModelOptions()) {
    if (model.flag == "--" + name) return model.Whole() ? Value::Whole : Value::Real;
  }
  if (IsInstitution(name)) return Value::Switch;
  // Streams' states and spacings may pass an int64: records keep them as texts.
  if (name == "seed" || name == "stream-state" || name == "stream-spacing") return Value::Stream;
  // The type name is the one given at the declaration; a name other than these three makes the
  // value plain text.
  const std::string type = option.get_type_name();
  if (type == "N" || type == "K" || type == "G") return Value::Whole;
  return Value::Text;
}

std::vector<study::ConfigKey> KeysOf(const CLI::App& command) {
  using Kind = study::ConfigKey::Kind;
  using Value = study::ConfigKey::Value;
  const bool lists = command.get_name() == "sweep";
  std::vector<study::ConfigKey> keys;
  for (const CLI::Option* option : command.get_options()) {
    // Keys are long names, so an option with short names alone cannot be set from a file, and
    // front() below needs at least one.
    if (option->get_lnames().empty()) continue;
    const std::string name = option->get_lnames().front();
    if (name == "help" || name == "config") continue;
    const Value value = ValueOf(*option, name);
    // A sweep's grid: the model options and the institutions take lists.
    const bool grid = lists && (value == Value::Switch || IsModelOption(name));
    // The order decides: an option that takes no value is a flag even on a sweep's grid, and a
    // repeatable one is not made a list.
    const Kind kind = option->get_expected_max() == 0 ? Kind::Flag
                      : Repeatable(name)              ? Kind::Repeatable
                      : grid                          ? Kind::List
                                                      : Kind::Single;
    keys.push_back({name, kind, value});
  }
  return keys;
}

}  // namespace

void AddConfigOption(CLI::App& command) {
  // The callback is empty because ExpandConfig acts on the option itself and drops it from the
  // words it expands; declaring it here puts it in the command's help.
  command
      .add_option_function<std::string>(
          "--config", [](const std::string&) {},
          "experiment file (TOML) whose keys are the long options, e.g. a result's record; options on the "
          "command line win")
      ->type_name("FILE");
}

std::optional<std::vector<std::string>> ExpandConfig(const CLI::App& app, int argc, char** argv, std::string& error) {
  std::vector<std::string> words(argv + 1, argv + argc);
  std::string configPath;
  std::set<std::string> given;
  std::vector<std::string> rest;
  // Starts at 1 because the first word should be the command, which is looked up below.
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--config" || word.rfind("--config=", 0) == 0) {
      if (word == "--config" && i + 1 >= words.size()) {
        error = "--config: needs a file";
        return std::nullopt;
      }
      // 9 is the length of "--config=".
      configPath = word == "--config" ? words[++i] : word.substr(9);
      continue;
    }
    // Stored without dashes or value, as the keys are named: "--agents=10" has its "=" at 8, so 6
    // characters from 2 give "agents".
    if (word.rfind("--", 0) == 0)
      given.insert(word.substr(2, word.find('=') == std::string::npos ? std::string::npos : word.find('=') - 2));
    rest.push_back(word);
  }
  // Without a path the words go back just as typed; the test for no words also guards words[0]
  // below.
  if (configPath.empty() || words.empty()) return words;
  const CLI::App* command = nullptr;
  for (const CLI::App* sub : app.get_subcommands({})) {
    if (sub->get_name() == words[0]) command = sub;
  }
  if (command == nullptr) {
    error = "--config is taken by run and sweep";
    return std::nullopt;
  }
  const auto fromFile = study::ConfigArguments(configPath, command->get_name(), KeysOf(*command), given, error);
  if (!fromFile) return std::nullopt;
  // The command must stay first, then come the file's arguments, then the typed ones in their own
  // order.
  std::vector<std::string> expanded{words[0]};
  expanded.insert(expanded.end(), fromFile->begin(), fromFile->end());
  expanded.insert(expanded.end(), rest.begin(), rest.end());
  return expanded;
}

}  // namespace vantorel::cli
