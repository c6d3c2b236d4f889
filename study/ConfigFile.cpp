/*
 * Translates a TOML experiment file into command-line arguments. ConfigArguments parses the file,
 * then takes its top-level keys one by one: it checks the command, looks the key up among the
 * known options and lets AppendArguments write the value in the form its kind calls for. The first
 * problem ends the work with a message and no arguments.
 */
#include "ConfigFile.h"

#include <toml++/toml.h>

#include "NearestName.h"
#include "NumberFormat.h"

namespace vantorel::study {
namespace {

std::string Where(const std::string& path, const toml::node& node) {
  // A line of 0 means the position is unknown, and the path then stands alone.
  const auto line = node.source().begin.line;
  return path + (line ? ":" + std::to_string(line) : std::string());
}

// The text of one scalar as it would be typed on the command line.
std::optional<std::string> ScalarText(const toml::node& node) {
  if (const auto* v = node.as_integer()) return std::to_string(v->get());
  if (const auto* v = node.as_floating_point()) return FormatDouble(v->get());
  if (const auto* v = node.as_string()) return v->get();
  if (const auto* v = node.as_boolean()) return std::string(v->get() ? "on" : "off");
  // Dates, times, arrays and tables have no such text, so the caller reports a wrong type.
  return std::nullopt;
}

const char* Expected(ConfigKey::Kind kind) {
  switch (kind) {
    case ConfigKey::Kind::Flag:
      return "true or false";
    case ConfigKey::Kind::Single:
      return "a number, a text or true/false";
    case ConfigKey::Kind::List:
      return "a value or an array of values";
    case ConfigKey::Kind::Repeatable:
      return "a text or an array of texts";
  }
  return "";
}

// Appends the arguments of one key; false when its value has the wrong type.
bool AppendArguments(const ConfigKey& key, const toml::node& node, std::vector<std::string>& args) {
  const std::string option = "--" + key.name;
  switch (key.kind) {
    case ConfigKey::Kind::Flag:
      if (!node.is_boolean()) return false;
      // A false flag adds nothing, the same as leaving the key out.
      if (node.as_boolean()->get()) args.push_back(option);
      return true;
    case ConfigKey::Kind::Single: {
      const auto text = ScalarText(node);
      if (!text) return false;
      // Joined by = into one argument, so a value such as -0.5 is not taken for an option of its
      // own.
      args.push_back(option + "=" + *text);
      return true;
    }
    case ConfigKey::Kind::List: {
      if (!node.is_array()) {
        const auto text = ScalarText(node);
        if (!text) return false;
        args.push_back(option + "=" + *text);
        return true;
      }
      std::string joined;
      for (const toml::node& item : *node.as_array()) {
        const auto text = ScalarText(item);
        if (!text) return false;
        // The array [0.1, 0.2] becomes 0.1,0.2, the list form of the command line. Numbers, texts
        // and booleans may be mixed; a nested array is refused.
        joined += (joined.empty() ? "" : ",") + *text;
      }
      args.push_back(option + "=" + joined);
      return true;
    }
    case ConfigKey::Kind::Repeatable: {
      if (node.is_string()) {
        args.push_back(option + "=" + node.as_string()->get());
        return true;
      }
      if (!node.is_array()) return false;
      // Each text becomes its own argument, in array order, and an empty array adds none. A wrong
      // item fails after earlier ones were appended, so the caller must drop args on false.
      for (const toml::node& item : *node.as_array()) {
        if (!item.is_string()) return false;
        args.push_back(option + "=" + item.as_string()->get());
      }
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<std::vector<std::string>> ConfigArguments(const std::string& path, const std::string& command,
                                                        const std::vector<ConfigKey>& keys,
                                                        const std::set<std::string>& givenOnCommandLine,
                                                        std::string& error) {
  toml::table table;
  try {
    table = toml::parse_file(path);
  } catch (const toml::parse_error& e) {
    const auto line = e.source().begin.line;
    error =
        "--config " + path + (line ? ":" + std::to_string(line) : std::string()) + ": " + std::string(e.description());
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (const ConfigKey& key : keys) names.push_back(key.name);
  std::vector<std::string> args;
  // The table is sorted by key, so the arguments come in name order, not in the order of the file.
  for (const auto& [name, node] : table) {
    const std::string key(name.str());
    if (key == "identity" || key == "provenance") continue;
    if (key == "command") {
      const auto* text = node.as_string();
      // A command that is not a text is refused as well and shown as ? in the message.
      if (text == nullptr || text->get() != command) {
        error = "--config " + Where(path, node) + ": the file is for `" + (text ? text->get() : std::string("?")) +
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
      error = "--config " + Where(path, node) + ": unknown key " + key +
              (nearest.empty() ? std::string() : " (did you mean " + nearest + "?)");
      return std::nullopt;
    }
    // Comes after the lookup, so a misspelt key is reported in any case, but before the type
    // check, so the value of an overridden key is not looked at.
    if (givenOnCommandLine.count(key) != 0) continue;
    if (!AppendArguments(*known, node, args)) {
      error = "--config " + Where(path, node) + ": " + key + " must be " + Expected(known->kind);
      return std::nullopt;
    }
  }
  return args;
}

}  // namespace vantorel::study
