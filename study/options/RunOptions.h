#pragma once
// A run as every front end asks for it: the options of `vantorel-cli run` as given, in
// their texts, before they are checked (see RunSetup.h).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "AtomicFile.h"

#include "Institution.h"

namespace vantorel::study {

// "off" for every institution.
inline std::array<std::string, kInstitutionCount> AllOff() {
  std::array<std::string, kInstitutionCount> texts;
  texts.fill("off");
  return texts;
}

struct RunOptions {
  std::vector<std::string> modelValues;                                    // one text per model option, in their order
  std::array<std::string, kInstitutionCount> startingSwitches = AllOff();  // "on" or "off" per institution
  std::vector<std::string> switchChanges;  // the --switch texts: "GEN:seg=on|off[,tax=on|off]" each
  std::string streamState = "1";
  std::string rng = "minstd";
  int32_t runs = 1;
  int32_t every = 1;
  bool perGroup = false;
  std::string output;
  bool force = false;  // replace an existing output file
  std::string config;  // the experiment file given with --config: an input, never replaced

  // True when the rows go to a named file rather than standard output.
  bool ToFile() const { return !output.empty() && output != "-" && !ToDevice(); }
  // True when the rows stream into a device or pipe named by --output (see IsStreamTarget).
  bool ToDevice() const { return !output.empty() && output != "-" && IsStreamTarget(output); }
};

}  // namespace vantorel::study
