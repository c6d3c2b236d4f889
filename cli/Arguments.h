#pragma once
// How the runner reads its command line beyond what CLI11 does: whole numbers by the one
// rule of WholeNumber.h, and unknown arguments answered with the nearest known option.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace vantorel::cli {

// The transform (option->transform(...)) of an option that takes a whole number from
// `least` to `most`: decimal digits only, leading zeros read as decimal (CLI11 alone reads
// 010 as 8 and 0x2 as 2). Anything else is refused as "FLAG TEXT: must be ...".
CLI::Validator WholeNumber(const std::string& flag, uint64_t least, uint64_t most);

// The message for arguments that `command` did not take (CLI11's remaining()), naming the
// first of them: an unknown option with the nearest known one, or a value that belongs to
// no option.
std::string DescribeUnknown(const CLI::App& command, const std::vector<std::string>& extras);

// Checks the arguments of the command `args` begins with, before CLI11 reads them: a value
// option given twice ("--agents 10 --agents 20"), the same value given twice to a
// repeatable one (two equal --case), and "--NAME=" with nothing after the "=" (which would
// take the next argument as its value) are refused, each naming the option and the values.
std::optional<std::string> RepeatedOrEmpty(const CLI::App& app, const std::vector<std::string>& args);

// CLI11's refusal in the runner's words: the option, then what is wrong with it.
std::string DescribeParseError(const CLI::ParseError& error);

}  // namespace vantorel::cli
