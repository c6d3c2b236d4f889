// The extension module vantorel._core; the package vantorel builds its Python face on it.
#include "BuildInfo.h"
#include "Bindings.h"

PYBIND11_MODULE(_core, module) {
  module.doc() = "Vantorel's model, runs and sweeps (use the package vantorel)";
  // The project's one version number, set in CMake, as --version and records give it.
  module.attr("version") = vantorel::study::ProgramVersion();
  vantorel::python::BindOptions(module);
  vantorel::python::BindRun(module);
  vantorel::python::BindWorld(module);
  vantorel::python::BindSweep(module);
  vantorel::python::BindSummary(module);
}
