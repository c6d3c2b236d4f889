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
  // What one value of the key is, which decides its TOML type.
  enum class Value {
    Any,     // a number, a text or true/false (on/off), read by the option's own reader
    Whole,   // a TOML integer, 0 or more
    Real,    // a TOML integer or float
    Switch,  // true or false, or the text "on" or "off"
    Stream,  // a stream's state: a TOML integer, or a text (philox's KEY:STREAM:POSITION)
    Text,    // a text that is not empty (a path, a name)
  };
  std::string name;  // the long option without its dashes
  Kind kind;
  Value value = Value::Any;
};

// The arguments that the file at `path` stands for, for `command`, leaving out every key
// in `givenOnCommandLine` (the command line wins). An unknown key, a wrong type (400.0 for
// a whole number, 1 for a switch, an array for a path, an empty array or text), a file that
// is not a regular file (see BoundedToml.h) or not TOML gives nothing and an `error` naming
// the file, the line, the key and the value as given.
// The keys a record adds (identity, [provenance]) are accepted and ignored.
std::optional<std::vector<std::string>> ConfigArguments(const std::string& path, const std::string& command,
                                                        const std::vector<ConfigKey>& keys,
                                                        const std::set<std::string>& givenOnCommandLine,
                                                        std::string& error);

}  // namespace vantorel::study
