#include "forms/records/variable_naming.h"

#include <algorithm>

namespace vorn::engine {

void SetVariableName(VariableRecord& record, std::u16string_view name) {
  std::fill(std::begin(record.name), std::end(record.name), u'\0');
  std::copy_n(name.begin(), std::min(name.size(), kVariableNameLength), record.name);
}

void SetVariableNameAscii(VariableRecord& record, std::string_view name) {
  std::fill(std::begin(record.name), std::end(record.name), u'\0');
  const size_t length = std::min(name.size(), kVariableNameLength);
  for (size_t i = 0; i < length; ++i) record.name[i] = char16_t(uint8_t(name[i]));
}

}  // namespace vorn::engine
