#include "core/variables/engine_setup_variable.h"

#include "platform/services/variables.h"

namespace vorn::engine {

std::optional<LogoMode> ReadLogoMode() {
  auto value = fw::VariableReadAlloc(kEngineSetupVariableName, kEngineSetupVariableGuid);
  if (!value || value->size <= offsetof(EngineSetupVariable, logoMode)) return std::nullopt;
  return LogoMode(value->data.get()[offsetof(EngineSetupVariable, logoMode)]);
}

}  // namespace vorn::engine
