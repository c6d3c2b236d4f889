#pragma once
// Which runs of a file to draw: `--runs 1,3-5`.
#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace vantorel::pictures {

class RunSelection {
 public:
  // Empty text selects every run.
  static std::optional<std::string> Parse(const std::string& text, RunSelection& selection);
  bool All() const { return all_; }
  bool Holds(int32_t run) const { return all_ || runs_.count(run) > 0; }
  const std::set<int32_t>& runs() const { return runs_; }

 private:
  bool all_ = true;
  std::set<int32_t> runs_;
};

}  // namespace vantorel::pictures
