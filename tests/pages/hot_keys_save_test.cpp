#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/save/save_signals.h"
#include "pages/front/front_links.h"
#include "pages/hotkeys/hot_keys.h"
#include "pages/hotkeys/save_settings.h"
#include "platform/uefi/protocols/console.h"
#include "tests/core/engine_rig.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/hii/config_access_driver.h"
#include "tests/firmware/hii/packages.h"

namespace vorn::pages {
namespace {

using namespace engine;
using namespace engine::rig;

// ---- Hot keys -----------------------------------------------------------------------------------

struct Ran {
  static inline std::vector<std::string> keys;
};
void Save() { Ran::keys.push_back("save"); }
void Capture() { Ran::keys.push_back("capture"); }
void Escape() { Ran::keys.push_back("escape"); }
void Help() { Ran::keys.push_back("help"); }

efi::KeyCodeRecord Key(uint16_t scan, uint32_t shift = 0, char16_t character = 0) {
  efi::KeyCodeRecord key{};
  key.key.scanCode = scan;
  key.key.unicodeChar = character;
  key.shiftState = shift;
  return key;
}

TEST(HotKeys, EachKeyRunsItsScreenAndModifiersMustMatch) {
  FrontLinks() = FrontEndLinks{};
  FrontLinks().hotKeySave = Save;
  FrontLinks().screenCaptureKey = Capture;
  FrontLinks().hotKeyEscape = Escape;
  FrontLinks().hotKeyHelp = Help;
  constexpr uint32_t kValid = 0x80000000;
  constexpr uint32_t kLeftShift = 0x00000002;
  struct Case {
    efi::KeyCodeRecord key;
    std::vector<std::string> ran;
  };
  const Case cases[] = {
      {Key(efi::scan::kF10), {"save"}},
      {Key(efi::scan::kF10, kValid), {"save"}},  // only the state-valid bit: no modifier
      {Key(efi::scan::kF10, kValid | kLeftShift), {}},
      {Key(efi::scan::kF12), {"capture"}},
      {Key(efi::scan::kEsc), {"escape"}},
      {Key(efi::scan::kF1), {"help"}},
      {Key(efi::scan::kF10, 0, u'x'), {}},  // the character is compared too
      {Key(efi::scan::kF3), {}},            // a screen that is not there: nothing
      {Key(efi::scan::kF11), {}},
      {Key(efi::scan::kUp), {}},
  };
  for (const Case& c : cases) {
    Ran::keys.clear();
    EXPECT_FALSE(GuiHotKeyDispatch(c.key)) << "a hot key is never reported as used";
    EXPECT_EQ(Ran::keys, c.ran) << c.key.key.scanCode << " shift " << c.key.shiftState;
  }
  EXPECT_EQ(GuiHotKeyTable().size(), 11u);
  FrontLinks() = FrontEndLinks{};
}

// ---- Saving -------------------------------------------------------------------------------------

Bytes8 LoadOption(uint32_t attributes) {
  Bytes8 out(4);
  std::memcpy(out.data(), &attributes, 4);
  out.insert(out.end(), {4, 0, 'A', 0, 0, 0, 0x7F, 0xFF, 4, 0});
  return out;
}
std::u16string BootName(uint16_t number) {
  const char16_t* hex = u"0123456789ABCDEF";
  std::u16string text = u"Boot";
  for (int shift = 12; shift >= 0; shift -= 4) text += hex[(number >> shift) & 0xF];
  return text;
}
uint32_t StoredAttributes(EngineRig& rig, uint16_t number) {
  const Bytes8 option = rig.machine.Variables().Read(BootName(number), efi::kGlobalVariableGuid).value();
  uint32_t attributes;
  std::memcpy(&attributes, option.data(), 4);
  return attributes;
}

TEST(SaveBootOptions, TwelveBootOptionsAreReorderedAndDisabled) {
  EngineRig rig;
  constexpr uint16_t P = 0xFFF0;
  BootOptionTables& options = EngineBootOptions();
  options.bootPlaceholder = P;
  for (uint16_t number = 1; number <= 12; ++number) {
    const uint32_t attributes = number == 12 ? kActive | kHidden : kActive;
    options.boot.push_back(Option(number, attributes));
    rig.machine.Variables().Seed(BootName(number), efi::kGlobalVariableGuid, kNvBsRt, LoadOption(attributes));
  }
  rig.Seed(kBootOrder, U16s({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  ASSERT_TRUE(VarCacheLoad().ok());
  // The boot-priority rows edit one slot each: the first six are reversed, then 7, 9 and 11 are
  // disabled (the order closes up before the hidden option).
  const auto slot = [](uint32_t at, uint16_t number) { return VarCacheSetValue(kBootOrder, 2 * at, U16s({number})); };
  for (uint16_t at = 0; at < 6; ++at) ASSERT_TRUE(slot(at, uint16_t(6 - at)).ok());
  for (uint16_t number : {7, 9, 11}) {
    const Bytes8 cached = rig.Cached(kBootOrder);
    uint32_t at = 0;
    while (cached[2 * at] != number) ++at;
    ASSERT_TRUE(slot(at, P).ok());
  }
  ASSERT_EQ(rig.Cached(kBootOrder), U16s({6, 5, 4, 3, 2, 1, 8, 10, P, P, P, 12}));
  SignalCounter changed(kBootOrderChangedSignal);

  EXPECT_EQ(SaveBootOptions(), SaveOutcome::Saved);
  // The disabled slots take the inactive visible options in table order; the hidden option keeps
  // its place and its active bit.
  EXPECT_EQ(rig.Stored(kBootOrder), U16s({6, 5, 4, 3, 2, 1, 8, 10, 7, 9, 11, 12}));
  for (uint16_t number = 1; number <= 11; ++number) {
    const bool active = number != 7 && number != 9 && number != 11;
    EXPECT_EQ(StoredAttributes(rig, number), active ? kActive : 0u) << number;
  }
  EXPECT_EQ(StoredAttributes(rig, 12), kActive | kHidden);
  EXPECT_EQ(changed.Count(), 1);
  EXPECT_EQ(SaveBootOptions(), SaveOutcome::Saved);
  EXPECT_EQ(changed.Count(), 1) << "an unchanged order is not announced again";
}

struct Said {
  static inline int boxes = 0;
};
void CountBox(std::u16string_view, std::u16string_view) { ++Said::boxes; }

TEST(SaveBootOptions, ARefusalOrAFailedWriteIsReportedAndTheRestIsWritten) {
  EngineRig rig;
  FrontLinks() = FrontEndLinks{};
  FrontLinks().messageBox = CountBox;
  Said::boxes = 0;
  SignalCounter before(kBeforeSaveSignal);
  rig.Seed(kSetup, Bytes8(439, 0x11));
  rig.Seed(kTimeout, U16s({5}));
  ASSERT_TRUE(VarCacheLoad().ok());
  ASSERT_TRUE(VarCacheSetValue(kSetup, 0, Bytes8{0x22}).ok());
  ASSERT_TRUE(VarCacheSetValue(kTimeout, 0, U16s({9})).ok());

  EngineFormLinks().submitAllowed = [] { return false; };
  EXPECT_EQ(SaveBootOptions(), SaveOutcome::Refused);
  EXPECT_EQ(rig.machine.Variables().Writes(), 0u);
  EXPECT_EQ(before.Count(), 0) << "a refused save tells nobody";
  EngineFormLinks().submitAllowed = nullptr;

  rig.machine.FailVariableWrite(1, status::kWriteProtected);  // "Setup", the first variable
  EXPECT_EQ(SaveBootOptions(), SaveOutcome::WriteFailed);
  EXPECT_EQ(Said::boxes, 1);
  EXPECT_EQ(rig.Stored(kSetup)->at(0), 0x11);
  EXPECT_EQ(rig.Cached(kSetup)[0], 0x22) << "the edit is kept to be saved again";
  EXPECT_EQ(rig.Stored(kTimeout), U16s({9}));
  EXPECT_EQ(SaveBootOptions(), SaveOutcome::Saved);
  EXPECT_EQ(rig.Stored(kSetup)->at(0), 0x22);
  FrontLinks() = FrontEndLinks{};
}

TEST(SaveBootOptions, ADriverWithoutTheStoreIsNoFailure) {
  for (efi::Status answer : {status::kNotFound, status::kUnsupported, status::kDeviceError}) {
    EngineRig rig;
    testfw::ConfigAccessDriver driver(rig.machine, testfw::Path({testfw::PciNode(3, 0)}));
    constexpr efi::Guid kStore = {0x6C1E0A2C, 0x4D3F, 0x4E50, {0x81, 0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8}};
    driver.AddStore(kStore, u"Tuning", {1, 2, 3, 4});
    const auto list = driver.Publish(
        testfw::PackageListBuilder(kStore).Strings("en-US", testfw::StringTable{{1, u"Tuning"}}).Build());
    ASSERT_TRUE(list.ok());
    FormTables forms;
    VariableRecord record = VariableOf(kStore, u"Tuning", 4, 0);
    record.hiiHandle = *list;
    forms.Variable(record);
    forms.Install();
    ASSERT_TRUE(VarCacheLoad().ok());
    driver.route = [answer](const efi::Char16*, efi::Char16**) { return answer; };
    const SaveOutcome expected = answer == status::kDeviceError ? SaveOutcome::WriteFailed : SaveOutcome::Saved;
    EXPECT_EQ(SaveBootOptions(), expected) << uint64_t(answer);
  }
}

}  // namespace
}  // namespace vorn::pages
