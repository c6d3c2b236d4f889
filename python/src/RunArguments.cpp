#include "RunArguments.h"

#include <pybind11/pybind11.h>

namespace vantorel::python {

std::optional<std::string> ReadSwitches(const std::vector<std::string>& texts, Switches& switches) {
  if (texts.size() != kInstitutionCount) throw pybind11::value_error("one on/off text per institution expected");
  for (const Institution i : kInstitutions) {
    const std::string& text = texts[Index(i)];
    if (text != "on" && text != "off") return std::string("--") + Info(i).name + ": " + text + " not in {on,off}";
    switches[i] = text == "on";
  }
  return std::nullopt;
}

std::optional<std::string> CheckRngName(const std::string& rng) {
  if (rng == "minstd" || rng == "splitmix64" || rng == "philox") return std::nullopt;
  return "--rng: " + rng + " not in {minstd,splitmix64,philox}";
}

void PrepareRunOrRaise(const study::RunRequest& request, const std::vector<std::string>& startingSwitchTexts,
                       study::RunSetup& setup, Switches& switches) {
  // The runner's parser refuses a bad switch or generator before anything else is read.
  if (auto error = ReadSwitches(startingSwitchTexts, switches)) throw pybind11::value_error(*error);
  if (auto error = CheckRngName(request.rng)) throw pybind11::value_error(*error);
  if (auto error = study::PrepareRun(request, setup)) throw pybind11::value_error(*error);
}

}  // namespace vantorel::python
