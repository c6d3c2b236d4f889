#include "Arguments.h"

#include <array>

#include "NearestName.h"
#include "WholeNumber.h"

namespace vantorel::cli {
namespace {

// Options that one command has and the other lacks, and where the other command has them.
struct Cousin {
  const char* command;
  const char* option;
  const char* answer;
};
constexpr std::array kCousins{
    Cousin{"run", "--seed", "run has no --seed: the stream of a run starts at --stream-state"},
    Cousin{"run", "--replicates", "run has no --replicates: --runs makes consecutive runs in one stream"},
    Cousin{"sweep", "--stream-state", "sweep has no --stream-state: the tasks' streams are cut from --seed"},
    Cousin{"sweep", "--runs", "sweep has no --runs: --replicates sets the runs per grid point"},
};

std::vector<std::string> OptionNames(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

}  // namespace

CLI::Validator WholeNumber(const std::string& flag, uint64_t least, uint64_t most) {
  return CLI::Validator(
      [flag, least, most](std::string& text) {
        uint64_t value = 0;
        // Thrown rather than returned: CLI11 would put "FLAG: " before a returned message.
        if (const auto why = study::ReadWhole(text, least, most, value)) {
          throw CLI::ConversionError(flag + " " + study::Shown(text) + ": " + *why);
        }
        text = std::to_string(value);  // for CLI11's conversion, which reads 010 as octal
        return std::string();
      },
      "");
}

std::string DescribeUnknown(const CLI::App& command, const std::vector<std::string>& extras) {
  const std::string& first = extras.front();
  const bool top = command.get_parent() == nullptr;
  const std::string help = top ? "see vantorel-cli --help" : "see vantorel-cli " + command.get_name() + " --help";
  if (first.empty() || first[0] != '-' || first == "-") {
    if (!top) return first + ": unexpected argument (" + help + ")";
    std::vector<std::string> names;
    for (const CLI::App* sub : command.get_subcommands({})) names.push_back(sub->get_name());
    const std::string nearest = study::NearestName(first, names);
    if (!nearest.empty()) return first + ": unknown command; did you mean " + nearest + "?";
    return first + ": unknown command (" + help + ")";
  }
  if (top) return first + ": unknown option; the options of a command follow its name (" + help + ")";
  const std::string typed = first.substr(0, first.find('='));
  for (const Cousin& cousin : kCousins) {
    if (command.get_name() == cousin.command && typed == cousin.option) return cousin.answer;
  }
  const std::string nearest = study::NearestName(typed, OptionNames(command));
  if (!nearest.empty()) return typed + ": unknown option; did you mean " + nearest + "?";
  return typed + ": unknown option of " + command.get_name() + " (" + help + ")";
}

}  // namespace vantorel::cli
