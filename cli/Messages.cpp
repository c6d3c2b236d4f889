/*
 * Prints prefixed messages to standard error; Refuse also supplies exit status 2.
 */
#include "Messages.h"

#include <cstdio>

namespace vantorel::cli {

void Tell(const std::string& message) { std::fprintf(stderr, "vantorel-cli: %s\n", message.c_str()); }

int Refuse(const std::string& message) {
  Tell(message);
  return 2;
}

}  // namespace vantorel::cli
