// Naming the variable records the forms parser makes: the UTF-16 name within its fixed field, and
// the kinds of store a record stands for.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/setup_data/records.h"

namespace vorn::engine {

// Names longer than the field holds are cut.
inline constexpr size_t kVariableNameLength = kVariableNameCapacity - 1;

void SetVariableName(VariableRecord& record, std::u16string_view name);
// An ASCII name from an IFR varstore, widened.
void SetVariableNameAscii(VariableRecord& record, std::string_view name);

// A question's private value, for a question whose store the engine does not know: kept in the
// working cache alone and never written to storage. It has no GUID and no name.
inline constexpr uint32_t kPrivateValueFlags = variable_flag::kCacheOnly | variable_flag::kReadOnly;
inline bool IsPrivateValue(const VariableRecord& record) {
  return record.flags == kPrivateValueFlags && record.guid == efi::Guid{} && record.name[0] == u'\0';
}

inline bool IsNameValueStore(const VariableRecord& record) { return (record.flags & variable_flag::kNameValue) != 0; }

}  // namespace vorn::engine
