/*
 * Registers the model and institution options on a command, worded for one run or for a sweep's
 * grid. Values stay text here, so the same binding holds a number, a list or an A:B:S range.
 */
#include "ModelFlags.h"

#include "ModelOptions.h"
#include "SwitchSchedule.h"

namespace vantorel::cli {

void AddModelOptions(CLI::App& command, ModelValues form, std::vector<std::string>& texts) {
  // Filled before the loop because each option keeps a reference to its element; texts[i] belongs
  // to ModelOptions()[i].
  texts = study::DefaultModelTexts();
  for (size_t i = 0; i < study::ModelOptions().size(); ++i) {
    const study::ModelOption& option = study::ModelOptions()[i];
    const char* type =
        form == ModelValues::Single ? (option.Whole() ? "N" : "X") : (option.Whole() ? "N,..|A:B:S" : "X,..|A:B:S");
    command.add_option(option.flag, texts[i], option.help)->type_name(type)->capture_default_str();
  }
}

void AddInstitutionOptions(CLI::App& command, ModelValues form,
                           std::array<std::string, kInstitutionCount>& startingSwitches,
                           std::vector<std::string>& switchChanges) {
  for (const Institution i : kInstitutions) {
    const std::string name = Info(i).name;
    // Set before capture_default_str, which reads the bound variable's current value for the help.
    startingSwitches[Index(i)] = "off";
    CLI::Option* startsOn = command.add_option(
        "--" + name, startingSwitches[Index(i)],
        name + " at the start: " + (form == ModelValues::Single ? "on or off" : "on, off or on,off"));
    // A grid also takes "on,off", which this check would reject.
    if (form == ModelValues::Single) startsOn->check(CLI::IsMember({"on", "off"}));
    startsOn->capture_default_str();
  }
  const char* each = form == ModelValues::Single ? "run" : "task";
  // One value per --switch, so the words after it are not taken as further changes.
  command
      .add_option("--switch", switchChanges,
                  std::string("switch institutions on or off before generation GEN of every ") + each + " (repeatable)")
      ->type_name(study::SwitchChangeForm())
      ->allow_extra_args(false);
}

}  // namespace vantorel::cli
