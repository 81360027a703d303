/*
 * Keeps variables in one vector and answers for them with the status codes of the UEFI runtime
 * services. Lookups are linear searches on name and vendor GUID together, and a variable's
 * position in the vector is also its place in the enumeration. Set checks its arguments first,
 * then write protection, then the armed failure, and changes the vector only after those, so a
 * refused call leaves the variables as they were. The helpers for tests work on the same vector
 * but skip those checks and the write count.
 */
#include "tests/firmware/variable_store.h"

#include <algorithm>
#include <cstring>

namespace vorn::testfw {
namespace {

namespace attr = efi::variable_attribute;
using efi::status::kBufferTooSmall;
using efi::status::kInvalidParameter;
using efi::status::kNotFound;
using efi::status::kOutOfResources;
using efi::status::kSuccess;

// Hardware-error and authenticated bits count as known although Set refuses both further on; that
// lets an authenticated write get its own status instead of the one for unknown bits.
constexpr uint32_t kKnownAttributes = attr::kNonVolatile | attr::kBootServiceAccess | attr::kRuntimeAccess |
                                      attr::kHardwareErrorRecord | attr::kTimeBasedAuthenticatedWrite |
                                      attr::kAppendWrite;
// The attributes a variable keeps; append is an instruction, not a property.
constexpr uint32_t kStoredAttributes = kKnownAttributes & ~attr::kAppendWrite;

// Bytes of a name with its terminator, the unit for both storage accounting and GetNextName sizes:
// "Lang" takes (4 + 1) * 2 = 10.
size_t NameBytes(std::u16string_view name) { return (name.size() + 1) * sizeof(char16_t); }

// A name from the caller, looked for no further than `limit` characters.
std::optional<std::u16string_view> BoundedName(const char16_t* name, size_t limit) {
  // The view leaves the terminator out. A limit of 0 reads nothing and counts as unterminated.
  for (size_t i = 0; i < limit; ++i)
    if (name[i] == u'\0') return std::u16string_view(name, i);
  return std::nullopt;
}

}  // namespace

// The pointer goes into the vector, so it is stale after any insertion or erasure.
VariableStore::Variable* VariableStore::FindVariable(std::u16string_view name, const efi::Guid& vendor) {
  for (auto& variable : variables_)
    if (variable.name == name && variable.vendor == vendor) return &variable;
  return nullptr;
}

const VariableStore::Variable* VariableStore::FindVariable(std::u16string_view name, const efi::Guid& vendor) const {
  // The non-const overload only searches, so the cast leads to no write.
  return const_cast<VariableStore*>(this)->FindVariable(name, vendor);
}

size_t VariableStore::UsedBytes() const {
  size_t used = 0;
  for (const auto& variable : variables_) used += NameBytes(variable.name) + variable.data.size();
  return used;
}

efi::Status VariableStore::Get(const char16_t* name, const efi::Guid* vendor, uint32_t* attributes, uintptr_t* dataSize,
                               void* data) const {
  if (name == nullptr || vendor == nullptr || dataSize == nullptr || name[0] == u'\0') return kInvalidParameter;
  const Variable* variable = FindVariable(std::u16string_view(name), *vendor);
  if (variable == nullptr) return kNotFound;
  // Attributes are reported even when the buffer turns out too small.
  if (attributes != nullptr) *attributes = variable->attributes;
  // The size is compared before the data pointer is looked at, so a caller can pass size 0 and a
  // null buffer to learn how much room is needed.
  if (*dataSize < variable->data.size()) {
    *dataSize = variable->data.size();
    return kBufferTooSmall;
  }
  // A variable seeded with no data succeeds even with a null buffer.
  if (!variable->data.empty()) {
    if (data == nullptr) return kInvalidParameter;
    std::memcpy(data, variable->data.data(), variable->data.size());
  }
  *dataSize = variable->data.size();
  return kSuccess;
}

// No position is kept between calls: the name and vendor passed in are looked up again and the
// entry after them is returned. An empty name starts at index 0.
efi::Status VariableStore::GetNextName(uintptr_t* nameSize, char16_t* name, efi::Guid* vendor) const {
  if (nameSize == nullptr || name == nullptr || vendor == nullptr) return kInvalidParameter;
  const auto current = BoundedName(name, *nameSize / sizeof(char16_t));
  if (!current) return kInvalidParameter;
  size_t next = 0;
  if (!current->empty()) {
    const auto found = std::find_if(variables_.begin(), variables_.end(), [&](const Variable& variable) {
      return variable.name == *current && variable.vendor == *vendor;
    });
    // A variable erased since the last call cannot be resumed from, so the caller has to start
    // over.
    if (found == variables_.end()) return kInvalidParameter;
    next = size_t(found - variables_.begin()) + 1;
  }
  if (next >= variables_.size()) return kNotFound;
  const Variable& variable = variables_[next];
  const size_t needed = NameBytes(variable.name);
  // Name and vendor stay untouched here, so the caller can enlarge the buffer and repeat the call
  // from the same position.
  if (*nameSize < needed) {
    *nameSize = needed;
    return kBufferTooSmall;
  }
  std::memcpy(name, variable.name.c_str(), needed);
  *vendor = variable.vendor;
  *nameSize = needed;
  return kSuccess;
}

efi::Status VariableStore::Set(const char16_t* name, const efi::Guid* vendor, uint32_t attributes, uintptr_t dataSize,
                               const void* data) {
  if (name == nullptr || vendor == nullptr || name[0] == u'\0') return kInvalidParameter;
  if (dataSize != 0 && data == nullptr) return kInvalidParameter;
  if ((attributes & ~kKnownAttributes) != 0) return kInvalidParameter;
  // Runtime access is only accepted together with boot service access.
  if ((attributes & attr::kRuntimeAccess) != 0 && (attributes & attr::kBootServiceAccess) == 0)
    return kInvalidParameter;
  if ((attributes & attr::kHardwareErrorRecord) != 0) return kInvalidParameter;
  // No authenticated writes are accepted: there is no key to check a signature against.
  if ((attributes & attr::kTimeBasedAuthenticatedWrite) != 0) return efi::status::kSecurityViolation;
  const std::u16string_view key(name);
  // The name counts towards the limit: "A" takes 4 bytes, which leaves 65532 of the 65536 for
  // data.
  if (NameBytes(key) + dataSize > kMaximumVariableSize) return kInvalidParameter;

  Variable* existing = FindVariable(key, *vendor);
  // Protection is tested before the countdown, so a write refused here does not use up an armed
  // failure.
  if (IsProtected(key, *vendor)) return efi::status::kWriteProtected;
  // Armed with 2, the first call counts down to 1 and goes on, the second reaches 0 and fails. At
  // 0 the test short-circuits, so later calls pass.
  if (failCountdown_ != 0 && --failCountdown_ == 0) return failStatus_;

  const bool append = (attributes & attr::kAppendWrite) != 0;
  const uint32_t stored = attributes & kStoredAttributes;
  // Either no data or no access attribute means deletion, but an append of nothing must not
  // delete.
  const bool deletion =
      !append && (dataSize == 0 || (attributes & (attr::kBootServiceAccess | attr::kRuntimeAccess)) == 0);
  if (deletion) {
    if (existing == nullptr) return kNotFound;
    // Attributes of 0 delete whatever is stored; any others have to match the variable.
    if (stored != 0 && stored != existing->attributes) return kInvalidParameter;
    // Subtracting the start of the vector turns the pointer into an index. Erasing there keeps the
    // order of the rest.
    variables_.erase(variables_.begin() + (existing - variables_.data()));
    ++writes_;
    return kSuccess;
  }
  if (existing != nullptr && existing->attributes != stored) return kInvalidParameter;
  const auto* bytes = static_cast<const uint8_t*>(data);
  // An empty append succeeds without creating a variable or counting as a write.
  if (append && dataSize == 0) return kSuccess;
  if (append && existing != nullptr) {
    // The name is already in UsedBytes, so only the new bytes are added. The size limit is tested
    // again because the earlier check saw the appended piece, not the total.
    if (UsedBytes() + dataSize > capacity_ || NameBytes(key) + existing->data.size() + dataSize > kMaximumVariableSize)
      return kOutOfResources;
    existing->data.insert(existing->data.end(), bytes, bytes + dataSize);
    ++writes_;
    return kSuccess;
  }
  const size_t oldSize = existing == nullptr ? 0 : NameBytes(key) + existing->data.size();
  // A replacement gives its old room back first. With 20 bytes used, "Order" (12 for the name)
  // going from 2 to 4 bytes needs 20 - 14 + 12 + 4 = 22.
  if (UsedBytes() - oldSize + NameBytes(key) + dataSize > capacity_) return kOutOfResources;
  std::vector<uint8_t> value(bytes, bytes + dataSize);
  if (existing != nullptr) {
    existing->data = std::move(value);
  } else {
    // An append to a missing variable also ends here and creates it, stored without the append
    // bit.
    variables_.push_back(Variable{std::u16string(key), *vendor, stored, std::move(value)});
  }
  ++writes_;
  return kSuccess;
}

// The attributes only have to be nonzero; they do not select separate stores. Seeding or a lowered
// capacity can leave more in use than allowed, and the clamp then reports 0 remaining instead of
// wrapping around.
efi::Status VariableStore::QueryInfo(uint32_t attributes, uint64_t* maximumStorage, uint64_t* remaining,
                                     uint64_t* maximumVariableSize) const {
  if (maximumStorage == nullptr || remaining == nullptr || maximumVariableSize == nullptr || attributes == 0)
    return kInvalidParameter;
  *maximumStorage = capacity_;
  *remaining = capacity_ - std::min(capacity_, UsedBytes());
  *maximumVariableSize = kMaximumVariableSize;
  return kSuccess;
}

// An existing variable keeps its place in the enumeration, and capacity is not checked.
void VariableStore::Seed(const std::u16string& name, const efi::Guid& vendor, uint32_t attributes,
                         std::vector<uint8_t> data) {
  if (Variable* existing = FindVariable(name, vendor)) {
    existing->attributes = attributes;
    existing->data = std::move(data);
    return;
  }
  variables_.push_back(Variable{name, vendor, attributes, std::move(data)});
}

// Returns a copy; nullopt means absent, which differs from a variable with empty data.
std::optional<std::vector<uint8_t>> VariableStore::Read(const std::u16string& name, const efi::Guid& vendor) const {
  const Variable* variable = FindVariable(name, vendor);
  if (variable == nullptr) return std::nullopt;
  return variable->data;
}

std::optional<uint32_t> VariableStore::AttributesOf(const std::u16string& name, const efi::Guid& vendor) const {
  const Variable* variable = FindVariable(name, vendor);
  if (variable == nullptr) return std::nullopt;
  return variable->attributes;
}

// Does nothing if the variable is absent, and leaves any write protection in place.
void VariableStore::Erase(const std::u16string& name, const efi::Guid& vendor) {
  variables_.erase(std::remove_if(variables_.begin(), variables_.end(),
                                  [&](const Variable& v) { return v.name == name && v.vendor == vendor; }),
                   variables_.end());
}

// The variable need not exist yet; protection goes by name and vendor and outlasts Erase and
// DropVolatile.
void VariableStore::WriteProtect(const std::u16string& name, const efi::Guid& vendor) {
  protected_.emplace_back(name, vendor);
}

bool VariableStore::IsProtected(std::u16string_view name, const efi::Guid& vendor) const {
  return std::any_of(protected_.begin(), protected_.end(),
                     [&](const auto& entry) { return entry.first == name && entry.second == vendor; });
}

// The survivors keep their relative order, and so their enumeration order.
void VariableStore::DropVolatile() {
  variables_.erase(std::remove_if(variables_.begin(), variables_.end(),
                                  [](const Variable& v) { return (v.attributes & attr::kNonVolatile) == 0; }),
                   variables_.end());
}

}  // namespace vorn::testfw
