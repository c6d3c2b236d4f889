#pragma once
// Numbers as the CSV files and messages write them: integers in decimal, doubles as the
// shortest decimal text that reads back as the same double.
#include <cstdint>
#include <string>

namespace vantorel {

void AppendDouble(std::string& out, double value);
void AppendInt(std::string& out, int64_t value);

// Shortest decimal text that reads back as the same double.
std::string FormatDouble(double value);

}  // namespace vantorel
