#include "forms/records/variable_records.h"

#include <algorithm>

namespace vorn::engine {
namespace {

struct IndexRange {
  uint32_t first;
  uint32_t last;
};
// The fixed variables the engine keeps in NVRAM itself.
constexpr IndexRange kEngineNvramIndexes[] = {{1, 15}, {22, 25}, {47, 54}};

}  // namespace

std::u16string_view VariableName(const VariableRecord& record) {
  const char16_t* end = std::find(std::begin(record.name), std::end(record.name), u'\0');
  return std::u16string_view(record.name, size_t(end - record.name));
}

void SetVariableName(VariableRecord& record, std::u16string_view name) {
  std::fill(std::begin(record.name), std::end(record.name), u'\0');
  std::copy_n(name.begin(), std::min(name.size(), kVariableNameLength), record.name);
}

void SetVariableNameAscii(VariableRecord& record, std::string_view name) {
  std::fill(std::begin(record.name), std::end(record.name), u'\0');
  const size_t length = std::min(name.size(), kVariableNameLength);
  for (size_t i = 0; i < length; ++i) record.name[i] = char16_t(uint8_t(name[i]));
}

bool VarIsNvramBacked(uint32_t index, const VariableRecord& record) {
  if ((record.flags & variable_flag::kEfiStore) != 0) return true;
  return std::any_of(std::begin(kEngineNvramIndexes), std::end(kEngineNvramIndexes),
                     [&](const IndexRange& r) { return index >= r.first && index <= r.last; });
}

}  // namespace vorn::engine
