#pragma once
// The runner's one-line messages on standard error, each starting "vantorel-cli: ".
#include <string>

namespace vantorel::cli {

// Writes "vantorel-cli: MESSAGE" and a newline to standard error.
void Tell(const std::string& message);

// Refuses bad input: tells why in one line and returns the exit status for it, 2.
int Refuse(const std::string& message);

}  // namespace vantorel::cli
