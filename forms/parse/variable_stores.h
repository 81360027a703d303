// Variable stores: a form set's VARSTORE, VARSTORE_EFI and VARSTORE_NAME_VALUE opcodes become
// records of the one engine-wide variable table, reusing a record when the same store is known
// already, and a map from (varstore id, HII handle) to the variable index resolves the questions.
// A name/value store gets one record per name. A question whose store is unknown gets a private
// value of its own that is never written to storage.
#pragma once

#include <cstdint>
#include <optional>

#include "core/setup_data/records.h"
#include "forms/ifr/ifr_op.h"
#include "forms/parse/parse_environment.h"
#include "platform/services/pool_array.h"

namespace vorn::engine {

// The variable table warns past this many records; the records stay.
inline constexpr uint32_t kVariableLimit = 299;

// The stores one form set declares, by varstore id.
class VarStoreMap {
 public:
  Result<void> Add(uint32_t varStoreId, uint32_t index, efi::HiiHandle handle);
  std::optional<uint32_t> Find(uint32_t varStoreId, efi::HiiHandle handle) const;
  void Clear() { nodes_.Clear(); }

 private:
  struct Node {
    uint32_t varStoreId;
    uint32_t index;
    efi::HiiHandle handle;
  };
  fw::PoolArray<Node> nodes_;
};

Result<void> VarStoreOpcodeParse(ParseEnvironment& env, VarStoreMap& map, IfrOp op, efi::HiiHandle handle);

// The variable of a question of the package list.
Result<uint32_t> VarStoreLookup(ParseEnvironment& env, const VarStoreMap& map, efi::HiiHandle handle, IfrOp question);

// The form set's own "Setup" (or "setup") variable of its GUID.
std::optional<uint32_t> SetupVariableFind(const ParsedTables& tables, const efi::Guid& guid);

Result<uint32_t> ParseTableAppendVariable(ParseEnvironment& env, const VariableRecord& record);

}  // namespace vorn::engine
