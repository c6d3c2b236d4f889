#pragma once
// The parts of the extension module, each defined in its own file.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

namespace vantorel::python {

namespace py = pybind11;

void BindRun(py::module_& module);
void BindWorld(py::module_& module);
void BindSweep(py::module_& module);
void BindOptions(py::module_& module);

}  // namespace vantorel::python
