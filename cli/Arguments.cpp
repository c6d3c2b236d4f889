/*
 * Answers a faulty command line in the runner's own words, around CLI11's parse. RepeatedOrEmpty
 * walks the raw words against the chosen command's options, looking for repeats and empty values.
 * WholeNumber supplies the check that CLI11 runs on a number's text, and DescribeParseError and
 * DescribeUnknown turn CLI11's errors and leftover arguments into messages. They share no changing
 * state: each works from its arguments and the options declared on the app.
 */
#include "Arguments.h"

#include <array>
#include <map>

#include "NearestName.h"
#include "WholeNumber.h"

namespace vantorel::cli {
namespace {

// Options that one command has and the other lacks, and where the other command has them.
struct Cousin {
  // Matched exactly in DescribeUnknown, so the command is its bare name, the option keeps its
  // dashes and the answer is the whole message.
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
  // CLI11 keeps names without dashes; they are put back so that names compare with words as typed.
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

// The option of `command` that `word` ("--name" or "-n") names, or null.
const CLI::Option* OptionNamed(const CLI::App& command, const std::string& word) {
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& name : option->get_lnames()) {
      if (word == "--" + name) return option;
    }
    for (const std::string& name : option->get_snames()) {
      if (word == "-" + name) return option;
    }
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> RepeatedOrEmpty(const CLI::App& app, const std::vector<std::string>& args) {
  if (args.empty()) return std::nullopt;
  const CLI::App* command = nullptr;
  for (const CLI::App* sub : app.get_subcommands({})) {
    if (sub->get_name() == args[0]) command = sub;
  }
  // A first word that names no command is not judged here: with no command there are no options to
  // check against.
  if (command == nullptr) return std::nullopt;
  std::map<const CLI::Option*, std::vector<std::string>> given;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word == "--") break;
    // A lone "-" or a word without a dash is a value, not an option.
    if (word.size() < 2 || word[0] != '-') continue;
    const size_t equals = word.find('=');
    // Without an "=", find gives npos and substr keeps the whole word.
    const std::string name = word.substr(0, equals);
    const CLI::Option* option = OptionNamed(*command, name);
    if (option == nullptr || option->get_expected_max() == 0) continue;  // unknown, or a flag
    if (equals != std::string::npos && equals + 1 == word.size()) {
      return name + "=: needs a value after the = (an empty value would take the next argument)";
    }
    std::string value;
    if (equals != std::string::npos) {
      value = word.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // Stepping over the value keeps it from being read as an option: in "--seed -5" the -5
      // belongs to --seed.
      value = args[++i];
    } else {
      continue;  // CLI11 says that it needs a value
    }
    // Keyed by the option, not by the name typed, so its short and long names count as one.
    std::vector<std::string>& values = given[option];
    const bool repeatable = option->get_expected_max() > 1;
    // A single-value option is refused at its first earlier value, even an equal one. A repeatable
    // one is refused only on an equal value: a, b passes, a, b, a does not.
    for (const std::string& before : values) {
      if (!repeatable) {
        return name + ": given twice (" + study::Shown(before) + " and " + study::Shown(value) + "); give it once";
      }
      if (before == value) return name + " " + study::Shown(value) + ": given twice";
    }
    values.push_back(value);
  }
  return std::nullopt;
}

// Goes by the error's type and by CLI11's English wording, so a change in that wording drops the
// message to the last line, which returns CLI11's text as it is.
std::string DescribeParseError(const CLI::ParseError& error) {
  const std::string what = error.what();
  const size_t colon = what.find(": ");
  const std::string name = colon == std::string::npos ? std::string() : what.substr(0, colon);
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr && !name.empty()) {
    if (what.find("At Most") != std::string::npos) return name + ": given more than once; give it once";
    return name + ": needs a value";
  }
  if (dynamic_cast<const CLI::ConversionError*>(&error) != nullptr && what.starts_with("Could not convert: ")) {
    // 19 is the length of "Could not convert: ". From "--agents = x" the name is then cut before "
    // = " and the value starts 3 characters on.
    const std::string rest = what.substr(19);
    const size_t equals = rest.find(" = ");
    if (equals != std::string::npos) {
      return rest.substr(0, equals) + " " + study::Shown(rest.substr(equals + 3)) + ": not a value this option takes";
    }
  }
  if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
    // Tested before " is required", which would turn "A subcommand is required" into "A
    // subcommand: missing".
    if (what.starts_with("A subcommand"))
      return "a command is needed: run, sweep, summarize, merge or plot (see --help)";
    const size_t is = what.find(" is required");
    if (is != std::string::npos) return what.substr(0, is) + ": missing (see --help)";
  }
  return what;
}

CLI::Validator WholeNumber(const std::string& flag, uint64_t least, uint64_t most) {
  // The lambda holds copies of the flag and the limits, as the validator outlives this call.
  return CLI::Validator(
      [flag, least, most](std::string& text) {
        uint64_t value = 0;
        // Thrown rather than returned: CLI11 would put "FLAG: " before a returned message.
        if (const auto why = study::ReadWhole(text, least, most, value)) {
          throw CLI::ConversionError(flag + " " + study::Shown(text) + ": " + *why);
        }
        text = std::to_string(value);  // for CLI11's conversion, which reads 010 as octal
        // To CLI11 an empty string means that the text is accepted.
        return std::string();
      },
      "");
}

std::string DescribeUnknown(const CLI::App& command, const std::vector<std::string>& extras) {
  // The caller must pass at least one argument, as front() of an empty vector is undefined.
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
  // The value is cut off, so "--sed=3" is looked up as "--sed".
  const std::string typed = first.substr(0, first.find('='));
  // Comes before the nearest-name search, so that "run --seed" gets its explanation and not a
  // similar name.
  for (const Cousin& cousin : kCousins) {
    if (command.get_name() == cousin.command && typed == cousin.option) return cousin.answer;
  }
  const std::string nearest = study::NearestName(typed, OptionNames(command));
  if (!nearest.empty()) return typed + ": unknown option; did you mean " + nearest + "?";
  return typed + ": unknown option of " + command.get_name() + " (" + help + ")";
}

}  // namespace vantorel::cli
