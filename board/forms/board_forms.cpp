#include "board/forms/board_forms.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "board/forms/board_strings.h"
#include "platform/ifr/ifr_builder.h"
#include "platform/ifr/ifr_defaults.h"
#include "platform/uefi/protocols/misc.h"

namespace vorn::board {
namespace {

using ifr::EqIdVal;
using ifr::IfrBuilder;
using ifr::Value;
using ifr::Width;
namespace op = efi::ifr;
namespace offset = setup_offset;

constexpr uint32_t kSetupAttributes = 7;  // non-volatile, boot-service and runtime access
constexpr uint32_t kBootServiceOnly = 2;
constexpr uint32_t kNonVolatileBootService = 3;

namespace store {
enum : efi::VarStoreId {
  kSetup = 1,
  kBootOrder,
  kDriverOrder,
  kLanguageChoice,
  kBootManager,
  kBootNowCount,
  kDriverManager,
  kDynamicPageCount,
  kHealthDrivers,
  kHealthControllers,
  kSetupActions,
  kLanguageRows,
  kSetupPasswords,
};
}  // namespace store
constexpr efi::VarStoreId kSetupStore = store::kSetup;
constexpr std::string_view kSetupStoreName = "Setup";  // kSetupVariableName as the forms name it
constexpr uint16_t kPlatformSetupClass = 1;

// Question ids: 0x1000 and up, one a question of the form set.
namespace question {
enum : efi::QuestionId {
  kCpuRatio = 0x1000,
  kMemoryFrequency,
  kCpuVoltageMode,
  kCpuCoreVoltage,
  kCpuLoadLine,
  kSocVoltage,
  kSocLoadLine,
  kDramVoltage,
  kCasLatency,
  kTrcd,
  kTrp,
  kTras,
  kSvmMode,
  kSataMode,
  kErpReady,
  kFanControl,
  kFanTarget,
  kFastBoot,
  kBootLogo,
  kNumLock,
  kLaunchCsm,
  kBootDeviceControl,
  kBootDeviceOrder,
  kOwnerName,
  kAdministratorPassword,
  kUserPassword,
  kSystemDate,
  kSystemTime,
  kFlashUtility,
  // The special rows: each list's hidden count, then the row that stands for its entries.
  kBootOptionCount,
  kBootOptionSlot,
  kBootNowCount,
  kBootNowEntry,
  kDriverOptionCount,
  kDriverOptionSlot,
  kLanguageRows,
  kLanguageChoice,
  kFormSetCount,
  kFormSetLink,
  kHealthDriverCount,
  kHealthDriver,
  kHealthControllerCount,
  kHealthController,
  kToolsActionKey,
  kExitActionKey,
  kSaveAndExit,
  kDiscardAndExit,
  kSaveChanges,
  kDiscardChanges,
  kSaveUserDefaults,
  kRestoreUserDefaults,
  kLoadDefaults,
  kOcProfile = kOcProfileQuestion,
  kTabBase = 0x1100,  // the root form's links, one a tab
};
}  // namespace question

constexpr uint8_t kAutoValue = 0;
constexpr uint8_t kManualValue = 1;
constexpr uint8_t kEnabledValue = 1;
constexpr uint8_t kDisabledValue = 0;
constexpr uint8_t kPasswordCharacters = 20;
constexpr uint8_t kOwnerCharacters = 16;
constexpr uint16_t kDramVoltageLimit = 1600;  // millivolts; above it a save is refused

ifr::Question InSetup(efi::StringId prompt, efi::StringId help, efi::QuestionId id, uint16_t at, uint8_t flags = 0) {
  return {.prompt = prompt, .help = help, .id = id, .varStore = kSetupStore, .offset = at, .flags = flags};
}

ifr::Question InPasswords(efi::StringId prompt, efi::QuestionId id, uint16_t at) {
  return {.prompt = prompt, .help = text::kPasswordHelp, .id = id, .varStore = store::kSetupPasswords, .offset = at};
}

void EnabledDisabled(IfrBuilder& ifr, bool enabledByDefault) {
  ifr.Option(text::kDisabled, kDisabledValue, enabledByDefault ? 0 : op::option_flag::kDefault);
  ifr.Option(text::kEnabled, kEnabledValue, enabledByDefault ? op::option_flag::kDefault : 0);
}

void Switch(IfrBuilder& ifr, const ifr::Question& q, bool enabledByDefault) {
  ifr.OneOf(q, Width::U8, [&] { EnabledDisabled(ifr, enabledByDefault); });
}

void LoadLine(IfrBuilder& ifr, const ifr::Question& q) {
  ifr.OneOf(q, Width::U8, [&] {
    ifr.Option(text::kAuto, 0, op::option_flag::kDefault);
    ifr.Option(text::kLevel1, 1);
    ifr.Option(text::kLevel2, 2);
    ifr.Option(text::kLevel3, 3);
  });
}

void Millivolts(IfrBuilder& ifr, const ifr::Question& q, uint16_t min, uint16_t max, uint16_t standard) {
  ifr.Numeric(q, {.width = Width::U16, .min = min, .max = max, .step = 5},
              [&] { ifr.Default(op::default_id::kStandard, Value::U16(standard)); });
}

// A memory timing: Auto (the modules' own) or a number of clock cycles. The memory read-back shows
// beside it what the controller runs with.
void Timing(IfrBuilder& ifr, efi::StringId prompt, efi::QuestionId id, uint16_t at, uint8_t max) {
  ifr.OneOf(InSetup(prompt, text::kTimingHelp, id, at), Width::U8, [&] {
    ifr.Option(text::kAuto, kAutoValue, op::option_flag::kDefault);
    for (uint8_t cycles = 1; cycles <= max; ++cycles) ifr.Option(text::TimingValue(cycles), cycles);
  });
}

// ---- Special rows ------------------------------------------------------------------------------
// A special row sits inside SUPPRESS_IF EQ_ID_VAL on a hidden question of its list's store. The
// compared value is what the row stands for: an entry, an action key, or kListTemplate for a row
// the front end repeats once an entry. The count never equals an entry, so the row shows.

void HiddenCount(IfrBuilder& ifr, efi::QuestionId id, efi::VarStoreId store) {
  ifr.SuppressIf(ifr::True(), [&] {
    ifr.Numeric({.prompt = text::kEntryCount, .id = id, .varStore = store},
                {.width = Width::U16, .min = 0, .max = 0xFFFF, .step = 1});
  });
}

template <typename Body>
void SpecialRow(IfrBuilder& ifr, efi::QuestionId count, uint16_t value, Body&& body) {
  ifr.SuppressIf(EqIdVal(count, value), body);
}

// A row that acts when chosen (it opens no form, and the engine calls no driver for it).
void ActionLink(IfrBuilder& ifr, efi::StringId prompt, efi::StringId help, efi::QuestionId id) {
  ifr.Ref({.prompt = prompt, .help = help, .id = id}, 0);
}

// One priority a row: the front end copies the row an option and fills in the choices.
void PriorityList(IfrBuilder& ifr, efi::QuestionId count, efi::VarStoreId countStore, const ifr::Question& slot) {
  HiddenCount(ifr, count, countStore);
  SpecialRow(ifr, count, kListTemplate, [&] { ifr.OneOf(slot, Width::U16, [&] { ifr.Option(text::kDisabled, 0); }); });
}

void DeclareSpecialStores(IfrBuilder& ifr) {
  namespace s = special_store;
  ifr.VarStoreEfi({.id = store::kBootOrder,
                   .guid = efi::kGlobalVariableGuid,
                   .name = "BootOrder",
                   .size = kOptionOrderSize,
                   .attributes = kSetupAttributes});
  ifr.VarStoreEfi({.id = store::kDriverOrder,
                   .guid = efi::kGlobalVariableGuid,
                   .name = "DriverOrder",
                   .size = kOptionOrderSize,
                   .attributes = kSetupAttributes});
  // The setup passwords live in the engine's own variable, encoded and out of the operating
  // system's reach, where POST and setup entry check them.
  ifr.VarStoreEfi({.id = store::kSetupPasswords,
                   .guid = kSetupPasswordsGuid,
                   .name = "ZOLWVKSetup",
                   .size = kSetupPasswordsSize,
                   .attributes = kNonVolatileBootService});
  // The language row edits the platform language itself, which setup sees as a position in its
  // language list: so the row shows the language in use, and a choice takes effect at once.
  ifr.VarStoreEfi({.id = store::kLanguageChoice,
                   .guid = efi::kGlobalVariableGuid,
                   .name = "PlatformLang",
                   .size = sizeof(uint16_t),
                   .attributes = kSetupAttributes});
  const std::pair<efi::VarStoreId, const s::Store*> kHidden[] = {
      {store::kBootManager, &s::kBootManager},     {store::kBootNowCount, &s::kBootNowCount},
      {store::kDriverManager, &s::kDriverManager}, {store::kDynamicPageCount, &s::kDynamicPageCount},
      {store::kHealthDrivers, &s::kHealthDrivers}, {store::kHealthControllers, &s::kHealthControllers},
      {store::kSetupActions, &s::kSetupActions},   {store::kLanguageRows, &s::kLanguageRows},
  };
  for (const auto& [id, hidden] : kHidden)
    ifr.VarStoreEfi(
        {.id = id, .guid = hidden->guid, .name = hidden->name, .size = hidden->size, .attributes = kBootServiceOnly});
}

void RootForm(IfrBuilder& ifr) {
  struct Tab {
    efi::StringId title;
    efi::FormId form;
  };
  constexpr Tab kTabs[] = {
      {text::kFavouritesTab, form::kFavourites}, {text::kMainTab, form::kMain},       {text::kTuningTab, form::kTuning},
      {text::kAdvancedTab, form::kAdvanced},     {text::kMonitorTab, form::kMonitor}, {text::kBootTab, form::kBoot},
      {text::kToolsTab, form::kTools},           {text::kExitTab, form::kExit},
  };
  ifr.Form({.id = form::kRoot, .title = text::kRootForm}, [&] {
    efi::QuestionId id = question::kTabBase;
    for (const Tab& tab : kTabs) ifr.Ref({.prompt = tab.title, .id = id++}, tab.form);
  });
}

void FavouritesForm(IfrBuilder& ifr) {
  ifr.Form({.id = form::kFavourites, .title = text::kFavouritesTab}, [&] { ifr.Subtitle(text::kFavouritesHelp); });
}

void MainForm(IfrBuilder& ifr) {
  ifr.Form({.id = form::kMain, .title = text::kMainTab}, [&] {
    ifr.Subtitle(text::kSystemInformation);
    ifr.Text(text::kFirmwareVersion, 0, text::kFirmwareVersionValue);
    ifr.Date({.prompt = text::kSystemDate, .help = text::kDateTimeHelp, .id = question::kSystemDate},
             op::date_time_flag::kStorageTime);
    ifr.Time({.prompt = text::kSystemTime, .help = text::kDateTimeHelp, .id = question::kSystemTime},
             op::date_time_flag::kStorageTime);
    ifr.String(InSetup(text::kOwnerName, text::kOwnerNameHelp, question::kOwnerName, offset::kOwnerName), 0,
               kOwnerCharacters, 0,
               [&] { ifr.Default(op::default_id::kStandard, Value::String(text::kOwnerNameDefault)); });
    ifr.Subtitle(text::kSecurity);
    ifr.Password(InPasswords(text::kAdministratorPassword, question::kAdministratorPassword,
                             setup_passwords::kAdministratorOffset),
                 0, kPasswordCharacters);
    ifr.Password(InPasswords(text::kUserPassword, question::kUserPassword, setup_passwords::kUserOffset), 0,
                 kPasswordCharacters);
    HiddenCount(ifr, question::kLanguageRows, store::kLanguageRows);
    SpecialRow(ifr, question::kLanguageRows, kListTemplate, [&] {
      ifr.OneOf({.prompt = text::kLanguage,
                 .help = text::kLanguageHelp,
                 .id = question::kLanguageChoice,
                 .varStore = store::kLanguageChoice},
                Width::U16, [&] { ifr.Option(text::kLanguage, 0, op::option_flag::kDefault); });
    });
  });
}

void TuningForm(IfrBuilder& ifr) {
  ifr.Form({.id = form::kTuning, .title = text::kTuningTab}, [&] {
    ifr.Numeric(InSetup(text::kCpuRatio, text::kRatioHelp, question::kCpuRatio, offset::kCpuRatio,
                        op::question_flag::kResetRequired),
                {.width = Width::U8, .min = 0, .max = 60, .step = 1},
                [&] { ifr.Default(op::default_id::kStandard, Value::U8(0)); });
    ifr.OneOf(
        InSetup(text::kMemoryFrequency, text::kFrequencyHelp, question::kMemoryFrequency, offset::kMemoryFrequency),
        Width::U8, [&] {
          ifr.Option(text::kAuto, 0, op::option_flag::kDefault);
          ifr.Option(text::kStandard, 1, op::option_flag::kDefaultManufacturing);
          ifr.Option(text::kTurbo, 2);
        });
    Timing(ifr, text::kCasLatency, question::kCasLatency, offset::kCasLatency, 31);
    Timing(ifr, text::kTrcd, question::kTrcd, offset::kTrcd, 31);
    Timing(ifr, text::kTrp, question::kTrp, offset::kTrp, 31);
    Timing(ifr, text::kTras, question::kTras, offset::kTras, 63);
    ifr.OneOf(InSetup(text::kCpuVoltageMode, text::kVoltageHelp, question::kCpuVoltageMode, offset::kCpuVoltageMode),
              Width::U8, [&] {
                ifr.Option(text::kAuto, kAutoValue, op::option_flag::kDefault);
                ifr.Option(text::kManual, kManualValue);
              });
    // The voltages are asked for only when the user takes them over.
    ifr.SuppressIf(EqIdVal(question::kCpuVoltageMode, kAutoValue), [&] {
      Millivolts(ifr,
                 InSetup(text::kCpuCoreVoltage, text::kVoltageHelp, question::kCpuCoreVoltage, offset::kCpuCoreVoltage),
                 750, 1550, 1100);
      LoadLine(ifr, InSetup(text::kCpuLoadLine, text::kVoltageHelp, question::kCpuLoadLine, offset::kCpuLoadLine));
      Millivolts(ifr, InSetup(text::kSocVoltage, text::kVoltageHelp, question::kSocVoltage, offset::kSocVoltage), 750,
                 1300, 1000);
    });
    ifr.GrayOutIf(EqIdVal(question::kCpuVoltageMode, kAutoValue), [&] {
      LoadLine(ifr, InSetup(text::kSocLoadLine, text::kVoltageHelp, question::kSocLoadLine, offset::kSocLoadLine));
    });
    ifr.Numeric(InSetup(text::kDramVoltage, text::kVoltageHelp, question::kDramVoltage, offset::kDramVoltage),
                {.width = Width::U16, .min = 1100, .max = 1900, .step = 5}, [&] {
                  ifr.Default(op::default_id::kStandard, Value::U16(1200));
                  ifr.Default(op::default_id::kManufacturing, Value::U16(1350));
                  ifr.NoSubmitIf(text::kVoltageTooHigh,
                                 ifr::Apply(op::Opcode::GreaterThan, {ifr::QuestionRef(question::kDramVoltage),
                                                                      ifr::Uint16(kDramVoltageLimit)}));
                });
    // Last, so that the settings keep their places above it.
    ifr.Action({.prompt = text::kOcProfile,
                .help = text::kOcProfileHelp,
                .id = question::kOcProfile,
                .flags = op::question_flag::kCallback});
  });
}

void AdvancedForm(IfrBuilder& ifr) {
  ifr.Form({.id = form::kAdvanced, .title = text::kAdvancedTab}, [&] {
    ifr.Ref({.prompt = text::kCpuConfiguration, .help = text::kCpuConfigurationHelp, .id = 0x1200},
            form::kCpuConfiguration);
    ifr.Subtitle(text::kStorageConfiguration);
    ifr.OneOf(InSetup(text::kSataMode, text::kSataHelp, question::kSataMode, offset::kSataMode), Width::U8, [&] {
      ifr.Option(text::kAhci, 0, op::option_flag::kDefault);
      ifr.Option(text::kRaid, 1);
    });
    Switch(ifr, InSetup(text::kErpReady, text::kErpHelp, question::kErpReady, offset::kErpReady), false);
    // Other drivers' form sets are reached only through this row.
    ifr.Subtitle(text::kDeviceConfiguration);
    HiddenCount(ifr, question::kFormSetCount, store::kDynamicPageCount);
    SpecialRow(ifr, question::kFormSetCount, kListTemplate, [&] {
      ActionLink(ifr, text::kDeviceConfiguration, text::kDeviceConfigurationHelp, question::kFormSetLink);
    });
    ifr.Ref({.prompt = text::kDriverHealth, .help = text::kDriverHealthHelp, .id = 0x1202}, form::kDriverHealth);
  });
  ifr.Form({.id = form::kDriverHealth, .title = text::kDriverHealth}, [&] {
    HiddenCount(ifr, question::kHealthDriverCount, store::kHealthDrivers);
    SpecialRow(ifr, question::kHealthDriverCount, kListTemplate, [&] {
      ifr.Ref({.prompt = text::kDriverHealth, .help = text::kDriverHealthHelp, .id = question::kHealthDriver},
              form::kHealthControllers);
    });
  });
  ifr.Form({.id = form::kHealthControllers, .title = text::kHealthControllers}, [&] {
    HiddenCount(ifr, question::kHealthControllerCount, store::kHealthControllers);
    SpecialRow(ifr, question::kHealthControllerCount, kListTemplate, [&] {
      ActionLink(ifr, text::kHealthControllers, text::kHealthControllersHelp, question::kHealthController);
    });
  });
  ifr.Form({.id = form::kCpuConfiguration, .title = text::kCpuConfiguration}, [&] {
    ifr.Checkbox(InSetup(text::kSvmMode, text::kSvmHelp, question::kSvmMode, offset::kSvmMode),
                 op::checkbox_flag::kDefault);
  });
}

void MonitorForm(IfrBuilder& ifr) {
  ifr.Form({.id = form::kMonitor, .title = text::kMonitorTab}, [&] {
    ifr.Subtitle(text::kTemperatures);
    ifr.OneOf(InSetup(text::kCpuFanControl, text::kCpuFanHelp, question::kFanControl, offset::kFanControl), Width::U8,
              [&] {
                ifr.Option(text::kSilent, 0);
                ifr.Option(text::kStandard, 1, op::option_flag::kDefault);
                ifr.Option(text::kTurbo, 2);
                ifr.Option(text::kManual, 3);
              });
    ifr.SuppressIf(ifr::Not(EqIdVal(question::kFanControl, 3)), [&] {
      ifr.Numeric(InSetup(text::kFanTarget, text::kFanTargetHelp, question::kFanTarget, offset::kFanTarget),
                  {.width = Width::U8, .min = 40, .max = 90, .step = 1},
                  [&] { ifr.Default(op::default_id::kStandard, Value::U8(60)); });
    });
  });
}

void BootForm(IfrBuilder& ifr) {
  ifr.Form({.id = form::kBoot, .title = text::kBootTab}, [&] {
    Switch(ifr, InSetup(text::kFastBoot, text::kBootHelp, question::kFastBoot, offset::kFastBoot), false);
    Switch(ifr, InSetup(text::kBootLogo, text::kBootHelp, question::kBootLogo, offset::kBootLogo), true);
    ifr.Checkbox(InSetup(text::kNumLock, text::kBootHelp, question::kNumLock, offset::kNumLock),
                 op::checkbox_flag::kDefault);
    ifr.OrderedList(InSetup(text::kBootDeviceOrder, text::kBootDeviceOrderHelp, question::kBootDeviceOrder,
                            offset::kBootDeviceOrder),
                    3, 0, Width::U8, [&] {
                      ifr.Option(text::kUsbDevice, 1);
                      ifr.Option(text::kHardDisk, 2);
                      ifr.Option(text::kNetwork, 3);
                      ifr.Default(op::default_id::kStandard, Value::Buffer({2, 1, 3}));
                    });
    ifr.Ref({.prompt = text::kCsmConfiguration, .help = text::kCsmHelp, .id = 0x1201}, form::kCsmConfiguration);
    ifr.Subtitle(text::kBootPriorities);
    PriorityList(ifr, question::kBootOptionCount, store::kBootManager,
                 {.prompt = text::kBootOptionNumber,
                  .help = text::kBootOptionHelp,
                  .id = question::kBootOptionSlot,
                  .varStore = store::kBootOrder});
    ifr.Subtitle(text::kBootOverride);
    HiddenCount(ifr, question::kBootNowCount, store::kBootNowCount);
    SpecialRow(ifr, question::kBootNowCount, kListTemplate,
               [&] { ActionLink(ifr, text::kBootOverride, text::kBootOverrideHelp, question::kBootNowEntry); });
    ifr.Subtitle(text::kDriverPriorities);
    PriorityList(ifr, question::kDriverOptionCount, store::kDriverManager,
                 {.prompt = text::kDriverOptionNumber,
                  .help = text::kDriverOptionHelp,
                  .id = question::kDriverOptionSlot,
                  .varStore = store::kDriverOrder});
  });
  ifr.Form({.id = form::kCsmConfiguration, .title = text::kCsmConfiguration}, [&] {
    Switch(ifr, InSetup(text::kLaunchCsm, text::kCsmHelp, question::kLaunchCsm, offset::kLaunchCsm), false);
    ifr.GrayOutIf(EqIdVal(question::kLaunchCsm, kDisabledValue), [&] {
      Switch(
          ifr,
          InSetup(text::kBootDeviceControl, text::kCsmHelp, question::kBootDeviceControl, offset::kBootDeviceControl),
          true);
    });
  });
}

struct KeyedAction {
  uint16_t key;
  efi::StringId prompt;
  efi::QuestionId id;
  efi::StringId help = 0;  // 0: the help the actions share
};

// Each form has its own hidden question: a row's condition is looked up on its own page first.
void KeyedActions(IfrBuilder& ifr, efi::QuestionId hidden, std::initializer_list<KeyedAction> actions,
                  efi::StringId help) {
  HiddenCount(ifr, hidden, store::kSetupActions);
  for (const KeyedAction& action : actions)
    SpecialRow(ifr, hidden, action.key,
               [&] { ActionLink(ifr, action.prompt, action.help != 0 ? action.help : help, action.id); });
}

void ToolsForm(IfrBuilder& ifr) {
  ifr.Form({.id = form::kTools, .title = text::kToolsTab}, [&] {
    KeyedActions(ifr, question::kToolsActionKey,
                 {{setup_action::kFirmwareUpdate, text::kFlashUtility, question::kFlashUtility}},
                 text::kFlashUtilityHelp);
  });
}

void ExitForm(IfrBuilder& ifr) {
  namespace a = setup_action;
  ifr.Form({.id = form::kExit, .title = text::kExitTab}, [&] {
    // Keyed like the other exit actions, so that Enter asks first in every front end.
    KeyedActions(ifr, question::kExitActionKey,
                 {
                     {a::kLoadDefaults, text::kLoadDefaults, question::kLoadDefaults, text::kLoadDefaultsHelp},
                     {a::kSaveAndExit, text::kSaveAndExit, question::kSaveAndExit},
                     {a::kDiscardAndExit, text::kDiscardAndExit, question::kDiscardAndExit},
                     {a::kSaveChanges, text::kSaveChanges, question::kSaveChanges},
                     {a::kDiscardChanges, text::kDiscardChanges, question::kDiscardChanges},
                     {a::kSaveUserDefaults, text::kSaveUserDefaults, question::kSaveUserDefaults},
                     {a::kRestoreUserDefaults, text::kRestoreUserDefaults, question::kRestoreUserDefaults},
                 },
                 text::kExitActionHelp);
  });
}

// A string default in the board's first language; the defaults read the same in every language.
std::u16string_view DefaultText(efi::StringId token) {
  for (const TokenText& entry : BoardLanguages().front().texts)
    if (entry.token == token) return entry.text;
  return {};
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

std::vector<uint8_t> BoardFormsPackage() {
  IfrBuilder ifr;
  ifr.FormSet({.guid = kBoardFormSetGuid, .title = text::kFormSetTitle, .help = text::kFormSetHelp}, [&] {
    ifr.ClassGuid(kPlatformSetupClass);
    ifr.SubclassGuid(0);
    ifr.DefaultStore(text::kStandard, op::default_id::kStandard);
    ifr.VarStoreEfi({.id = kSetupStore,
                     .guid = kSetupVariableGuid,
                     .name = kSetupStoreName,
                     .size = kSetupVariableSize,
                     .attributes = kSetupAttributes});
    DeclareSpecialStores(ifr);
    RootForm(ifr);
    FavouritesForm(ifr);
    MainForm(ifr);
    TuningForm(ifr);
    AdvancedForm(ifr);
    MonitorForm(ifr);
    BootForm(ifr);
    ToolsForm(ifr);
    ExitForm(ifr);
  });
  return ifr.Package();
}

std::vector<uint8_t> BoardFormsPackageList() {
  std::vector<uint8_t> out(sizeof(efi::HiiPackageListHeader));
  Append(out, BoardFormsPackage());
  for (const BoardLanguage& language : BoardLanguages()) {
    std::vector<TokenText> texts(language.texts.begin(), language.texts.end());
    texts.insert(texts.end(), TimingValueTexts().begin(), TimingValueTexts().end());
    Append(out, StringPackage(language.code, text::kLanguageName, texts));
  }
  const efi::HiiPackageHeader end{efi::PackageHeaderWord(sizeof(efi::HiiPackageHeader), efi::package_type::kEnd)};
  const auto* endBytes = reinterpret_cast<const uint8_t*>(&end);
  out.insert(out.end(), endBytes, endBytes + sizeof end);
  const efi::HiiPackageListHeader header{kBoardFormSetGuid, uint32_t(out.size())};
  std::memcpy(out.data(), &header, sizeof header);
  return out;
}

Result<std::vector<uint8_t>> BoardSetupDefaults() {
  return ifr::StandardDefaultsLayout(BoardFormsPackage(), {.guid = kSetupVariableGuid, .name = kSetupStoreName},
                                     DefaultText);
}

}  // namespace vorn::board
