// Run-time options put into a control: the boot priorities with the default at the control's slot
// and "Disabled" last, the selected legacy group's devices with the storage offset moved into the
// group, and the language list in the engine's package.
#include "forms/values/option_controls.h"

#include <gtest/gtest.h>

#include "core/boot/boot_options.h"
#include "core/boot/option_lists.h"
#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "forms/records/ifr_accessors.h"
#include "tests/firmware/device_paths.h"
#include "tests/forms/logic_fixture.h"

namespace vorn::engine::test {
namespace {

enum : efi::QuestionId { kBootSlot = 0x70, kLegacySlot = 0x71, kLanguage = 0x72, kPlain = 0x73 };
constexpr uint16_t kBootSlotAt = 0, kLegacySlotAt = 4, kLanguageAt = 8, kPlainAt = 10;
constexpr uint16_t kPlaceholder = 0xFFFF;
// Option flags as stored in the opcode: the low bits hold the value's type, here 1 for 16 bits,
// and 0x10 marks the standard default.
constexpr uint8_t kOptionFlags = 0x01, kDefaultFlags = 0x11;

void OptionForms(IfrBuilder& ifr) {
  ifr.Form({.id = 1, .title = 1}, [&] {
    // Each OneOf starts with a single option, text 2 and value 0, which gives the builders
    // something to copy. The numeric below has none and serves as the control they must turn down.
    for (auto [id, at] : {std::pair{kBootSlot, kBootSlotAt}, {kLegacySlot, kLegacySlotAt}, {kLanguage, kLanguageAt}})
      ifr.OneOf(Q(id, at), Width::U16, [&] { ifr.Option(2, 0); });
    ifr.Numeric(Q(kPlain, kPlainAt), {.width = Width::U8, .max = 9, .step = 1});
  });
}

struct BuiltOption {
  std::u16string text;
  uint8_t flags;
  uint16_t value;
  bool operator==(const BuiltOption&) const = default;
};

// The options behind the control's question opcode, up to the END that closes it.
std::vector<BuiltOption> OptionsOf(const ControlRecord& control) {
  std::vector<BuiltOption> options;
  // Starts behind the question's own opcode. An opcode that is not an option fails the test and
  // ends the loop, so a badly built list is not walked any further.
  for (IfrOp op = ControlOpcode(control).Next(); !op.Is(Opcode::End); op = op.Next()) {
    EXPECT_TRUE(op.Is(Opcode::OneOfOption));
    if (!op.Is(Opcode::OneOfOption)) break;
    // Looks the text up through the control's current handle. A control moved to another package
    // without its strings would show "?" or a wrong text here.
    const auto text = HiiStringGet(control.hiiHandle, op.Read<efi::StringId>(offsetof(ifr::OneOfOption, option)));
    // The value follows directly behind the fixed part of the option and is read as 16 bits, which
    // fits the U16 questions of this form only.
    options.push_back({text.value_or(u"?"), op.Read<uint8_t>(offsetof(ifr::OneOfOption, flags)),
                       op.Read<uint16_t>(sizeof(ifr::OneOfOption))});
  }
  return options;
}

class OptionControls : public testing::Test {
 protected:
  void SetUp() override {
    // The engine's strings come first because the built lists end with its "Disabled" text. Parse
    // needs the forms published, and rig.Control() needs them parsed.
    rig.AddEngineStrings();
    rig.PublishForms(OptionForms, Bytes8(kLogicStoreSize, 0), {{1, u"Logic"}, {2, u"Language"}, {3, u"Pick one"}});
    rig.Parse();
    EngineBootOptions() = BootOptionTables{};
  }
  void TearDown() override {
    // The boot options are engine state that outlives the rig, so they are emptied on both sides
    // of a test.
    EngineBootOptions() = BootOptionTables{};
    OptionListNamesForget();
  }
  LogicRig rig;
};

TEST_F(OptionControls, BootPrioritiesListTheVisibleOptionsWithTheSlotsOptionAsDefault) {
  // Attributes 0x9 are active plus hidden, so "three" must not be listed. It still counts as a
  // position: slot 1 is the second entry of this whole table, "one", and not the second visible
  // option, "two".
  EngineBootOptions().boot = {
      {.number = 3, .attributes = 0x9, .description = u"three"},
      {.number = 1, .attributes = 0x1, .description = u"one"},
      {.number = 2, .attributes = 0x1, .description = u"two"},
  };
  ControlRecord& control = rig.Control(kBootSlot);
  const uint64_t original = control.opcode;
  ASSERT_TRUE(BootOrderOptionsBuild(control, 1).ok());
  // The control now points at a different opcode, so opcode pointers taken before the build no
  // longer describe it.
  EXPECT_NE(control.opcode, original);
  EXPECT_EQ(OptionsOf(control),
            (std::vector<BuiltOption>{
                {u"one", kDefaultFlags, 1}, {u"two", kOptionFlags, 2}, {u"Disabled", kOptionFlags, kPlaceholder}}));
  EXPECT_EQ(control.helpToken, 3);

  // A control without an option to copy is left alone.
  ControlRecord& plain = rig.Control(kPlain);
  const uint64_t plainOpcode = plain.opcode;
  EXPECT_FALSE(DriverOrderOptionsBuild(plain, 0).ok());
  EXPECT_EQ(plain.opcode, plainOpcode);
}

TEST_F(OptionControls, LegacyDevicesAreTheSelectedGroupsAndTheirSlotsCountFromTheVariablesStart) {
  ControlRecord& control = rig.Control(kLegacySlot);
  // SetUp left no legacy group selected, and without one there are no devices to list.
  EXPECT_EQ(LegacyDeviceOptionsBuild(control, 0).status(), status::kNotFound);

  BootOptionRecord group{.number = 4, .attributes = 0x1, .description = u"HDD"};
  group.devicePath =
      testfw::Path({testfw::Node(efi::device_path::kBbs, efi::device_path::kBbsBbs101, "\x02\x00\x00\x00\x00", 5)});
  group.legacyGroupOffset = 10;
  group.legacyDeviceCount = 2;
  group.legacyDevices = {{5, u"disk A"}, {7, u"disk B"}};
  EngineBootOptions().boot = {group};
  // Points into the vector assigned just above, so it has to be set after that assignment;
  // replacing or growing the vector would leave it dangling.
  EngineBootOptions().selectedLegacyGroup = &EngineBootOptions().boot[0];

  ASSERT_TRUE(LegacyDeviceOptionsBuild(control, 1).ok());
  // The option values are the device numbers 5 and 7, not positions. Slot 1 is the second device,
  // so "disk B" carries the default flag.
  EXPECT_EQ(OptionsOf(control), (std::vector<BuiltOption>{{u"disk A", kOptionFlags, 5},
                                                          {u"disk B", kDefaultFlags, 7},
                                                          {u"Disabled", kOptionFlags, kPlaceholder}}));
  const auto offset =
      ControlOpcode(control).Read<uint16_t>(sizeof(ifr::OpHeader) + offsetof(ifr::QuestionHeader, varStoreInfo));
  // The sum is 4 + 10 + 6 = 20. It is read from the new opcode, which shows that the question's
  // own offset is added to and not replaced.
  EXPECT_EQ(offset, kLegacySlotAt + 10 + 6);
}

TEST_F(OptionControls, LanguagesMoveTheControlToTheEnginesPackage) {
  rig.machine.Variables().Seed(u"PlatformLangCodes", efi::kGlobalVariableGuid, 6, {'e', 'n', '-', 'U', 'S', 0});
  // Reads the seeded codes, so it has to run after the Seed and before the options are built from
  // its list. One code gives one option.
  LanguageListBuild();
  ControlRecord& control = rig.Control(kLanguage);
  ASSERT_TRUE(LanguageOptionsBuild(control).ok());
  EXPECT_EQ(control.hiiHandle, EnginePackage());
  const auto options = OptionsOf(control);
  ASSERT_EQ(options.size(), 1u);
  // The option's value is the language's position in the list, 0 for the only one.
  EXPECT_EQ(options[0].value, 0);
  EXPECT_EQ(options[0].flags, kOptionFlags);
  // The prompt and help read the same from their new package.
  const auto prompt = ControlOpcode(control).Read<efi::StringId>(sizeof(ifr::OpHeader));
  // Tokens are numbered per package list, so the same number means another string after the move.
  // The texts are compared, not the token numbers.
  EXPECT_EQ(HiiStringGet(EnginePackage(), prompt), HiiStringGet(rig.handle, 2));
  EXPECT_EQ(HiiStringGet(EnginePackage(), control.helpToken), HiiStringGet(rig.handle, 3));
}

}  // namespace
}  // namespace vorn::engine::test
