#pragma once
// Experiment files: a TOML file whose keys are the long options of a command, turned into
// the command-line arguments they stand for, so that one parser reads both.
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vantorel::study {

// How an option takes its value, which decides the TOML types a key may hold.
struct ConfigKey {
  enum class Kind {
    Flag,        // true or false
    Single,      // one number, text or true/false (on/off)
    List,        // one value or an array of them (a sweep's grid values)
    Repeatable,  // one text or an array of texts, each given as the option once
  };
  std::string name;  // the long option without its dashes
  Kind kind;
};

// The arguments that the file at `path` stands for, for `command`, leaving out every key
// in `givenOnCommandLine` (the command line wins). An unknown key, a wrong type or a file
// that is not TOML gives nothing and an `error` naming the file, the line and the key.
// The keys a record adds (identity, [provenance]) are accepted and ignored.
std::optional<std::vector<std::string>> ConfigArguments(const std::string& path, const std::string& command,
                                                        const std::vector<ConfigKey>& keys,
                                                        const std::set<std::string>& givenOnCommandLine,
                                                        std::string& error);

}  // namespace vantorel::study
