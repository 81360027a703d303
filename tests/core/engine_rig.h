// A machine with the engine's setup data read and everything the variable cache, the defaults
// and the save touch set back when it ends; driver forms built in memory for the controls'
// defaults; and small helpers that watch hooks and signals.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/boot/boot_options.h"
#include "core/boot/legacy_order.h"
#include "core/hii/hii_protocols.h"
#include "core/hii/language_list.h"
#include "core/hooks/hook_table.h"
#include "core/links/form_engine.h"
#include "core/post/graphics_output.h"
#include "core/post/post_flow.h"
#include "core/setup_data/setup_data.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"
#include "core/variables/var_cache_state.h"
#include "core/variables/variable_records.h"
#include "forms/records/form_tables.h"
#include "forms/records/ifr_accessors.h"
#include "platform/services/firmware.h"
#include "platform/services/load_option.h"
#include "platform/uefi/ifr.h"
#include "platform/uefi/protocols/firmware_volume.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/variable_store.h"

namespace vorn::engine::rig {

// The fixed setup-variable indexes the engine's tests name most.
constexpr uint32_t kSetup = Index(SetupVariable::Setup);
constexpr uint32_t kLanguage = Index(SetupVariable::PlatformLanguage);
constexpr uint32_t kTimeout = Index(SetupVariable::BootTimeout);
constexpr uint32_t kBootOrder = Index(SetupVariable::BootOrder);
constexpr uint32_t kLegacyOrder = Index(SetupVariable::LegacyDeviceOrder);
constexpr uint32_t kDriverOrder = Index(SetupVariable::DriverOrder);

using Bytes8 = std::vector<uint8_t>;

inline Bytes8 ReadGenerated(const std::string& name) {
  std::ifstream in(std::string(VORN_GENERATED_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline Bytes8 U16s(std::initializer_list<uint16_t> values) {
  Bytes8 out;
  for (uint16_t v : values) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
  }
  return out;
}

inline Bytes8 Text(const std::string& text) {
  Bytes8 out(text.begin(), text.end());
  out.push_back(0);
  return out;
}

inline Bytes8 View(Bytes bytes) { return Bytes8(bytes.begin(), bytes.end()); }

constexpr uint32_t kNvBsRt = 7;

// The board's setup data on a machine; every engine table is empty again when the rig ends.
class EngineRig {
 public:
  explicit EngineRig(const testfw::Machine::Options& options = {}) : machine(options) {
    Bytes8 section(sizeof kSetupDataSectionGuid);
    std::memcpy(section.data(), &kSetupDataSectionGuid, sizeof kSetupDataSectionGuid);
    const Bytes8 blob = ReadGenerated("setup/board.setup");
    section.insert(section.end(), blob.begin(), blob.end());
    machine.DriverFile().AddSection(efi::section_type::kFreeformSubtypeGuid, std::move(section));
    EXPECT_TRUE(EngineSetupData().Locate(machine.Image()).ok());
    EXPECT_TRUE(EngineSetupData().ReadHeader().ok());
    EXPECT_TRUE(HiiLocateProtocols().ok());
    EnginePostFlow().status = PostStatus::InSetup;
  }
  ~EngineRig() {
    VarCacheRelease();
    EngineBootOptions() = BootOptionTables{};
    EngineLanguageList().clear();
    EngineFormLinks() = FormEngineLinks{};
    EngineLegacyOrderLinks() = LegacyOrderLinks{};
    InstallHookTable({});
    EngineCurrentPageIndex() = 0;
    EnginePostFlow() = PostFlowState{};
    GopForget();
    EngineSetupData().Release();
    ResetHiiState();
  }

  const VariableRecord& Record(uint32_t index) { return *VariableRecordAt(index).value(); }
  std::u16string Name(uint32_t index) { return VariableName(Record(index)); }

  void Seed(uint32_t index, Bytes8 value) {
    const VariableRecord& record = Record(index);
    machine.Variables().Seed(Name(index), record.guid, VariableAttributes(record), std::move(value));
  }
  std::optional<Bytes8> Stored(uint32_t index) { return machine.Variables().Read(Name(index), Record(index).guid); }
  Bytes8 Cached(uint32_t index) {
    const VarCacheEntry* entry = EngineVariables().working.At(index);
    return entry == nullptr ? Bytes8{} : View(entry->View());
  }

  // The languages of the language list, by code.
  void Languages(std::initializer_list<const char*> codes) {
    for (const char* code : codes) EngineLanguageList().push_back(LanguageRecord{code, {}, {}, 0});
  }

  testfw::Machine machine;
};

// ---- Driver forms ------------------------------------------------------------------------------

// The package list the forms belong to; any non-null handle serves, nothing looks it up.
inline const efi::HiiHandle kFormHandle = reinterpret_cast<efi::HiiHandle>(uintptr_t{0x5000});

// A question opcode with its storage at `offset` of its variable, `width` bytes wide.
inline Bytes8 QuestionOpcode(uint8_t code, uint16_t offset, size_t length, uint8_t flags) {
  Bytes8 op(length, 0);
  op[0] = code;
  op[1] = uint8_t(length);
  efi::ifr::QuestionHeader header{};
  header.varStoreId = 1;
  header.varStoreInfo = offset;
  std::memcpy(op.data() + efi::ifr::kQuestionHeaderAt, &header, sizeof header);
  op[efi::ifr::kQuestionHeaderEnd] = flags;
  return op;
}
inline Bytes8 OneOfOpcode(uint16_t offset, uint8_t sizeBits = 0) {
  return QuestionOpcode(uint8_t(efi::ifr::Opcode::OneOf), offset, 14 + 3 * (size_t{1} << sizeBits), sizeBits);
}
inline Bytes8 CheckboxOpcode(uint16_t offset) {
  return QuestionOpcode(uint8_t(efi::ifr::Opcode::Checkbox), offset, 14, 0);
}
inline Bytes8 OrderedListOpcode(uint16_t offset) {
  return QuestionOpcode(uint8_t(efi::ifr::Opcode::OrderedList), offset, 15, 0);
}

struct FormControl {
  uint32_t variable = 0;
  Bytes8 opcode;
  Bytes8 manufacturing;
  Bytes8 standard;  // as long as the manufacturing default
  uint32_t flags = control_flag::kValid;
  EngineControlType type = EngineControlType::OneOf;
};

// Pages of driver forms, and extra variables behind the board's, installed as the engine's
// current tables. Declare it after the rig, so that it goes first.
class FormTables {
 public:
  void Page(std::vector<FormControl> controls, efi::HiiHandle handle = kFormHandle) {
    pages_.push_back({handle, std::move(controls)});
  }
  void Variable(const VariableRecord& record) { extraVariables_.push_back(record); }

  void Install() {
    EngineTables tables = EngineSetupData().Own();
    BuildControls(tables);
    if (!extraVariables_.empty()) BuildVariables(tables);
    EngineSetupData().ReplaceCurrent(tables);
  }

 private:
  struct PageSpec {
    efi::HiiHandle handle;
    std::vector<FormControl> controls;
  };

  static void Put(Bytes8& area, size_t at, const void* data, size_t size) {
    if (size == 0) return;
    if (area.size() < at + size) area.resize(at + size);
    std::memcpy(area.data() + at, data, size);
  }

  void BuildControls(EngineTables& tables) {
    // Page 0 is the setup data's root page; the driver pages follow.
    const uint32_t count = uint32_t(pages_.size() + 1);
    size_t at = AlignRecord(kTableEntrySize * (count + 1));
    Put(pageArea_, 0, &count, sizeof count);
    for (uint32_t p = 0; p < count; ++p) {
      const std::vector<FormControl> none;
      const std::vector<FormControl>& controls = p == 0 ? none : pages_[p - 1].controls;
      PageRecord page{};
      page.hiiHandle = p == 0 ? nullptr : pages_[p - 1].handle;
      page.pageIndex = uint16_t(p);
      page.controlCount = uint32_t(controls.size());
      const uint32_t offset = uint32_t(at);
      Put(pageArea_, kTableEntrySize * (p + 1), &offset, sizeof offset);
      Put(pageArea_, at, &page, sizeof page);
      for (size_t c = 0; c < controls.size(); ++c) {
        const uint32_t controlOffset = uint32_t(AddControl(controls[c], p));
        Put(pageArea_, at + sizeof page + kTableEntrySize * c, &controlOffset, sizeof controlOffset);
      }
      at = AlignRecord(at + PageRecordSize(page.controlCount));
    }
    tables.pages = RecordTable(pageArea_.data(), pageArea_.data());
    tables.controlBase = controlArea_.data();
  }

  size_t AddControl(const FormControl& control, uint32_t page) {
    const Bytes8& opcode = opcodes_.emplace_back(control.opcode);
    ControlRecord record{};
    record.hiiHandle = pages_[page - 1].handle;
    record.variableIndex = control.variable;
    record.type = uint16_t(control.type);
    record.pageIndex = uint16_t(page);
    record.flags = control.flags;
    record.opcode = opcode.empty() ? 0 : reinterpret_cast<uintptr_t>(opcode.data());
    record.valueSize = uint16_t(control.manufacturing.size());
    record.defaultSize = record.valueSize;
    const size_t at = controlArea_.size();
    Put(controlArea_, at, &record, sizeof record);
    Put(controlArea_, at + sizeof record, control.manufacturing.data(), control.manufacturing.size());
    Put(controlArea_, at + sizeof record + record.valueSize, control.standard.data(), control.standard.size());
    controlArea_.resize(at + ControlRecordSize(record.valueSize, 0));
    return at;
  }

  void BuildVariables(EngineTables& tables) {
    const RecordTable& own = EngineSetupData().Own().variables;
    const uint32_t count = own.Count() + uint32_t(extraVariables_.size());
    size_t at = AlignRecord(kTableEntrySize * (count + 1));
    Put(variableArea_, 0, &count, sizeof count);
    for (uint32_t i = 0; i < count; ++i) {
      const VariableRecord* stored = i < own.Count() ? own.At<VariableRecord>(i) : &extraVariables_[i - own.Count()];
      if (stored == nullptr) {
        ADD_FAILURE() << "the setup data's variable table has no record " << i;
        return;
      }
      const VariableRecord& record = *stored;
      const uint32_t offset = uint32_t(at);
      Put(variableArea_, kTableEntrySize * (i + 1), &offset, sizeof offset);
      Put(variableArea_, at, &record, sizeof record);
      at += sizeof record;
    }
    tables.variables = RecordTable(variableArea_.data(), variableArea_.data());
  }

  std::vector<PageSpec> pages_;
  std::vector<VariableRecord> extraVariables_;
  std::deque<Bytes8> opcodes_;  // grows without moving
  Bytes8 pageArea_;
  Bytes8 controlArea_;
  Bytes8 variableArea_;
};

inline VariableRecord VariableOf(const efi::Guid& guid, std::u16string_view name, uint16_t size, uint32_t flags) {
  VariableRecord record{};
  record.guid = guid;
  std::memcpy(record.name, name.data(), name.size() * sizeof(char16_t));
  record.size = size;
  record.flags = flags;
  return record;
}

// ---- Options, hooks and signals ----------------------------------------------------------------

inline BootOptionRecord Option(uint16_t number, uint32_t attributes) {
  BootOptionRecord record;
  record.number = number;
  record.attributes = attributes;
  record.description = u"Option";
  return record;
}
constexpr uint32_t kActive = fw::load_option_attribute::kActive;
constexpr uint32_t kHidden = fw::load_option_attribute::kHidden;

// How often each hook of the save flow ran.
struct HookRuns {
  static inline int variableSet = 0;
  static inline int saveAfter = 0;
  static inline int discardAfter = 0;
  static inline int defaultsAfter = 0;
  static inline int userDefaultsAfter = 0;
  static inline int defaultOrdersAfter = 0;
  static void Reset() {
    variableSet = saveAfter = discardAfter = defaultsAfter = userDefaultsAfter = defaultOrdersAfter = 0;
  }
};
inline void CountVariableSet() { ++HookRuns::variableSet; }
inline void CountSaveAfter() { ++HookRuns::saveAfter; }
inline void CountDiscardAfter() { ++HookRuns::discardAfter; }
inline void CountDefaultsAfter() { ++HookRuns::defaultsAfter; }
inline void CountUserDefaultsAfter() { ++HookRuns::userDefaultsAfter; }
inline void CountDefaultOrdersAfter() { ++HookRuns::defaultOrdersAfter; }
inline constexpr HookHandler kVariableSet[] = {PlainHook(CountVariableSet)};
inline constexpr HookHandler kSaveAfter[] = {PlainHook(CountSaveAfter)};
inline constexpr HookHandler kDiscardAfter[] = {PlainHook(CountDiscardAfter)};
inline constexpr HookHandler kDefaultsAfter[] = {PlainHook(CountDefaultsAfter)};
inline constexpr HookHandler kUserDefaultsAfter[] = {PlainHook(CountUserDefaultsAfter)};
inline constexpr HookHandler kDefaultOrdersAfter[] = {PlainHook(CountDefaultOrdersAfter)};
inline constexpr HookEntry kCountingHooks[] = {
    {HookId::HOOK_VARIABLE_SET_AFTER, kVariableSet},
    {HookId::HOOK_SAVE_AFTER, kSaveAfter},
    {HookId::HOOK_DISCARD_AFTER, kDiscardAfter},
    {HookId::HOOK_DEFAULTS_AFTER, kDefaultsAfter},
    {HookId::HOOK_USER_DEFAULTS_AFTER, kUserDefaultsAfter},
    {HookId::HOOK_DEFAULT_ORDERS_AFTER, kDefaultOrdersAfter},
};
inline void CountHooks() {
  HookRuns::Reset();
  InstallHookTable(kCountingHooks);
}

// Counts the signals of one GUID.
class SignalCounter {
 public:
  explicit SignalCounter(const efi::Guid& guid) {
    auto event = fw::CreateEvent(efi::event_type::kNotifySignal, efi::tpl::kCallback, Heard, &count_);
    EXPECT_TRUE(event.ok());
    event_ = std::move(*event);
    EXPECT_EQ(fw::Boot().RegisterProtocolNotify(&guid, event_.get(), &registration_), efi::status::kSuccess);
  }
  SignalCounter(const SignalCounter&) = delete;
  SignalCounter& operator=(const SignalCounter&) = delete;
  int Count() const { return count_; }

 private:
  static void EFIAPI Heard(efi::Event, void* context) { ++*static_cast<int*>(context); }
  int count_ = 0;
  fw::EventHandle event_;
  void* registration_ = nullptr;
};

}  // namespace vorn::engine::rig
