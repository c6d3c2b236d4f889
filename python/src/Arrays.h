#pragma once
// Numeric columns handed to Python as numpy arrays without a copy, and the columns named
// by a CSV header.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <string>
#include <utility>
#include <vector>

namespace vantorel::python {

namespace py = pybind11;

// The array owns the vector's storage from here on.
template <typename T>
py::array_t<T> ToArray(std::vector<T>&& values) {
  auto* owned = new std::vector<T>(std::move(values));
  py::capsule owner(owned, [](void* p) { delete static_cast<std::vector<T>*>(p); });
  return py::array_t<T>(static_cast<py::ssize_t>(owned->size()), owned->data(), owner);
}

// "run,generation,...\n" as its column names.
std::vector<std::string> HeaderNames(const std::string& header);

}  // namespace vantorel::python
