// The compiled setup data as it sits in the driver's firmware file: its header, and the page,
// control, variable, form-set and special-control records that the engine walks. The same record
// layouts serve the tables the forms parser builds at run time, so these are the one declaration.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/uefi/base.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::engine {

// The sub-type GUID of the freeform section that carries the setup data; the data follows it.
inline constexpr efi::Guid kSetupDataSectionGuid = {
    0xFE612B72, 0x203C, 0x47B1, {0x85, 0x60, 0xA6, 0x6D, 0x94, 0x6E, 0xB3, 0x71}};

// Records in the setup data start on this boundary; the tables point at them directly.
inline constexpr size_t kRecordAlignment = 8;
constexpr size_t AlignRecord(size_t size) { return (size + kRecordAlignment - 1) & ~(kRecordAlignment - 1); }

// ---- Header ----------------------------------------------------------------------------------

// The bytes before the seven offsets identify the blob to a reader of the volume; the driver
// finds the blob by its section GUID and never reads them.
inline constexpr char kSetupDataLabel[16] = "VORN SETUP DATA";
inline constexpr uint32_t kSetupDataFormatVersion = 1;

// Every offset counts from the start of the blob.
struct SetupDataHeader {
  char label[16];
  uint32_t formatVersion;
  uint8_t reserved[20];
  uint32_t screenTextOffset;
  uint32_t pageListOffset;
  uint32_t controlDataOffset;  // base of every ControlRecord; pages hold offsets from here
  uint32_t variableListOffset;
  uint32_t packageTableOffset;
  uint32_t specialTableOffset;  // also where the package table ends
  uint32_t formSetListOffset;
};
static_assert(sizeof(SetupDataHeader) == 0x44);
static_assert(offsetof(SetupDataHeader, screenTextOffset) == 0x28);
static_assert(offsetof(SetupDataHeader, pageListOffset) == 0x2C);
static_assert(offsetof(SetupDataHeader, controlDataOffset) == 0x30);
static_assert(offsetof(SetupDataHeader, variableListOffset) == 0x34);
static_assert(offsetof(SetupDataHeader, packageTableOffset) == 0x38);
static_assert(offsetof(SetupDataHeader, specialTableOffset) == 0x3C);
static_assert(offsetof(SetupDataHeader, formSetListOffset) == 0x40);

// The text browser's title and version lines, as string tokens of the engine's own package.
struct ScreenTextRecord {
  uint8_t reserved[8];
  efi::StringId titleToken;
  efi::StringId versionToken;
};
static_assert(sizeof(ScreenTextRecord) == 12);
static_assert(offsetof(ScreenTextRecord, titleToken) == 8);
static_assert(offsetof(ScreenTextRecord, versionToken) == 10);

// Tables are {u32 count, u32 offset[count]}; the header of one.
struct TableHeader {
  uint32_t count;
};
inline constexpr size_t kTableEntrySize = sizeof(uint32_t);

// ---- Form sets -------------------------------------------------------------------------------

struct FormSetRecord {
  efi::Guid guid;
  uint16_t formSetClass;
  uint16_t subclass;
};
static_assert(sizeof(FormSetRecord) == 20);

// One per form-set record, in the same order: the length of the forms package the form set was
// compiled from, so that a changed live package can be told apart.
struct FormSetPackageEntry {
  uint32_t formsPackageLength;
  uint32_t reserved;
};
static_assert(sizeof(FormSetPackageEntry) == 8);

// ---- Pages -----------------------------------------------------------------------------------

namespace page_flag {
inline constexpr uint32_t kHidden = 0x01;         // an outside form set's entry page, not offered as a menu page
inline constexpr uint32_t kModalTag = 0x10;       // the form holds a MODAL_TAG
inline constexpr uint32_t kOtherFormSets = 0x20;  // hung under the page of other drivers' form sets
inline constexpr uint32_t kStandardMap = 0x40;    // a FORM_MAP with the standard method
}  // namespace page_flag

// HII handle values with a meaning of their own, compared as `uintptr_t(record.hiiHandle)`.
inline constexpr uintptr_t kRemovedFormSetHandle = 0xFFFF;    // removed at run time, not yet committed
inline constexpr uintptr_t kEngineOwnHandle = ~uintptr_t{0};  // a record of the engine itself

// A page record; `controlCount` u32 control offsets (into the control area) follow it.
struct PageRecord {
  efi::HiiHandle hiiHandle;
  uint16_t formSetIndex;
  efi::FormId formId;
  uint16_t reserved1;
  efi::StringId titleToken;
  uint16_t pageIndex;
  uint16_t parentIndex;  // 0 = none
  uint32_t flags;        // page_flag
  uint32_t reserved2;
  uint32_t controlCount;

  uint32_t* ControlOffsets() { return reinterpret_cast<uint32_t*>(this + 1); }
  const uint32_t* ControlOffsets() const { return reinterpret_cast<const uint32_t*>(this + 1); }
};
static_assert(sizeof(PageRecord) == 32);
static_assert(offsetof(PageRecord, formSetIndex) == 8);
static_assert(offsetof(PageRecord, titleToken) == 14);
static_assert(offsetof(PageRecord, parentIndex) == 18);
static_assert(offsetof(PageRecord, flags) == 20);
static_assert(offsetof(PageRecord, controlCount) == 28);

constexpr size_t PageRecordSize(uint32_t controlCount) { return sizeof(PageRecord) + kTableEntrySize * controlCount; }

// ---- Controls --------------------------------------------------------------------------------

// What a control record stands for, by the IFR opcode it was made from.
enum class EngineControlType : uint16_t {
  None = 0,     // LOCKED, MODAL_TAG outside a question, or a placeholder
  Submenu = 1,  // REF
  Label = 2,
  Text = 3,
  Date = 4,
  Time = 5,
  OneOf = 6,
  Subtitle = 8,
  InconsistentIf = 9,
  Checkbox = 10,
  Numeric = 11,
  Password = 13,
  PageTabBar = 14,
  OrderedList = 15,
  String = 19,
  NoSubmitIf = 22,
  Action = 27,
  ResetButton = 28,
  Rule = 29,
  PageLink = 30,
  SwitchCheckbox = 31,  // a CHECKBOX marked by the switch GUID opcode
};
inline constexpr uint16_t kControlTypeMask = 0x0FFF;

namespace control_flag {
inline constexpr uint32_t kValid = 0x01;
inline constexpr uint32_t kAccessLevelMask = 0x06;  // user access level 0-3
inline constexpr uint32_t kAccessLevelShift = 1;
inline constexpr uint32_t kResetRequired = 0x08;
inline constexpr uint32_t kReadOnly = 0x10;
inline constexpr uint32_t kInteractive = 0x20;
inline constexpr uint32_t kExpressionDefault = 0x40;
inline constexpr uint32_t kRefreshCountMask = 0xFF00;
inline constexpr uint32_t kRefreshCountShift = 8;
inline constexpr uint32_t kRefreshId = 0x10000;
inline constexpr uint32_t kMapExpressions = 0x20000;
}  // namespace control_flag

inline constexpr uint16_t kNotARefPage = 0xFFFF;

// A control record; its default values follow: manufacturing and standard (valueSize bytes each),
// then extraDefaultCount pairs of {u16 default id, value}, the whole rounded up to the alignment.
// `opcode` and `condition` are offsets into the form set's forms package in the setup data
// (0 = none; the condition counts from the opcode when there is one), and addresses once the
// forms are loaded.
struct ControlRecord {
  efi::HiiHandle hiiHandle;  // kEngineOwnHandle: strings from the engine's package; null: a free slot
  uint32_t variableIndex;
  efi::QuestionId questionId;  // a RULE's rule id
  efi::StringId devicePathToken;
  uint8_t extraDefaultCount;
  uint8_t reserved1;
  efi::QuestionId refQuestionId;
  uint16_t type;  // EngineControlType in the low 12 bits
  uint16_t pageIndex;
  uint16_t refPageIndex;  // kNotARefPage for records that are not REFs
  uint16_t reserved2;
  uint32_t flags;  // control_flag
  efi::StringId helpToken;
  uint16_t reserved3;
  uint16_t scopeOrdinal;
  uint16_t reserved4;
  uint64_t opcode;
  uint64_t condition;
  uint16_t valueSize;
  uint16_t defaultSize;
  efi::StringId promptToken;
  uint16_t reserved5;

  EngineControlType Type() const { return EngineControlType(type & kControlTypeMask); }
  uint8_t* Defaults() { return reinterpret_cast<uint8_t*>(this + 1); }
  const uint8_t* Defaults() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};
static_assert(sizeof(ControlRecord) == 64);
static_assert(offsetof(ControlRecord, variableIndex) == 8);
static_assert(offsetof(ControlRecord, extraDefaultCount) == 16);
static_assert(offsetof(ControlRecord, type) == 20);
static_assert(offsetof(ControlRecord, refPageIndex) == 24);
static_assert(offsetof(ControlRecord, flags) == 28);
static_assert(offsetof(ControlRecord, helpToken) == 32);
static_assert(offsetof(ControlRecord, scopeOrdinal) == 36);
static_assert(offsetof(ControlRecord, opcode) == 40);
static_assert(offsetof(ControlRecord, condition) == 48);
static_assert(offsetof(ControlRecord, valueSize) == 56);
static_assert(offsetof(ControlRecord, promptToken) == 60);

// Bytes one control record takes, defaults included.
constexpr size_t ControlRecordSize(uint16_t valueSize, uint8_t extraDefaultCount) {
  return AlignRecord(sizeof(ControlRecord) + 2 * size_t{valueSize} +
                     size_t{extraDefaultCount} * (sizeof(efi::DefaultId) + valueSize));
}
static_assert(ControlRecordSize(2, 3) == 80);
static_assert(ControlRecordSize(3, 1) == 80);

// ---- Variables -------------------------------------------------------------------------------

namespace variable_flag {
inline constexpr uint32_t kReadOnly = 0x0002;   // never written to storage
inline constexpr uint32_t kCacheOnly = 0x0004;  // lives in the working cache alone
inline constexpr uint32_t kEfiStore = 0x1000;   // read and written by the engine with the variable services
inline constexpr uint32_t kNameValue = 0x2000;  // read and written through Config Routing by name
}  // namespace variable_flag

inline constexpr size_t kVariableNameCapacity = 40;  // UTF-16 units, the terminator included

struct VariableRecord {
  efi::Guid guid;
  char16_t name[kVariableNameCapacity];
  uint32_t attributes;  // 0 means non-volatile, boot-service and runtime access
  uint32_t varStoreId;
  uint32_t flags;  // variable_flag
  efi::StringId nameValueInfo;
  uint16_t reserved1;
  efi::HiiHandle hiiHandle;  // null = not bound yet
  uint16_t size;
  uint8_t reserved2[6];
};
static_assert(sizeof(VariableRecord) == 128);
static_assert(offsetof(VariableRecord, name) == 16);
static_assert(offsetof(VariableRecord, attributes) == 96);
static_assert(offsetof(VariableRecord, varStoreId) == 100);
static_assert(offsetof(VariableRecord, flags) == 104);
static_assert(offsetof(VariableRecord, nameValueInfo) == 108);
static_assert(offsetof(VariableRecord, hiiHandle) == 112);
static_assert(offsetof(VariableRecord, size) == 120);

// ---- Special controls ------------------------------------------------------------------------

// Keyed by the GUID of the variable that a special control's hidden condition tests.
namespace special_flag {
inline constexpr uint8_t kActionByKind = 0x01;
inline constexpr uint8_t kBootVolumeFile = 0x02;   // boot the volume file named by the key GUID
inline constexpr uint8_t kBootFilePath = 0x04;     // boot one of the '|'-separated paths
inline constexpr uint8_t kNotifyListBuild = 0x08;  // tell the driver when its list's rows are built
}  // namespace special_flag

enum class SpecialKind : uint32_t {
  None = 0,
  BootEntry = 1,
  KeyedAction = 2,
  DriverCallback = 3,
  Language = 5,
  LegacyGroup = 7,
  DrivePassword = 8,
  FormSets = 14,
  DriverHealthControllers = 16,
  DriverHealthAction = 17,
  DriverOptions = 18,
};

inline constexpr size_t kSpecialPathCapacity = 40;  // UTF-16 units, the terminator included
inline constexpr char16_t kSpecialPathSeparator = u'|';

struct SpecialControlRecord {
  efi::Guid key;
  char16_t paths[kSpecialPathCapacity];
  uint8_t flags;  // special_flag
  uint8_t reserved[3];
  SpecialKind kind;
};
static_assert(sizeof(SpecialControlRecord) == 104);
static_assert(offsetof(SpecialControlRecord, paths) == 16);
static_assert(offsetof(SpecialControlRecord, flags) == 96);
static_assert(offsetof(SpecialControlRecord, kind) == 100);

}  // namespace vorn::engine
