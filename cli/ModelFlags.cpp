#include "ModelFlags.h"

#include "ModelOptions.h"

namespace vantorel::cli {

void AddModelOptions(CLI::App& command, ModelValues form, std::vector<std::string>& texts) {
  texts = study::DefaultModelTexts();
  for (size_t i = 0; i < study::ModelOptions().size(); ++i) {
    const study::ModelOption& option = study::ModelOptions()[i];
    const char* type = form == ModelValues::Single ? (option.Whole() ? "N" : "X")
                                                   : (option.Whole() ? "N,..|A:B:S" : "X,..|A:B:S");
    command.add_option(option.flag, texts[i], option.help)->type_name(type)->capture_default_str();
  }
}

}  // namespace vantorel::cli
