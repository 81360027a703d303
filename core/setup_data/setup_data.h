// The compiled setup data: found in the driver's own firmware file, checked once against its own
// size, and indexed into the tables through which the engine walks pages, controls and variables.
// The forms parser may point the current tables at tables it built and later return to the blob's.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "core/setup_data/records.h"
#include "platform/base/bytes.h"
#include "platform/base/result.h"
#include "platform/services/firmware.h"

namespace vorn::engine {

// A {u32 count, u32 offset[count]} list whose record i sits at base + offset[i].
class RecordTable {
 public:
  RecordTable() = default;
  RecordTable(uint8_t* list, uint8_t* base) : list_(list), base_(base) {}

  bool Present() const { return list_ != nullptr; }
  uint8_t* List() const { return list_; }
  uint8_t* Base() const { return base_; }
  uint32_t Count() const { return Present() ? Word(0) : 0; }
  uint32_t OffsetAt(uint32_t index) const { return Word(kTableEntrySize * (size_t{index} + 1)); }

  // Null for an index at or beyond the count.
  template <typename Record>
  Record* At(uint32_t index) const {
    if (index >= Count()) return nullptr;
    return reinterpret_cast<Record*>(base_ + OffsetAt(index));
  }

 private:
  uint32_t Word(size_t at) const {
    uint32_t value;
    std::memcpy(&value, list_ + at, sizeof value);
    return value;
  }

  uint8_t* list_ = nullptr;
  uint8_t* base_ = nullptr;
};

// The tables the engine walks. The page base is the page table's base, and page records hold
// their control offsets from `controlBase`; variable and form-set offsets count from their lists.
struct EngineTables {
  RecordTable pages;
  uint8_t* controlBase = nullptr;
  RecordTable variables;
  RecordTable formSets;
  FormSetRecord* firstFormSet = nullptr;
};

// Everything derived from one checked blob: the current tables start as the blob's own.
struct SetupDataTables {
  MutableBytes blob;
  ScreenTextRecord* screenText = nullptr;
  std::span<FormSetPackageEntry> packageTable;
  RecordTable specialControls;
  EngineTables own;
  EngineTables current;
};

// Checks every offset and count of the blob against its size and builds the tables; setup data
// that points outside itself, or whose lists overlap, is refused with EFI_VOLUME_CORRUPTED.
Result<SetupDataTables> SetupDataHeaderRead(MutableBytes blob);

// EFI_NOT_READY without a current page list, EFI_INVALID_PARAMETER for an index beyond it.
Result<PageRecord*> PageRecordGet(const EngineTables& tables, uint32_t index);

// The engine's setup data, kept for the whole boot in the buffer the volume read it into.
class SetupData {
 public:
  // Finds the blob among the freeform sections of the image's own firmware file.
  Result<void> Locate(efi::Handle image);
  // Checks the located blob and derives the tables from it.
  Result<void> ReadHeader();
  // Forgets the tables and frees the section.
  void Release();

  bool Located() const { return section_ != nullptr; }
  bool Ready() const { return tables_.has_value(); }
  Bytes Blob() const { return blob_; }

  // Valid only once Ready().
  SetupDataTables& Tables() { return *tables_; }
  const EngineTables& Own() const { return tables_->own; }
  const EngineTables& Current() const { return tables_->current; }

  // The forms parser installs tables it built, and later returns to the blob's own.
  void ReplaceCurrent(const EngineTables& tables) { tables_->current = tables; }
  void RestoreOwn() { tables_->current = tables_->own; }

  Result<PageRecord*> PageRecordGet(uint32_t index) const;

 private:
  fw::PoolPtr<uint8_t> section_;
  MutableBytes blob_;
  std::optional<SetupDataTables> tables_;
};

// The engine's one instance.
SetupData& EngineSetupData();

}  // namespace vorn::engine
