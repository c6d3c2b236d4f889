#pragma once
// A run host for the benches: the switches stay as they were set and nothing is shown, so
// that a measured run is the model's work alone.
#include "RunLoop.h"

namespace vantorel::bench {

class SilentHost : public RunHost {
 public:
  explicit SilentHost(Switches switches) : switches_(switches) {}
  Switches CurrentSwitches(int32_t) override { return switches_; }
  void GenerationDone(const World&, int32_t) override {}

 private:
  Switches switches_;
};

}  // namespace vantorel::bench
