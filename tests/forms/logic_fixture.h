// A machine for the form logic's tests: the setup data of the engine's fixed variables, a form set
// published and parsed, the variable cache loaded over it, and short ways to reach a question's
// control and to read and set its value as a page would.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "core/post/post_flow.h"
#include "core/variables/var_cache.h"
#include "core/variables/var_cache_state.h"
#include "forms/logic/condition_state.h"
#include "forms/logic/form_logic.h"
#include "resources/string_tokens.h"
#include "tests/firmware/hii/config_access_driver.h"
#include "tests/forms/forms_fixture.h"

namespace vorn::engine::test {

// The store the hidden questions of special controls live in: the setup data's special record
// is keyed by it.
inline constexpr efi::Guid kSpecialStore = {
    0x5A4E0C11, 0x7D2B, 0x4E8C, {0x9A, 0x61, 0x3C, 0x2F, 0x1B, 0x0E, 0x9D, 0x71}};
inline constexpr efi::Guid kLogicFormSet = {0x6C0A7E52, 0x0001, 0x4F00, {0x90, 1, 2, 3, 4, 5, 6, 7}};
inline constexpr efi::Guid kLogicStore = {0x6C0A7E52, 0x0002, 0x4F00, {0x90, 1, 2, 3, 4, 5, 6, 7}};
inline constexpr char16_t kLogicStoreName[] = u"Logic";
inline constexpr efi::VarStoreId kLogicStoreId = 1;
inline constexpr uint16_t kLogicStoreSize = 32;

inline Question Q(efi::QuestionId id, uint16_t offset = 0, uint8_t flags = 0, efi::VarStoreId store = kLogicStoreId) {
  return {.prompt = 2, .help = 3, .id = id, .varStore = store, .offset = offset, .flags = flags};
}

class LogicRig : public FormsRig {
 public:
  LogicRig() {
    UseSetupData(ReadGenerated("tests/specials.setup"));
    FormLogicInstall();
  }
  ~LogicRig() {
    FormLogicRelease();
    VarCacheRelease();
    EnginePostFlow().accessLevel = SetupAccessLevel::None;
  }

  // The forms inside a form set with the EFI store "Logic", whose stored bytes are `stored`.
  template <typename Forms>
  efi::HiiHandle PublishForms(Forms&& forms, const Bytes8& stored = Bytes8(kLogicStoreSize, 0),
                              const testfw::StringTable& strings = {{1, u"Logic"}}, efi::Handle driver = nullptr) {
    machine.Variables().Seed(kLogicStoreName, kLogicStore, kStoreAttributes, stored);
    IfrBuilder ifr;
    ifr.FormSet({.guid = kLogicFormSet, .title = 1}, [&] {
      ifr.VarStoreEfi({.id = kLogicStoreId,
                       .guid = kLogicStore,
                       .name = "Logic",
                       .size = kLogicStoreSize,
                       .attributes = kStoreAttributes});
      forms(ifr);
    });
    handle = Publish(ListGuid(7), ifr, strings, driver);
    return handle;
  }

  // The engine's own strings that the logic shows.
  void AddEngineStrings() {
    const efi::Guid engineList = ListGuid(0xEE);
    auto engine = machine.Hii().Add(testfw::PackageListBuilder(engineList)
                                        .Strings({{"en-US",
                                                   {{strings::kInconsistencyError, u"Inconsistency error"},
                                                    {strings::kSubmitError, u"Submit error"},
                                                    {strings::kDisabled, u"Disabled"},
                                                    {strings::kEnabled, u"Enabled"}}}})
                                        .Build());
    ASSERT_TRUE(engine.ok());
    SetEngineHiiHandle(*engine);
  }

  // Parses what was published and loads the cache over the parsed variables.
  void Parse() {
    ASSERT_TRUE(HiiParseAll().ok());
    ASSERT_TRUE(VarCacheLoad().ok());
  }

  ControlRecord& Control(efi::QuestionId id) {
    ControlRecord* control = Forms().FindQuestion(handle, id);
    EXPECT_NE(control, nullptr) << "question " << id;
    return *control;
  }

  // The bytes of a question in the working cache.
  Bytes8 Value(efi::QuestionId id, size_t width) {
    Bytes8 out(width);
    const ControlRecord& control = Control(id);
    EXPECT_TRUE(VarCacheGetValue(control.variableIndex, IfrGetVarOffset(control), out).ok());
    return out;
  }
  void SetValue(efi::QuestionId id, const Bytes8& bytes) {
    const ControlRecord& control = Control(id);
    ASSERT_TRUE(VarCacheSetValue(control.variableIndex, IfrGetVarOffset(control), bytes).ok());
  }

  // The stored bytes of the "Logic" variable.
  Bytes8 Stored() { return machine.Variables().Read(kLogicStoreName, kLogicStore).value_or(Bytes8()); }

  static constexpr uint32_t kStoreAttributes = efi::variable_attribute::kNonVolatile |
                                               efi::variable_attribute::kBootServiceAccess |
                                               efi::variable_attribute::kRuntimeAccess;
  efi::HiiHandle handle = nullptr;
};

inline const char* StateName(ConditionState state) {
  switch (state) {
    case ConditionState::Normal: return "normal";
    case ConditionState::Suppressed: return "hidden";
    case ConditionState::GrayedOut: return "grey";
    case ConditionState::Inconsistent: return "inconsistent";
    case ConditionState::NoSubmit: return "no-submit";
  }
  return "?";
}

}  // namespace vorn::engine::test
