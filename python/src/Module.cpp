// The extension module vantorel._core; the package vantorel builds its Python face on it.
#include "Bindings.h"

#ifndef VANTOREL_VERSION
#define VANTOREL_VERSION "unknown"
#endif

PYBIND11_MODULE(_core, module) {
  module.doc() = "Vantorel's model, runs and sweeps (use the package vantorel)";
  module.attr("version") = VANTOREL_VERSION;
  vantorel::python::BindOptions(module);
  vantorel::python::BindRun(module);
  vantorel::python::BindWorld(module);
  vantorel::python::BindSweep(module);
}
