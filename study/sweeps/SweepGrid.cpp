/*
 * Expands lists of option values into axes and works out the parameters of a task from its number,
 * so the tasks themselves are not stored. Build comes first: it resets the grid and adds the axes,
 * model options before institutions, and the other methods index by that order. SetCases, if used,
 * follows once and multiplies points_ by the number of cases. Task then splits a number into
 * replicate and point, and Point decodes the point by division and remainder. Refusals are
 * returned as messages, and nullopt means success.
 */
#include "SweepGrid.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "GridValues.h"
#include "ModelOptions.h"
#include "NearestName.h"

namespace vantorel::study {
namespace {

// The first value listed twice in `axis`, in the order of the list, as a message; `from`
// holds the list item of each value.
std::optional<std::string> Repeated(const ModelOption& option, const std::string& text, const std::vector<double>& axis,
                                    const std::vector<std::string>& from) {
  std::vector<size_t> order;
  for (size_t i = 0; i < axis.size(); ++i) {
    if (axis[i] == axis[i]) order.push_back(i);  // NaN equals nothing; validation refuses it
  }
  // Sorting positions by value puts equal values side by side, and the stable sort keeps those in
  // list order, so the left neighbour was listed earlier. NaN would also break the ordering the
  // sort needs.
  std::stable_sort(order.begin(), order.end(), [&axis](size_t a, size_t b) { return axis[a] < axis[b]; });
  std::optional<std::pair<size_t, size_t>> first;  // the earliest second listing, and its first
  for (size_t k = 1; k < order.size(); ++k) {
    // For the values 5,3,3,5 the sorted positions are 1,2,0,3. The pairs (1,2) and (0,3) both
    // match, and (1,2) is kept because its second listing comes earlier.
    if (axis[order[k]] == axis[order[k - 1]] && (!first || order[k] < first->second)) {
      first = {order[k - 1], order[k]};
    }
  }
  if (!first) return std::nullopt;
  RunParameters scratch;
  SetFieldValue(option, axis[first->first], scratch);
  const std::string& a = from[first->first];
  const std::string& b = from[first->second];
  return std::string(option.flag) + " " + text + ": " + FormatField(option, scratch) + " appears twice" +
         (a == b ? std::string() : " (" + a + " and " + b + ")");
}

// The values of a model option's grid text, read as the option reads a single value, each
// once.
std::optional<std::string> ModelAxis(const ModelOption& option, const std::string& text, std::vector<double>& axis) {
  std::vector<std::string> texts;
  std::vector<std::string> from;
  if (auto error = ExpandNumbers(option.flag, option.Whole(), text, texts, &from)) return error;
  RunParameters scratch;
  std::string error;
  for (const std::string& value : texts) {
    if (!ParseModelValue(option, value, scratch, error)) return error;
    // The axis holds the value as the option stores it, not its text, so two spellings of one
    // number count as a repeat.
    axis.push_back(FieldValue(option, scratch));
  }
  return Repeated(option, text, axis, from);
}

}  // namespace

std::optional<std::string> SweepGrid::AddAxis(std::vector<double> axis, const std::string& flag) {
  // Before the first axis the count is the replicates, which may be any 64-bit number.
  const __int128 tasks = static_cast<__int128>(TaskCount()) * static_cast<__int128>(axis.size());
  // Checked before anything changes, so a refused axis leaves points_ and axes_ as they were. The
  // 128-bit product cannot overflow.
  if (tasks > kMaxTasks) {
    return flag + ": the grid up to this option already has more than " + std::to_string(kMaxTasks) + " tasks";
  }
  points_ *= static_cast<int64_t>(axis.size());
  axes_.push_back(std::move(axis));
  return std::nullopt;
}

std::optional<std::string> SweepGrid::Build(const std::vector<std::string>& modelTexts,
                                            const std::array<std::string, kInstitutionCount>& switches,
                                            int64_t replicates, SweepGrid& grid) {
  grid = SweepGrid();
  if (replicates < 1 || replicates > kMaxTasks) {
    return "--replicates " + std::to_string(replicates) + ": must be a whole number from 1 to " +
           std::to_string(kMaxTasks);
  }
  grid.replicates_ = replicates;
  grid.texts_ = modelTexts;
  for (size_t i = 0; i < ModelOptions().size(); ++i) {
    std::vector<double> axis;
    if (auto error = ModelAxis(ModelOptions()[i], modelTexts[i], axis)) return error;
    if (auto error = grid.AddAxis(std::move(axis), ModelOptions()[i].flag)) return error;
  }
  for (const Institution i : kInstitutions) {
    const std::string flag = std::string("--") + Info(i).name;
    std::vector<bool> onOff;
    if (auto error = ExpandOnOff(flag, switches[Index(i)], onOff)) return error;
    // The switches become 1 and 0 so that they share the axis type of the model options; Point
    // reads any nonzero value as on.
    if (auto error = grid.AddAxis(std::vector<double>(onOff.begin(), onOff.end()), flag)) return error;
  }
  return std::nullopt;
}

std::optional<std::string> SweepGrid::SetCases(const std::vector<std::string>& texts) {
  const auto options = ModelOptions();
  std::vector<std::string> names;
  // The names are listed in the order of axes_, so the position of a name is its axis index. The +
  // 2 skips the dashes of the flag.
  for (const ModelOption& option : options) names.push_back(option.flag + 2);
  for (const Institution i : kInstitutions) names.push_back(Info(i).name);
  for (const std::string& text : texts) {
    const std::string where = "--case " + text + ": ";
    std::vector<std::pair<size_t, double>> values;
    size_t start = 0;
    // An empty text or a trailing comma yields an empty item, which is refused below because it
    // has no '='.
    while (start <= text.size()) {
      const size_t comma = std::min(text.find(',', start), text.size());
      const std::string item = text.substr(start, comma - start);
      start = comma + 1;
      const size_t equals = item.find('=');
      if (equals == std::string::npos || equals == 0)
        return where + "expected NAME=VALUE,... (e.g. segmentation=on,tax=on)";
      const std::string name = item.substr(0, equals);
      const std::string value = item.substr(equals + 1);
      const auto known = std::find(names.begin(), names.end(), name);
      if (known == names.end()) {
        const std::string nearest = NearestName(name, names);
        return where + "unknown option " + name + (nearest.empty() ? "" : " (did you mean " + nearest + "?)");
      }
      const size_t axis = static_cast<size_t>(known - names.begin());
      for (const auto& [seen, unused] : values) {
        if (seen == axis) return where + name + " is set twice";
      }
      // Point lets the case's value replace the one from the axis, so a longer list would only
      // produce the same task several times.
      if (axes_[axis].size() > 1)
        return where + "--" + name + " also has a list of values; give its values in the cases only";
      double number = 0.0;
      if (axis < options.size()) {
        RunParameters scratch;
        std::string error;
        if (!ParseModelValue(options[axis], value, scratch, error)) return where + error;
        number = FieldValue(options[axis], scratch);
      } else if (value == "on" || value == "off") {
        number = value == "on" ? 1.0 : 0.0;
      } else {
        return where + name + "=" + value + ": must be on or off";
      }
      values.emplace_back(axis, number);
    }
    cases_.push_back(std::move(values));
  }
  const int64_t count = static_cast<int64_t>(std::max<size_t>(cases_.size(), 1));
  // Dividing the limit avoids an overflowing product, and rounding down loses nothing. With a
  // limit of 100, 3 cases and 4 replicates, 100 / 3 / 4 is 8: 8 points make 96 tasks, 9 would make
  // 108.
  if (points_ > kMaxTasks / count / replicates_) {
    return "--case: the grid with its cases has more than " + std::to_string(kMaxTasks) + " tasks";
  }
  points_ *= count;
  return std::nullopt;
}

RunParameters SweepGrid::Point(int64_t index) const {
  RunParameters p;
  const auto options = ModelOptions();
  const std::vector<std::pair<size_t, double>>* chosen = nullptr;
  if (!cases_.empty()) {
    // points_ already includes the cases, so they are divided out again. With 2 cases and 12
    // points each case spans 6, and index 10 becomes point 4 of the second case.
    const int64_t gridPoints = points_ / static_cast<int64_t>(cases_.size());
    chosen = &cases_[static_cast<size_t>(index / gridPoints)];
    index %= gridPoints;
  }
  const auto set = [&](size_t a, double value) {
    if (a < options.size()) {
      SetFieldValue(options[a], value, p);
    } else {
      StartsOn(p, kInstitutions[a - options.size()]) = value != 0.0;
    }
  };
  // Reads the index as a number with one digit per axis, the last axis being the lowest digit.
  // With axes of 2 and 3 values, index 4 gives 4 % 3 = 1 for the last axis and then 4 / 3 = 1 for
  // the first.
  for (size_t a = axes_.size(); a-- > 0;) {
    const auto& axis = axes_[a];
    const double value = axis[static_cast<size_t>(index % static_cast<int64_t>(axis.size()))];
    index /= static_cast<int64_t>(axis.size());
    set(a, value);
  }
  // Must come after the axes, or the single value listed for the same option would overwrite the
  // case's.
  if (chosen != nullptr) {
    for (const auto& [a, value] : *chosen) set(a, value);
  }
  return p;
}

SweepTask SweepGrid::Task(int64_t number) const {
  SweepTask task;
  task.number = number;
  // Expects a number from 1 to TaskCount(). With 3 replicates, task 7 has 6 % 3 + 1 = 1 and 6 / 3
  // = 2, so it is the first replicate of the third point.
  task.replicate = (number - 1) % replicates_ + 1;
  task.params = Point((number - 1) / replicates_);
  return task;
}

std::optional<std::string> SweepGrid::FirstInvalidPoint() const {
  // The switches are the innermost axes and take no part in validation.
  int64_t switchPoints = 1;
  for (size_t a = axes_.size() - kInstitutionCount; a < axes_.size(); ++a)
    switchPoints *= static_cast<int64_t>(axes_[a].size());
  // Each step skips a whole block of switch settings, so a combination of model values is
  // validated once, with every switch axis at its first value. Two switch axes of two values make
  // steps of 4.
  for (int64_t index = 0; index < points_; index += switchPoints) {
    if (const auto problem = ValidateRunParameters(Point(index))) {
      // A value out of range may come from a comma meant as a decimal point: 0,25 is 0 and 25.
      std::string hint;
      for (size_t i = 0; i < ModelOptions().size(); ++i) {
        if (problem->field == ModelOptions()[i].field) hint = CommaHint(texts_[i]);
      }
      return DescribeProblem(*problem) + hint;
    }
  }
  return std::nullopt;
}

int32_t SweepGrid::MostGenerations() const {
  const auto options = ModelOptions();
  for (size_t a = 0; a < options.size(); ++a) {
    // The option is recognised by the member it stores into, so this does not depend on its flag
    // or its position.
    if (options[a].intField == &RunParameters::generations) {
      double most = *std::max_element(axes_[a].begin(), axes_[a].end());
      for (const auto& values : cases_) {
        for (const auto& [axis, value] : values) {
          if (axis == a) most = std::max(most, value);
        }
      }
      return static_cast<int32_t>(most);
    }
  }
  return RunParameters().generations;
}

int32_t SweepGrid::FewestGenerations() const {
  const auto options = ModelOptions();
  for (size_t a = 0; a < options.size(); ++a) {
    if (options[a].intField != &RunParameters::generations) continue;
    const double listed = *std::min_element(axes_[a].begin(), axes_[a].end());
    if (cases_.empty()) return static_cast<int32_t>(listed);
    double fewest = std::numeric_limits<double>::infinity();
    for (const auto& values : cases_) {
      // Starts from the smallest listed value and gives way to the case's own. With 200 listed and
      // cases setting 300 and 400 the result is 300; a further case that leaves the option alone
      // brings it to 200.
      double own = listed;
      for (const auto& [axis, value] : values) {
        if (axis == a) own = value;
      }
      fewest = std::min(fewest, own);
    }
    return static_cast<int32_t>(fewest);
  }
  return RunParameters().generations;
}

}  // namespace vantorel::study
