#pragma once
// The parts of the extension module, each defined in its own file.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "RandomStream.h"
#include "StreamChoice.h"

namespace vantorel::python {

namespace py = pybind11;

void BindRun(py::module_& module);
void BindWorld(py::module_& module);
void BindSweep(py::module_& module);
void BindOptions(py::module_& module);
void BindSummary(py::module_& module);

// A stream's state as Python sees it: an int, or for philox the text KEY:STREAM:POSITION.
inline py::object StreamStateObject(const RandomStream& stream) {
  if (stream.kind() != RandomStream::Kind::Philox) return py::int_(stream.State());
  return py::str(study::StateText(stream));
}

}  // namespace vantorel::python
