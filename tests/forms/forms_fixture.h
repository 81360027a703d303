// A machine for the forms tests: drivers publish form sets built with the IFR builder, the engine
// parses them, and the records it made are described one line each so that a test can state them
// whole. Also the one small, real form set the tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/hii/hii_protocols.h"
#include "core/setup_data/setup_data.h"
#include "core/variables/variable_records.h"
#include "forms/parse/parse_manager.h"
#include "forms/records/form_tables.h"
#include "forms/records/ifr_accessors.h"
#include "forms/records/variable_naming.h"
#include "platform/base/format.h"
#include "platform/ifr/ifr_builder.h"
#include "platform/uefi/protocols/firmware_volume.h"
#include "tests/firmware/hii/hii_services.h"
#include "tests/firmware/hii/packages.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/variable_store.h"

namespace vorn::engine::test {

namespace build = vorn::ifr;
using build::IfrBuilder;
using build::Question;
using build::Width;
namespace op = efi::ifr;
using Bytes8 = std::vector<uint8_t>;

inline constexpr efi::Guid kPlatformSetup = op::kPlatformSetupFormSetGuid;
inline constexpr efi::Guid kTuningFormSet = {0x1A2B3C4D, 0x0001, 0x4000, {0x80, 1, 2, 3, 4, 5, 6, 7}};
inline constexpr efi::Guid kTuningStore = {0x1A2B3C4D, 0x0002, 0x4000, {0x80, 1, 2, 3, 4, 5, 6, 7}};
inline constexpr efi::Guid kListGuid = {0x1A2B3C4D, 0x00F0, 0x4000, {0x80, 1, 2, 3, 4, 5, 6, 7}};

// Replaces the last byte of kListGuid, so lists published with different n are different lists.
// kListGuid itself ends in 7 and is therefore the same list as ListGuid(7).
inline efi::Guid ListGuid(uint8_t n) {
  efi::Guid g = kListGuid;
  g.data4[7] = n;
  return g;
}

// A missing file fails the test at the EXPECT but does not stop it: the caller goes on with an
// empty blob. Binary mode keeps the bytes as they are on hosts that translate line ends.
inline Bytes8 ReadGenerated(const std::string& name) {
  std::ifstream in(std::string(VORN_GENERATED_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Owns the simulated machine while the parsed forms and the setup data live in engine state
// reached through free functions such as Forms(). That state is shared by the whole process, so
// only one rig should be alive at a time, and each test starts from what the previous rig's
// destructor left.
class FormsRig {
 public:
  FormsRig() {
    const std::string language = "en-US";
    machine.Variables().Seed(u"PlatformLang", efi::kGlobalVariableGuid,
                             efi::variable_attribute::kBootServiceAccess | efi::variable_attribute::kRuntimeAccess,
                             Bytes8(language.begin(), language.end() + 1));
    EXPECT_TRUE(HiiLocateProtocols().ok());
  }
  // The body runs before the machine member is destroyed, so the engine drops its parse, its setup
  // data and its HII state while the machine they came from still exists.
  ~FormsRig() {
    HiiParseRelease();
    EngineSetupData().Release();
    ResetHiiState();
  }

  // Makes a blob the engine's setup data, as the driver entry finds it.
  void UseSetupData(const Bytes8& blob) {
    // A freeform section starts with the GUID that names its content. The 16 bytes of
    // kSetupDataSectionGuid therefore come first and the blob follows directly behind them.
    Bytes8 section(sizeof(kSetupDataSectionGuid));
    std::memcpy(section.data(), &kSetupDataSectionGuid, sizeof kSetupDataSectionGuid);
    section.insert(section.end(), blob.begin(), blob.end());
    machine.DriverFile().AddSection(efi::section_type::kFreeformSubtypeGuid, std::move(section));
    // The header can only be read once the section has been located. A failed ASSERT returns from
    // this helper alone; the test that called it is marked failed but keeps running.
    ASSERT_TRUE(EngineSetupData().Locate(machine.Image()).ok());
    ASSERT_TRUE(EngineSetupData().ReadHeader().ok());
  }

  // Builds the list without adding it to the database. The forms package comes first, and a
  // strings package is added only when there are strings, so a form set can be published with
  // tokens that resolve to nothing.
  static Bytes8 PackageList(const efi::Guid& guid, const Bytes8& formsPackage, const testfw::StringTable& strings) {
    testfw::PackageListBuilder list(guid);
    list.Package(formsPackage);
    if (!strings.empty()) list.Strings("en-US", strings);
    return list.Build();
  }

  // Uses EXPECT because gtest's ASSERT needs a function returning void. A failed Add is recorded
  // and yields a null handle, which a test would then pass on to its lookups.
  efi::HiiHandle Publish(const efi::Guid& guid, const Bytes8& formsPackage, const testfw::StringTable& strings = {},
                         efi::Handle driver = nullptr) {
    auto handle = machine.Hii().Add(PackageList(guid, formsPackage, strings), driver);
    EXPECT_TRUE(handle.ok());
    return handle.value_or(nullptr);
  }
  // Checks that the builder considers its own output well formed before packaging it. Deliberately
  // broken IFR goes through the byte overload instead, which makes no such check.
  efi::HiiHandle Publish(const efi::Guid& guid, const IfrBuilder& forms, const testfw::StringTable& strings = {},
                         efi::Handle driver = nullptr) {
    EXPECT_TRUE(forms.Valid());
    return Publish(guid, forms.Package(), strings, driver);
  }

  testfw::Machine machine;
};

// ---- Describing records --------------------------------------------------------------------------

inline const char* TypeName(EngineControlType type) {
  // These words are part of the expected lines in the tests, so changing one changes what those
  // tests must state. Two differ from their enumerators: Submenu reads "Ref" and SwitchCheckbox
  // reads "Switch".
  switch (type) {
    case EngineControlType::None: return "None";
    case EngineControlType::Submenu: return "Ref";
    case EngineControlType::Text: return "Text";
    case EngineControlType::Date: return "Date";
    case EngineControlType::Time: return "Time";
    case EngineControlType::OneOf: return "OneOf";
    case EngineControlType::Subtitle: return "Subtitle";
    case EngineControlType::InconsistentIf: return "InconsistentIf";
    case EngineControlType::Checkbox: return "Checkbox";
    case EngineControlType::Numeric: return "Numeric";
    case EngineControlType::Password: return "Password";
    case EngineControlType::OrderedList: return "OrderedList";
    case EngineControlType::String: return "String";
    case EngineControlType::NoSubmitIf: return "NoSubmitIf";
    case EngineControlType::Action: return "Action";
    case EngineControlType::ResetButton: return "ResetButton";
    case EngineControlType::Rule: return "Rule";
    case EngineControlType::SwitchCheckbox: return "Switch";
    default: return "?";
  }
}

// Two lowercase digits per byte in storage order, without swapping. A 16-bit default of 36 is
// stored little-endian as 24 00 and so reads "2400", not "0024".
inline std::string Hex(Bytes bytes) {
  std::string out;
  for (uint8_t b : bytes) out += AsciiFormat("%02x", unsigned(b));
  return out;
}

inline const char* OpcodeName(IfrOp op) {
  // Only opcodes listed here get a name; a condition of another kind still shows up in a
  // description, as "op".
  switch (op.Code()) {
    case Opcode::SuppressIf: return "SuppressIf";
    case Opcode::GrayOutIf: return "GrayOutIf";
    case Opcode::DisableIf: return "DisableIf";
    case Opcode::NoSubmitIf: return "NoSubmitIf";
    case Opcode::InconsistentIf: return "InconsistentIf";
    case Opcode::EqIdVal: return "EqIdVal";
    default: return "op";
  }
}

// The fields of a control that a parse decides, one line; what is 0 (or none) is left out.
inline std::string Describe(const ControlRecord& c) {
  std::string out = TypeName(c.Type());
  // Question ids are printed in hex and string tokens in decimal, so id 0x100 reads "q=100" while
  // token 10 reads "prompt=10".
  if (c.questionId != 0) out += AsciiFormat(" q=%x", unsigned(c.questionId));
  if (c.variableIndex != 0) out += AsciiFormat(" var=%u", c.variableIndex);
  // The valid bit is expected on a normal control, so it is its absence that gets printed. Other
  // bits appear as one hex number with the valid bit masked out.
  const uint32_t extraFlags = c.flags & ~control_flag::kValid;
  if ((c.flags & control_flag::kValid) == 0) out += " invalid";
  if (extraFlags != 0) out += AsciiFormat(" flags=%x", extraFlags);
  if (c.promptToken != 0) out += AsciiFormat(" prompt=%u", unsigned(c.promptToken));
  if (c.helpToken != 0) out += AsciiFormat(" help=%u", unsigned(c.helpToken));
  // Page index 0 is a possible target, so "no target" is a value of its own here and not 0 as in
  // the fields around it.
  if (c.refPageIndex != kNotARefPage) out += AsciiFormat(" to=%u", unsigned(c.refPageIndex));
  if (c.refQuestionId != 0) out += AsciiFormat(" toq=%x", unsigned(c.refQuestionId));
  if (c.devicePathToken != 0) out += AsciiFormat(" path=%u", unsigned(c.devicePathToken));
  if (c.scopeOrdinal != 0) out += AsciiFormat(" ord=%u", unsigned(c.scopeOrdinal));
  if (c.condition != 0) out += std::string(" if=") + OpcodeName(ControlCondition(c));
  // Defaults are printed whenever the control has a value, even when they are zero: a one-byte
  // question with no default set to anything else reads "mfg=00 std=00". A control without a value
  // prints neither.
  if (c.valueSize != 0) {
    out += AsciiFormat(" mfg=") + Hex(ControlDefault(c, DefaultKind::Manufacturing));
    out += AsciiFormat(" std=") + Hex(ControlDefault(c, DefaultKind::Standard));
    // Defaults beyond the two standard ones carry their default id in hex between brackets, in the
    // order the record holds them.
    for (uint8_t i = 0; i < c.extraDefaultCount; ++i) {
      const ExtraDefault extra = ControlExtraDefault(c, i);
      out += AsciiFormat(" [%x]=", unsigned(extra.id)) + Hex(extra.value);
    }
  }
  return out;
}

// The controls of a page, described.
inline std::vector<std::string> PageControls(uint32_t pageIndex) {
  std::vector<std::string> out;
  // Keeps the order of the records, so a comparison with a whole vector also checks that order. A
  // page without controls gives an empty vector.
  for (uint32_t i = 0; i < Forms().ControlCount(pageIndex); ++i)
    out.push_back(Describe(*Forms().Control(pageIndex, i)));
  return out;
}

// A page's place: form id, parent, title and flags.
inline std::string DescribePage(uint32_t pageIndex) {
  // The page is dereferenced unchecked, so a test should assert PageCount() before it describes a
  // page.
  const PageRecord& p = *Forms().Page(pageIndex);
  std::string out =
      AsciiFormat("form=%u parent=%u title=%u", unsigned(p.formId), unsigned(p.parentIndex), unsigned(p.titleToken));
  if (p.flags != 0) out += AsciiFormat(" flags=%x", p.flags);
  if (IsRemovedHandle(p.hiiHandle)) out += " removed";
  if (p.hiiHandle == nullptr) out += " absent";
  return out;
}

inline std::u16string NameOf(const VariableRecord& v) { return std::u16string(VariableName(v)); }

// ---- The shared form set -------------------------------------------------------------------------

// Token numbers of the sample form set's strings.
enum SampleToken : efi::StringId {
  // Starts at 1 because string id 0 means "no string" in HII. Descriptions print these numbers
  // (kMode is 6, so "prompt=6"); a token inserted in the middle shifts those behind it, while one
  // appended at the end does not.
  kTitle = 1,
  kHelp,
  kMainForm,
  kAdvancedForm,
  kSubtitle,
  kMode,
  kModeHelp,
  kOff,
  kOn,
  kTurbo,
  kRatio,
  kOwner,
  kOwnerDefault,
  kSecret,
  kToday,
  kNow,
  kBootList,
  kFirst,
  kSecond,
  kApply,
  kGoAdvanced,
  kModeError,
  kSaveError,
};

inline const testfw::StringTable& SampleStrings() {
  // Built once on first use and kept for the rest of the process, so the returned reference stays
  // valid.
  static const testfw::StringTable strings = {
      {kTitle, u"Tuning"},
      {kHelp, u"Clock settings"},
      {kMainForm, u"Main"},
      {kAdvancedForm, u"Advanced"},
      {kSubtitle, u"Processor"},
      {kMode, u"Mode"},
      {kModeHelp, u"How fast"},
      {kOff, u"Off"},
      {kOn, u"On"},
      {kTurbo, u"Turbo"},
      {kRatio, u"Ratio"},
      {kOwner, u"Owner"},
      {kOwnerDefault, u"Vorn"},
      {kSecret, u"Password"},
      {kToday, u"Date"},
      {kNow, u"Time"},
      {kBootList, u"Order"},
      {kFirst, u"First"},
      {kSecond, u"Second"},
      {kApply, u"Apply"},
      {kGoAdvanced, u"Advanced"},
      {kModeError, u"Bad mode"},
      {kSaveError, u"Not now"},
  };
  return strings;
}

inline constexpr efi::VarStoreId kTuningStoreId = 1;
inline constexpr efi::FormId kMainFormId = 1;
inline constexpr efi::FormId kAdvancedFormId = 2;

// A small form set of every common kind of question, as a driver of a real board publishes one.
inline IfrBuilder SampleFormSet(const efi::Guid& formSet = kTuningFormSet) {
  IfrBuilder ifr;
  ifr.FormSet({.guid = formSet, .title = kTitle, .help = kHelp}, [&] {
    ifr.ClassGuid(1);
    ifr.SubclassGuid(0);
    ifr.DefaultStore(kTitle, op::default_id::kStandard);
    // The questions share this 64-byte store without overlapping: Mode at 0, Turbo at 1, Ratio at
    // 2-3, Owner at 8-23 (eight characters of two bytes), the password at 24-39, the date from 40
    // and the boot list at 48-51. Attributes 7 are non-volatile, boot service and runtime access.
    ifr.VarStoreEfi({.id = kTuningStoreId, .guid = kTuningStore, .name = "Tuning", .size = 64, .attributes = 7});
    ifr.Form({.id = kMainFormId, .title = kMainForm}, [&] {
      ifr.Subtitle(kSubtitle);
      ifr.OneOf({.prompt = kMode, .help = kModeHelp, .id = 0x100, .varStore = kTuningStoreId, .offset = 0}, Width::U8,
                [&] {
                  // The two defaults differ on purpose of the flags: Off is the standard default
                  // and On the manufacturing one, so a parse that mixes them up shows.
                  ifr.Option(kOff, 0, op::option_flag::kDefault);
                  ifr.Option(kOn, 1, op::option_flag::kDefaultManufacturing);
                });
      // Turbo and Ratio are suppressed while question 0x100, Mode, is 0. Ratio also lies in the
      // always-true gray-out inside, so it sits under two nested conditions.
      ifr.SuppressIf(build::EqIdVal(0x100, 0), [&] {
        ifr.Checkbox({.prompt = kTurbo, .id = 0x101, .varStore = kTuningStoreId, .offset = 1},
                     op::checkbox_flag::kDefault);
        ifr.GrayOutIf(build::True(), [&] {
          ifr.Numeric({.prompt = kRatio,
                       .id = 0x102,
                       .varStore = kTuningStoreId,
                       .offset = 2,
                       .flags = op::question_flag::kCallback},
                      {.width = Width::U16, .min = 8, .max = 60, .step = 1}, [&] {
                        ifr.Default(op::default_id::kStandard, build::Value::U16(36));
                        // 9 is within the numeric's range of 8 to 60, so the value can be entered
                        // and it is this condition that objects to it.
                        ifr.NoSubmitIf(kSaveError, build::EqIdVal(0x102, 9));
                      });
        });
      });
      // Stands outside the SuppressIf scope, so the way to the advanced form does not depend on
      // Mode.
      ifr.Ref({.prompt = kGoAdvanced, .id = 0x103}, kAdvancedFormId);
    });
    ifr.Form({.id = kAdvancedFormId, .title = kAdvancedForm}, [&] {
      // A string question's default is a token, not text: the characters "Vorn" have to be looked
      // up in the strings package of the same list.
      ifr.String({.prompt = kOwner, .id = 0x200, .varStore = kTuningStoreId, .offset = 8}, 1, 8, 0,
                 [&] { ifr.Default(op::default_id::kStandard, build::Value::String(kOwnerDefault)); });
      ifr.Password({.prompt = kSecret, .id = 0x201, .varStore = kTuningStoreId, .offset = 24}, 0, 8);
      ifr.Date({.prompt = kToday, .id = 0x202, .varStore = kTuningStoreId, .offset = 40});
      // Names no variable store, because the storage flag says that the value is the system's time
      // and not bytes of a variable.
      ifr.Time({.prompt = kNow, .id = 0x203, .flags = 0}, op::date_time_flag::kStorageTime);
      ifr.OrderedList({.prompt = kBootList, .id = 0x204, .varStore = kTuningStoreId, .offset = 48}, 2, 0, Width::U16,
                      [&] {
                        ifr.Option(kFirst, 1);
                        ifr.Option(kSecond, 2);
                        // Two little-endian 16-bit values, 2 then 1. The default order is thus
                        // Second before First, the reverse of the order in which the options are
                        // declared.
                        ifr.Default(op::default_id::kStandard, build::Value::Buffer({2, 0, 1, 0}));
                      });
      ifr.Action({.prompt = kApply, .id = 0x205, .flags = op::question_flag::kCallback}, kApply);
    });
  });
  return ifr;
}

}  // namespace vorn::engine::test
