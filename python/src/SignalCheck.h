#pragma once
// Ctrl-C while the model runs without the GIL: the interpreter's signal handlers run only
// when some thread calls PyErr_CheckSignals with the GIL held, so long calls check in now
// and then and keep the KeyboardInterrupt (or whatever the handler raised) to rethrow.
#include <pybind11/pybind11.h>

#include <optional>

namespace vantorel::python {

class SignalCheck {
 public:
  // Takes the GIL and runs any pending signal handler; false when one raised.
  bool Check() {
    pybind11::gil_scoped_acquire gil;
    if (PyErr_CheckSignals() == 0) return true;
    error_.emplace();
    return false;
  }
  // Calls `call` with the GIL held; false when it raised.
  template <typename F>
  bool Call(F&& call) {
    pybind11::gil_scoped_acquire gil;
    try {
      call();
      return true;
    } catch (pybind11::error_already_set& e) {
      error_.emplace(std::move(e));
      return false;
    }
  }
  // True when a handler or a call has raised.
  bool Pending() const { return error_.has_value(); }
  // With the GIL held again: raises what a handler or a call raised, if anything.
  void Rethrow() {
    if (error_) {
      pybind11::error_already_set error = std::move(*error_);
      error_.reset();
      throw error;
    }
  }

 private:
  std::optional<pybind11::error_already_set> error_;
};

}  // namespace vantorel::python
