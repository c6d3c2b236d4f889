// What the Python side needs to offer the runner's options under their names: the model
// options in their order with their defaults, and the institutions.
#include "Bindings.h"
#include "Institution.h"
#include "ModelOptions.h"
#include "TrajectoryCsv.h"

namespace vantorel::python {

void BindOptions(py::module_& module) {
  module.def(
      "model_options",
      [] {
        py::list options;
        const std::vector<std::string> defaults = study::DefaultModelTexts();
        for (size_t i = 0; i < study::ModelOptions().size(); ++i) {
          const study::ModelOption& option = study::ModelOptions()[i];
          options.append(py::make_tuple(option.flag, defaults[i], option.Whole(), option.help));
        }
        return options;
      },
      "The model options: (flag, default text, whole number, help), in the runner's order.");
  module.def(
      "institutions",
      [] {
        py::list institutions;
        for (const InstitutionInfo& info : kInstitutionInfo) {
          institutions.append(py::make_tuple(info.name, info.shortName, info.levelName));
        }
        return institutions;
      },
      "The institutions: (name, name in switch schedules, level column).");
  module.def("population_header", [] { return std::string(kPopulationHeader); });
  module.def("per_group_header", [] { return std::string(kPerGroupHeader); });
}

}  // namespace vantorel::python
