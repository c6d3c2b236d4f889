/*
 * Turns a TOML file into command-line arguments by matching its top-level keys to ConfigKey
 * entries. ConfigArguments walks the table; AppendArguments picks the argument form from the key's
 * Kind, and ValueText turns one node into text if its TOML type suits the key's Value. A mismatch
 * travels back as a description of what was wanted, which ConfigArguments joins with the file,
 * line and given value. The first problem ends the walk, and the arguments gathered so far are
 * dropped.
 */
#include "ConfigFile.h"

#include <sstream>

#include <toml++/toml.h>

#include "BoundedToml.h"
#include "NearestName.h"
#include "NumberFormat.h"
#include "WholeNumber.h"

namespace vantorel::study {
namespace {

std::string Where(const std::string& path, const toml::node& node) {
  // toml++ counts lines from 1, so 0 means the node has no known position and the path stands
  // alone.
  const auto line = node.source().begin.line;
  return path + (line ? ":" + std::to_string(line) : std::string());
}

// The value as the file gives it, cut for a message.
std::string AsGiven(const toml::node& node) {
  if (const auto* v = node.as_string()) return "\"" + Cut(v->get()) + "\"";
  std::ostringstream text;
  node.visit([&](const auto& v) { text << v; });
  return Cut(text.str());
}

const char* Expected(ConfigKey::Value value) {
  switch (value) {
    case ConfigKey::Value::Any:
      return "a number, a text or true/false";
    case ConfigKey::Value::Whole:
      return "a whole number (a TOML integer such as 400)";
    case ConfigKey::Value::Real:
      return "a number";
    case ConfigKey::Value::Switch:
      return "true or false (or \"on\" or \"off\")";
    case ConfigKey::Value::Stream:
      return "a whole number or a text";
    case ConfigKey::Value::Text:
      return "a text that is not empty (in quotes)";
  }
  return "";
}

// The text of one value as it would be typed on the command line, if the node has a type
// the key's values may have. `inList` admits the texts a sweep's grid reads (ranges such
// as "0:0.3:0.05", comma lists), which the grid then reads strictly.
std::optional<std::string> ValueText(ConfigKey::Value value, const toml::node& node, bool inList) {
  using Value = ConfigKey::Value;
  // Any is handled apart because it lets through what the typed kinds refuse: the integer -3
  // becomes "-3" here but is refused for Whole, and an empty text passes too.
  if (value == Value::Any) {
    if (const auto* v = node.as_integer()) return std::to_string(v->get());
    if (const auto* v = node.as_floating_point()) return FormatDouble(v->get());
    if (const auto* v = node.as_string()) return v->get();
    if (const auto* v = node.as_boolean()) return std::string(v->get() ? "on" : "off");
    return std::nullopt;
  }
  if (const auto* v = node.as_integer()) {
    if (value == Value::Whole || value == Value::Stream) {
      if (v->get() < 0) return std::nullopt;
      return std::to_string(v->get());
    }
    if (value == Value::Real) return std::to_string(v->get());
    return std::nullopt;
  }
  if (const auto* v = node.as_floating_point()) {
    if (value == Value::Real) return FormatDouble(v->get());
    return std::nullopt;
  }
  if (const auto* v = node.as_boolean()) {
    if (value == Value::Switch) return std::string(v->get() ? "on" : "off");
    return std::nullopt;
  }
  if (const auto* v = node.as_string()) {
    const std::string& text = v->get();
    if (text.empty()) return std::nullopt;
    // inList is tested before the Switch words, so a list key of on/off values can hold "on,off"
    // as one text, which the next line would refuse.
    if (value == Value::Text || value == Value::Stream || inList) return text;
    if (value == Value::Switch && (text == "on" || text == "off")) return text;
    return std::nullopt;
  }
  return std::nullopt;
}

// Appends the arguments of one key; on a wrong type returns what the value must be.
std::optional<std::string> AppendArguments(const ConfigKey& key, const toml::node& node,
                                           std::vector<std::string>& args) {
  const std::string option = "--" + key.name;
  switch (key.kind) {
    case ConfigKey::Kind::Flag:
      if (!node.is_boolean()) return "true or false";
      // false adds nothing, so it means the same as leaving the flag out.
      if (node.as_boolean()->get()) args.push_back(option);
      return std::nullopt;
    case ConfigKey::Kind::Single: {
      const auto text = ValueText(key.value, node, false);
      if (!text) return Expected(key.value);
      // Name and value go in as one argument, so a value such as -2 cannot be taken for an option
      // of its own.
      args.push_back(option + "=" + *text);
      return std::nullopt;
    }
    case ConfigKey::Kind::List: {
      const std::string each = key.value == ConfigKey::Value::Any
                                   ? std::string("a value or an array of values")
                                   : std::string(Expected(key.value)) + ", or an array of them";
      if (!node.is_array()) {
        const auto text = ValueText(key.value, node, true);
        if (!text) return each;
        args.push_back(option + "=" + *text);
        return std::nullopt;
      }
      // An empty array would otherwise give an option with nothing after the equals sign.
      if (node.as_array()->empty()) return each;
      std::string joined;
      for (const toml::node& item : *node.as_array()) {
        const auto text = ValueText(key.value, item, true);
        if (!text) return each;
        // Items are joined into one comma list: for a Whole key, [1, "2:4:1"] gives 1,2:4:1, which
        // a grid reads as 1, 2, 3 and 4.
        joined += (joined.empty() ? "" : ",") + *text;
      }
      args.push_back(option + "=" + joined);
      return std::nullopt;
    }
    case ConfigKey::Kind::Repeatable: {
      const char* texts = "a text or an array of texts, none of them empty";
      if (node.is_string()) {
        if (node.as_string()->get().empty()) return texts;
        args.push_back(option + "=" + node.as_string()->get());
        return std::nullopt;
      }
      if (!node.is_array()) return texts;
      for (const toml::node& item : *node.as_array()) {
        if (!item.is_string() || item.as_string()->get().empty()) return texts;
        // Each text becomes its own argument instead of part of a joined list, so a comma inside
        // one is kept: ["a,b", "c"] gives two arguments.
        args.push_back(option + "=" + item.as_string()->get());
      }
      return std::nullopt;
    }
  }
  // Even an empty text counts as a failure to the caller, since only nullopt means success.
  return "";
}

}  // namespace

std::optional<std::vector<std::string>> ConfigArguments(const std::string& path, const std::string& command,
                                                        const std::vector<ConfigKey>& keys,
                                                        const std::set<std::string>& givenOnCommandLine,
                                                        std::string& error) {
  toml::table table;
  if (auto problem = ReadTomlFile(path, table)) {
    error = "--config " + *problem;
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (const ConfigKey& key : keys) names.push_back(key.name);
  std::vector<std::string> args;
  // toml++ keeps a table sorted by key, so the arguments come out in that order, not the file's.
  for (const auto& [name, node] : table) {
    const std::string key(name.str());
    if (key == "identity" || key == "provenance") continue;
    if (key == "command") {
      const auto* text = node.as_string();
      // A file with no command key is not tied to a command and passes. text is null when the
      // value is not a text, and the message then shows "?".
      if (text == nullptr || text->get() != command) {
        error = "--config " + Where(path, node) + ": the file is for `" + (text ? Cut(text->get()) : std::string("?")) +
                "`, not `" + command + "`";
        return std::nullopt;
      }
      continue;
    }
    const ConfigKey* known = nullptr;
    for (const ConfigKey& candidate : keys) {
      if (candidate.name == key) known = &candidate;
    }
    if (known == nullptr) {
      const std::string nearest = NearestName(key, names);
      error = "--config " + Where(path, node) + ": unknown key " + Cut(key) +
              (nearest.empty() ? std::string() : " (did you mean " + nearest + "?)");
      return std::nullopt;
    }
    // This comes after the lookup and before AppendArguments, so a misspelt key is still reported,
    // while the value of a key overridden on the command line is not checked at all.
    if (givenOnCommandLine.count(key) != 0) continue;
    if (const auto expected = AppendArguments(*known, node, args)) {
      error = "--config " + Where(path, node) + ": " + key + " must be " + *expected + ", not " + AsGiven(node);
      return std::nullopt;
    }
  }
  return args;
}

}  // namespace vantorel::study
