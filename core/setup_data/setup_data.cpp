#include "core/setup_data/setup_data.h"

#include <array>

#include "platform/services/device_path.h"
#include "platform/uefi/protocols/firmware_volume.h"
#include "platform/uefi/protocols/loaded_image.h"

namespace vorn::engine {
namespace {

constexpr Status kMalformed = status::kVolumeCorrupted;

Result<void> Require(bool condition) { return condition ? Ok() : Fail(kMalformed); }

// A stretch of the blob, [begin, end).
struct Extent {
  uint64_t begin = 0;
  uint64_t end = 0;
  bool Overlaps(const Extent& other) const {
    return begin < end && other.begin < other.end && begin < other.end && other.begin < end;
  }
};

// Reads the blob's fields at absolute offsets, refusing anything that is not wholly inside it.
class BlobChecker {
 public:
  explicit BlobChecker(Bytes blob) : blob_(blob) {}

  // A record or list of `size` bytes at `offset`: behind the header, aligned, inside the blob.
  Result<Extent> Fits(uint64_t offset, uint64_t size, size_t alignment) const {
    TRY(Require(offset >= sizeof(SetupDataHeader) && offset % alignment == 0));
    TRY(Require(offset <= blob_.size() && size <= blob_.size() - offset));
    return Extent{offset, offset + size};
  }

  template <typename T>
  Result<T> Read(uint64_t offset) const {
    TRY(Fits(offset, sizeof(T), alignof(T)));
    ByteReader in(blob_.subspan(offset, sizeof(T)));
    return TRY(in.Struct<T>());
  }

  // A {count, offset[count]} list: its extent, after checking that every entry is inside.
  Result<Extent> List(uint64_t offset) const {
    const auto header = TRY(Read<TableHeader>(offset));
    return Fits(offset, kTableEntrySize * (uint64_t{header.count} + 1), alignof(TableHeader));
  }
  // For lists List() accepted; anything else reads as empty, and an entry outside as offset 0,
  // which no record may take.
  uint32_t ListCount(uint64_t offset) const { return Read<TableHeader>(offset).value_or(TableHeader{0}).count; }
  uint32_t ListEntry(uint64_t offset, uint32_t index) const {
    return Read<uint32_t>(offset + kTableEntrySize * (uint64_t{index} + 1)).value_or(0);
  }

 private:
  Bytes blob_;
};

template <size_t N>
bool Terminated(const char16_t (&text)[N]) {
  for (char16_t c : text)
    if (c == 0) return true;
  return false;
}

// Counts the checks of records need: what their index fields may refer to.
struct Counts {
  uint32_t pages;
  uint32_t variables;
  uint32_t formSets;
};

// Every record of a {count, offset[count]} list whose offsets count from the list: inside the blob,
// and sound by `sound` (its texts ended, say).
template <typename Record>
Result<void> CheckRecords(const BlobChecker& blob, uint32_t list, bool (*sound)(const Record&)) {
  for (uint32_t i = 0; i < blob.ListCount(list); ++i) {
    const auto record = TRY(blob.Read<Record>(uint64_t{list} + blob.ListEntry(list, i)));
    TRY(Require(sound(record)));
  }
  return Ok();
}

bool NameEnded(const VariableRecord& record) { return Terminated(record.name); }
bool PathsEnded(const SpecialControlRecord& record) { return Terminated(record.paths); }
bool AnyFormSet(const FormSetRecord&) { return true; }

Result<ControlRecord> CheckControl(const BlobChecker& blob, uint64_t offset) {
  const auto control = TRY(blob.Read<ControlRecord>(offset));
  TRY(blob.Fits(offset, ControlRecordSize(control.valueSize, control.extraDefaultCount), kRecordAlignment));
  return control;
}

Result<void> CheckPage(const BlobChecker& blob, uint64_t offset, uint32_t controlBase, const Counts& counts) {
  const auto page = TRY(blob.Read<PageRecord>(offset));
  TRY(blob.Fits(offset, PageRecordSize(page.controlCount), kRecordAlignment));
  TRY(Require(page.formSetIndex < counts.formSets && page.parentIndex < counts.pages));
  for (uint32_t i = 0; i < page.controlCount; ++i) {
    const auto entry = TRY(blob.Read<uint32_t>(offset + sizeof(PageRecord) + kTableEntrySize * uint64_t{i}));
    const auto control = TRY(CheckControl(blob, uint64_t{controlBase} + entry));
    TRY(Require(control.variableIndex == 0 || control.variableIndex < counts.variables));
    TRY(Require(control.refPageIndex == kNotARefPage || control.refPageIndex < counts.pages));
  }
  return Ok();
}

Result<void> CheckPages(const BlobChecker& blob, const SetupDataHeader& header, const Counts& counts) {
  for (uint32_t i = 0; i < counts.pages; ++i)
    TRY(CheckPage(blob, blob.ListEntry(header.pageListOffset, i), header.controlDataOffset, counts));
  return Ok();
}

// The header, every list, and the fixed records: inside the blob and apart from one another.
Result<Counts> CheckLayout(const BlobChecker& blob, const SetupDataHeader& header) {
  const Extent pageList = TRY(blob.List(header.pageListOffset));
  const Extent variableList = TRY(blob.List(header.variableListOffset));
  const Extent formSetList = TRY(blob.List(header.formSetListOffset));
  const Extent specialList = TRY(blob.List(header.specialTableOffset));
  const Extent screenText =
      TRY(blob.Fits(header.screenTextOffset, sizeof(ScreenTextRecord), alignof(ScreenTextRecord)));
  TRY(Require(header.packageTableOffset <= header.specialTableOffset));
  const Extent packageTable = TRY(blob.Fits(
      header.packageTableOffset, header.specialTableOffset - header.packageTableOffset, alignof(FormSetPackageEntry)));
  // The control area has no length of its own; it must hold at least the first record, which
  // the forms parser copies into pages that have no controls.
  TRY(CheckControl(blob, header.controlDataOffset));

  const Extent headerExtent{0, sizeof(SetupDataHeader)};
  const std::array<Extent, 7> extents = {headerExtent, pageList,   variableList, formSetList,
                                         specialList,  screenText, packageTable};
  for (size_t i = 0; i < extents.size(); ++i)
    for (size_t j = i + 1; j < extents.size(); ++j) TRY(Require(!extents[i].Overlaps(extents[j])));

  const Counts counts{blob.ListCount(header.pageListOffset), blob.ListCount(header.variableListOffset),
                      blob.ListCount(header.formSetListOffset)};
  const uint64_t packageBytes = packageTable.end - packageTable.begin;
  TRY(Require(packageBytes == uint64_t{counts.formSets} * sizeof(FormSetPackageEntry)));
  return counts;
}

// The name of the firmware file an image was loaded from: the last node of its file path.
Result<efi::Guid> FirmwareFileName(const efi::DevicePathProtocol* path) {
  // A file path relative to its volume has one or two nodes; this bounds a malformed one.
  constexpr int kMaxNodes = 64;
  const efi::DevicePathProtocol* last = nullptr;
  for (int n = 0; path != nullptr && !fw::IsEndNode(*path); ++n) {
    if (n == kMaxNodes || fw::NodeLength(*path) < sizeof(efi::DevicePathProtocol)) return Fail(status::kNotFound);
    last = path;
    path = reinterpret_cast<const efi::DevicePathProtocol*>(reinterpret_cast<const uint8_t*>(path) +
                                                            fw::NodeLength(*path));
  }
  if (last == nullptr || last->type != efi::device_path::kMedia ||
      last->subType != efi::device_path::kMediaFirmwareFile ||
      fw::NodeLength(*last) < sizeof(efi::DevicePathProtocol) + sizeof(efi::Guid))
    return Fail(status::kNotFound);
  efi::Guid name;
  std::memcpy(&name, last + 1, sizeof name);
  return name;
}

}  // namespace

Result<SetupDataTables> SetupDataHeaderRead(MutableBytes blob) {
  if (blob.size() < sizeof(SetupDataHeader)) return Fail(kMalformed);
  const BlobChecker checker(blob);
  ByteReader in(blob);
  const auto header = TRY(in.Struct<SetupDataHeader>());
  const Counts counts = TRY(CheckLayout(checker, header));
  TRY(CheckRecords(checker, header.formSetListOffset, AnyFormSet));
  TRY(CheckRecords(checker, header.variableListOffset, NameEnded));
  TRY(CheckRecords(checker, header.specialTableOffset, PathsEnded));
  TRY(CheckPages(checker, header, counts));

  uint8_t* base = blob.data();
  SetupDataTables tables;
  tables.blob = blob;
  tables.screenText = reinterpret_cast<ScreenTextRecord*>(base + header.screenTextOffset);
  tables.packageTable = {reinterpret_cast<FormSetPackageEntry*>(base + header.packageTableOffset), counts.formSets};
  tables.specialControls = RecordTable(base + header.specialTableOffset, base + header.specialTableOffset);
  EngineTables& own = tables.own;
  own.pages = RecordTable(base + header.pageListOffset, base);
  own.controlBase = base + header.controlDataOffset;
  own.variables = RecordTable(base + header.variableListOffset, base + header.variableListOffset);
  own.formSets = RecordTable(base + header.formSetListOffset, base + header.formSetListOffset);
  own.firstFormSet = own.formSets.At<FormSetRecord>(0);
  tables.current = own;
  return tables;
}

Result<PageRecord*> PageRecordGet(const EngineTables& tables, uint32_t index) {
  if (!tables.pages.Present()) return Fail(status::kNotReady);
  if (index >= tables.pages.Count()) return Fail(status::kInvalidParameter);
  return tables.pages.At<PageRecord>(index);
}

Result<void> SetupData::Locate(efi::Handle image) {
  auto* loaded = TRY(fw::HandleProtocol<efi::LoadedImageProtocol>(image, efi::kLoadedImageProtocolGuid));
  auto* volume =
      TRY(fw::HandleProtocol<efi::FirmwareVolume2Protocol>(loaded->deviceHandle, efi::kFirmwareVolume2ProtocolGuid));
  const efi::Guid file = TRY(FirmwareFileName(loaded->filePath));
  for (uintptr_t instance = 0;; ++instance) {
    void* buffer = nullptr;
    uintptr_t size = 0;
    uint32_t authentication = 0;
    TRY_STATUS(volume->ReadSection(volume, &file, efi::section_type::kFreeformSubtypeGuid, instance, &buffer, &size,
                                   &authentication));
    fw::PoolPtr<uint8_t> section(static_cast<uint8_t*>(buffer));
    if (size < sizeof(efi::Guid) || std::memcmp(section.get(), &kSetupDataSectionGuid, sizeof(efi::Guid)) != 0)
      continue;  // another freeform section of the file
    section_ = std::move(section);
    blob_ = MutableBytes(section_.get() + sizeof(efi::Guid), size - sizeof(efi::Guid));
    return Ok();
  }
}

Result<void> SetupData::ReadHeader() {
  if (!Located()) return Fail(status::kNotReady);
  tables_ = TRY(SetupDataHeaderRead(blob_));
  return Ok();
}

void SetupData::Release() {
  tables_.reset();
  blob_ = {};
  section_.reset();
}

Result<PageRecord*> SetupData::PageRecordGet(uint32_t index) const {
  if (!Ready()) return Fail(status::kNotReady);
  return engine::PageRecordGet(tables_->current, index);
}

SetupData& EngineSetupData() {
  static SetupData data;
  return data;
}

}  // namespace vorn::engine
