#include "forms/parse/variable_stores.h"

#include <string>

#include "core/hii/hii_strings.h"
#include "core/variables/variable_records.h"
#include "forms/parse/parse_errors.h"
#include "forms/records/ifr_accessors.h"
#include "forms/records/variable_naming.h"
#include "platform/uefi/setup_variables.h"

namespace vorn::engine {
namespace {

constexpr uint32_t kStoreKindFlags = variable_flag::kEfiStore | variable_flag::kNameValue;
// A name/value question whose VarStoreInfo names no string.
constexpr uint16_t kNoName = 0xFFFF;

struct DeclaredStore {
  efi::Guid guid{};
  uint32_t varStoreId = 0;
  uint16_t size = 0;
  uint32_t attributes = 0;
  uint32_t flags = 0;
  std::string_view name;
};

std::string_view AsciiName(IfrOp op, size_t offset) {
  const Bytes tail = op.Tail(offset);
  size_t length = 0;
  while (length < tail.size() && tail[length] != 0) ++length;
  return std::string_view(reinterpret_cast<const char*>(tail.data()), length);
}

DeclaredStore Decode(IfrOp op) {
  DeclaredStore store;
  switch (op.Code()) {
    case Opcode::VarStore: {
      const auto v = *op.As<ifr::VarStore>();
      store = {v.guid, v.varStoreId, v.size, 0, 0, AsciiName(op, sizeof v)};
      break;
    }
    case Opcode::VarStoreNameValue: {
      const auto v = *op.As<ifr::VarStoreNameValue>();
      store = {v.guid, v.varStoreId, 0, 0, variable_flag::kNameValue, {}};
      break;
    }
    default: {
      const auto v = *op.As<ifr::VarStoreEfi>();
      store = {v.guid, v.varStoreId, v.size, v.attributes, variable_flag::kEfiStore, AsciiName(op, sizeof v)};
      break;
    }
  }
  return store;
}

bool SameAsciiName(const VariableRecord& record, std::string_view name) {
  const std::u16string have = VariableName(record);
  const size_t length = std::min(name.size(), kVariableNameLength);
  if (have.size() != length) return false;
  for (size_t i = 0; i < length; ++i)
    if (have[i] != char16_t(uint8_t(name[i]))) return false;
  return true;
}

// Whether an existing record stands for the declared store of this package list.
bool Matches(uint32_t index, VariableRecord& record, const DeclaredStore& store, efi::HiiHandle handle) {
  if (!(record.guid == store.guid)) return false;
  if (store.flags == variable_flag::kNameValue) {
    // Only this package list's own name/value records: another driver's store of the same GUID,
    // or a buffer store, keeps its record.
    return IsNameValueStore(record) && record.hiiHandle == handle && record.varStoreId == store.varStoreId;
  }
  if (IsNameValueStore(record) || IsPrivateValue(record) || !SameAsciiName(record, store.name)) return false;
  return record.hiiHandle == handle || index == 0 || VarIsNvramBacked(index, record) ||
         (record.hiiHandle == nullptr && record.size == store.size);
}

std::optional<uint32_t> FindStore(const ParsedTables& tables, const DeclaredStore& store, efi::HiiHandle handle) {
  for (uint32_t i = 0; i < tables.VariableCount(); ++i)
    if (Matches(i, *tables.VariableAt(i), store, handle)) return i;
  return std::nullopt;
}

// The record of one name of a name/value store: the store's own while it has no name yet, one
// this package list already has for that name, or a new copy.
Result<uint32_t> NameValueRecord(ParseEnvironment& env, uint32_t storeIndex, IfrOp question) {
  ParsedTables& tables = env.tables;
  VariableRecord& store = *tables.VariableAt(storeIndex);
  const uint16_t nameToken = question.Read<uint16_t>(ifr::kVarStoreInfoOffset);
  const auto name = nameToken == kNoName ? std::nullopt : HiiStringGet(store.hiiHandle, nameToken);
  if (!name || name->empty()) return storeIndex;
  const std::u16string_view cut = std::u16string_view(*name).substr(0, kVariableNameLength);
  const uint16_t size = uint16_t(QuestionStorageWidth(question));

  for (uint32_t i = 0; i < tables.VariableCount(); ++i) {
    VariableRecord& r = *tables.VariableAt(i);
    if (IsNameValueStore(r) && r.guid == store.guid && r.hiiHandle == store.hiiHandle &&
        r.varStoreId == store.varStoreId && VariableName(r) == cut)
      return i;
  }
  if (VariableName(store).empty()) {
    SetVariableName(store, cut);
    store.size = size;
    store.nameValueInfo = nameToken;
    return storeIndex;
  }
  VariableRecord copy = store;
  SetVariableName(copy, cut);
  copy.size = size;
  copy.nameValueInfo = nameToken;
  auto appended = ParseTableAppendVariable(env, copy);
  return appended ? *appended : storeIndex;
}

// A value for a question whose store the engine does not know: read from and written to the
// working cache alone, so that it can never land in another variable.
Result<uint32_t> PrivateValue(ParseEnvironment& env, efi::HiiHandle handle, IfrOp question) {
  VariableRecord record{};
  record.varStoreId = question.Read<uint16_t>(ifr::kVarStoreIdOffset);
  record.flags = kPrivateValueFlags;
  record.hiiHandle = handle;
  record.size = uint16_t(QuestionStorageWidth(question));
  return ParseTableAppendVariable(env, record);
}

}  // namespace

Result<void> VarStoreMap::Add(uint32_t varStoreId, uint32_t index, efi::HiiHandle handle) {
  return nodes_.Append({varStoreId, index, handle});
}

std::optional<uint32_t> VarStoreMap::Find(uint32_t varStoreId, efi::HiiHandle handle) const {
  for (const Node& node : nodes_)
    if (node.varStoreId == varStoreId && node.handle == handle) return node.index;
  return std::nullopt;
}

Result<uint32_t> ParseTableAppendVariable(ParseEnvironment& env, const VariableRecord& record) {
  const uint32_t index = TRY(env.tables.AppendVariable(record));
  if (env.tables.VariableCount() > kVariableLimit && !env.variableLimitShown) {
    env.variableLimitShown = true;
    ParseErrorBox(u"Reached WVK Maximum supported variables");
  }
  return index;
}

namespace {
// "Setup", or the same with a small first letter, as some drivers spell it.
bool IsSetupName(std::u16string_view name) {
  const std::u16string_view setup = efi::kSetupVariableName;
  return name.size() == setup.size() && (name[0] == setup[0] || name[0] == setup[0] - u'A' + u'a') &&
         name.substr(1) == setup.substr(1);
}
}  // namespace

std::optional<uint32_t> SetupVariableFind(const ParsedTables& tables, const efi::Guid& guid) {
  for (uint32_t i = 0; i < tables.VariableCount(); ++i) {
    const VariableRecord& r = *tables.VariableAt(i);
    if (r.guid == guid && IsSetupName(VariableName(r))) return i;
  }
  return std::nullopt;
}

Result<void> VarStoreOpcodeParse(ParseEnvironment& env, VarStoreMap& map, IfrOp op, efi::HiiHandle handle) {
  const DeclaredStore store = Decode(op);
  uint32_t index;
  if (const auto found = FindStore(env.tables, store, handle)) {
    index = *found;
    VariableRecord& record = *env.tables.VariableAt(index);
    record.hiiHandle = handle;
    record.flags = (record.flags & ~kStoreKindFlags) | store.flags;
    record.varStoreId = store.varStoreId;
    if (store.flags != variable_flag::kNameValue) record.size = store.size;
  } else {
    VariableRecord record{};
    record.guid = store.guid;
    SetVariableNameAscii(record, store.name);
    record.attributes = store.attributes;
    record.varStoreId = store.varStoreId;
    record.flags = store.flags;
    record.hiiHandle = handle;
    record.size = store.size;
    index = TRY(ParseTableAppendVariable(env, record));
  }
  return map.Add(store.varStoreId, index, handle);
}

Result<uint32_t> VarStoreLookup(ParseEnvironment& env, const VarStoreMap& map, efi::HiiHandle handle, IfrOp question) {
  const uint16_t varStoreId = question.Read<uint16_t>(ifr::kVarStoreIdOffset);
  const auto found = map.Find(varStoreId, handle);
  if (!found) {
    if (!HasStoredValue(question.Code())) return uint32_t{0};
    return PrivateValue(env, handle, question);
  }
  if (!IsNameValueStore(*env.tables.VariableAt(*found))) return *found;
  return NameValueRecord(env, *found, question);
}

}  // namespace vorn::engine
