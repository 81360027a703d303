// The board information texts with their limits, and what they do with short or absent inputs:
// no protocol, a short "Setup" or "ZFan", a module name without terminator, a capsule whose
// header claims more than it holds. Also the setup services' variable members.
#include "features/board/board_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "features/board/setup_services.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/board_sensors.h"
#include "platform/uefi/protocols/setup_services.h"
#include "platform/uefi/setup_variables.h"
#include "tests/features/advanced_fixture.h"

namespace vorn::features::test {
namespace {

// The protocol's members are plain function pointers with no context argument, so the simulated
// sensors answer from statics. The sensor number is ignored: whichever sensor is asked for, the
// same value comes back. The values outlive a test, so a test that depends on a reading sets it
// first.
struct Readings {
  static inline int32_t temperature = 0, voltage = 0, fan = 0;
  static int32_t EFIAPI Temperature(uint32_t) { return temperature; }
  static int32_t EFIAPI Voltage(uint32_t) { return voltage; }
  static int32_t EFIAPI Fan(uint32_t) { return fan; }
};

class BoardInfoTest : public AdvancedTest {
 protected:
  // The monitor goes in before the screens are prepared, so preparation already runs on a machine
  // with sensors. The null handle makes Install create a new one, which the tests then reuse to
  // attach or remove protocols.
  BoardInfoTest() {
    machine().Install(&handle, efi::kHwMonitorProtocolGuid, &monitor);
    pages::FrontLinks().screensPrepare();
  }
  // A wrong outcome is recorded against the item number without ending the test, so the text
  // comparison that follows still runs.
  std::u16string Text(int item) {
    const BoardText text = BoardInfoGetText(item);
    EXPECT_EQ(text.outcome, BoardText::Outcome::Text) << item;
    return text.text;
  }
  efi::HwMonitorProtocol monitor{Readings::Temperature, Readings::Voltage, Readings::Fan};
  efi::Handle handle = nullptr;
};

// Highlighting is a prefix alone; nothing closes it after the text.
std::u16string Hot(std::u16string_view text) { return std::u16string(kHighlightPrefix) + std::u16string(text); }

TEST_F(BoardInfoTest, ReadingsAreHighlightedBeyondTheirLimits) {
  struct Case {
    int item;
    int32_t temperature, voltage, fan;
    std::u16string text;
  };
  // Voltages arrive in millivolts and temperatures in tenths of a degree, cut toward zero: 849
  // shows 84 and -55 shows -5. The edges differ by kind. A voltage equal to its limit is still
  // plain (1630, 2970, 3630), while a temperature of 850 and a fan speed equal to its limit are
  // already highlighted. A fan at 0 reads as absent, not as too slow.
  const Case cases[] = {
      {board_item::kCoreVoltage, 0, 1630, 0, u"1.630 V"},
      {board_item::kCoreVoltage, 0, 1631, 0, Hot(u"1.631 V")},
      {board_item::kRail3V3, 0, 2970, 0, u"2.970 V"},
      {board_item::kRail3V3, 0, 3630, 0, u"3.630 V"},
      {board_item::kRail3V3, 0, 2969, 0, Hot(u"2.969 V")},
      {board_item::kRail12V, 0, 13201, 0, Hot(u"13.201 V")},
      {board_item::kCpuTemperature, 849, 0, 0, u"84\u00B0C"},
      {board_item::kCpuTemperature, 850, 0, 0, Hot(u"85\u00B0C")},
      {board_item::kBoardTemperature, -55, 0, 0, u"-5\u00B0C"},
      {board_item::kFan1, 0, 0, 0, std::u16string(kLabelColour) + u"N/A"},
      {board_item::kFan1, 0, 0, 600, Hot(u"600 RPM")},  // "ZFan" byte 4 is 5: the limit is 600
      {board_item::kFan1, 0, 0, 601, u"601 RPM"},
      {board_item::kFan2, 0, 0, 50, u"50 RPM"},  // byte 22 is 0: no limit
  };
  // All three readings are set for each case, so none carries over from the case before.
  for (const Case& c : cases) {
    Readings::temperature = c.temperature;
    Readings::voltage = c.voltage;
    Readings::fan = c.fan;
    EXPECT_EQ(Text(c.item), c.text) << c.item << " " << c.voltage << " " << c.fan;
  }
  // An item without a text reports that as its outcome, which is distinct from returning an empty
  // string.
  EXPECT_EQ(BoardInfoGetText(18).outcome, BoardText::Outcome::NoText);
}

TEST_F(BoardInfoTest, AbsentSourcesGiveZerosAndABlankName) {
  machine().Uninstall(handle, efi::kHwMonitorProtocolGuid, &monitor);
  EXPECT_EQ(BoardInfoReadValue(3), 0u);
  // The missing name is one space, not an empty text; the numeric items keep their units around a
  // zero.
  EXPECT_EQ(Text(board_item::kProcessorName), u" ");
  EXPECT_EQ(Text(board_item::kCpuFrequency), u"0 MHz");
  EXPECT_EQ(Text(board_item::kCpuRatio), u"0x");
  // An existing slot keeps its label and both colours even with no module data, whereas an index
  // past the slots gives nothing at all.
  EXPECT_EQ(BoardInfoDimmText(0), std::u16string(kLabelColour) + u"DIMM_A1: " + std::u16string(kValueColour));
  EXPECT_EQ(BoardInfoDimmText(2), u"") << "beyond the slots";
}

TEST(BoardTexts, RatiosAndProcessorNames) {
  // Ratios come in thousandths. Trailing zeros of the fraction are dropped but leading ones stay:
  // 36500 becomes 36.5 and 36025 becomes 36.025.
  EXPECT_EQ(RatioText(36000), u"36x");
  EXPECT_EQ(RatioText(36750), u"36.75x");
  EXPECT_EQ(RatioText(36500), u"36.5x");
  EXPECT_EQ(RatioText(36025), u"36.025x");
  const std::string short37(37, 'a');
  // This name has exactly 37 characters and stays on one line. The next one has 42, so its last
  // space turns into a line break. The 200 characters without a space offer no place to break and
  // are cut at the text's capacity.
  EXPECT_EQ(ProcessorNameText("AMD Ryzen 5 PRO 4650G with Radeon Gfx"), u"AMD Ryzen 5 PRO 4650G with Radeon Gfx");
  EXPECT_EQ(ProcessorNameText("AMD Ryzen 7 PRO 4750G with Radeon Graphics"),
            u"AMD Ryzen 7 PRO 4750G with Radeon\nGraphics");
  EXPECT_EQ(ProcessorNameText(std::string(200, 'x')).size(), kBoardTextCapacity);
}

TEST_F(BoardInfoTest, ADimmLineStaysWithinItsTextWhateverTheModuleSays) {
  struct Dimms {
    // Success is reported with the name array filled to its last element, so a reader has to stop
    // at the array's size instead of waiting for a terminator.
    static efi::Status EFIAPI Read(uint8_t, efi::DimmInfoRecord* record) {
      for (auto& c : record->moduleName) c = u'M';  // no terminator at all
      record->sizeMb = 8192;
      record->speedMhz = 3200;
      return efi::status::kSuccess;
    }
  };
  efi::DimmInfoProtocol dimms{Dimms::Read};
  machine().Install(&handle, efi::kDimmInfoProtocolGuid, &dimms);
  const std::u16string line = BoardInfoDimmText(1);
  EXPECT_LE(line.size(), kBoardTextCapacity);
  // The first 23 characters are the 9 of the label and 14 for the two colours, which count toward
  // the line's capacity too.
  EXPECT_EQ(line.substr(0, 23), std::u16string(kLabelColour) + u"DIMM_B1: " + std::u16string(kValueColour));
  EXPECT_NE(line.find(std::u16string(51, u'M')), std::u16string::npos) << "the name is cut at its capacity";
  machine().Uninstall(handle, efi::kDimmInfoProtocolGuid, &dimms);
}

TEST_F(BoardInfoTest, TheOverclockingModeFollowsItsPresetsAndShortVariablesAreLeftAlone) {
  // The cache holds "Setup" as far as the board's questions reach; the mode byte lies beyond.
  ASSERT_TRUE(engine::EngineVariables().working.At(0)->GrowTo(board::kSetupVariableSize).ok());
  // Cleared here so that the checks below see just what OcModeSet does to it.
  engine::EngineVariables().setupChangedFlag = false;
  ASSERT_TRUE(OcModeGet().ok());
  const uint8_t before = *OcModeGet();
  EXPECT_TRUE(OcModeSet(before).ok());
  EXPECT_FALSE(engine::EngineVariables().setupChangedFlag) << "the same mode changes nothing";
  EXPECT_TRUE(OcModeSet(2).ok());
  EXPECT_TRUE(engine::EngineVariables().setupChangedFlag);
  // The result is a view of the cached bytes, not a copy: the presets written by mode 2 show up in
  // it, and the edit made through it below is what OcModeDetectCustom notices.
  auto oc = SetupFindVariable(u"VARSTORE_OCMR_SETTINGS_NAME", kOcSettingsGuid);
  ASSERT_TRUE(oc.has_value());
  EXPECT_EQ((*oc)[13], 0);
  EXPECT_EQ((*oc)[8], 1);
  (*oc)[8] = 7;  // edited by hand on an Advanced page
  OcModeDetectCustom();
  EXPECT_EQ(*OcModeGet(), kOcModeCustom);

  // A "Setup" too short for bytes 436 and 437 is not read past its end.
  engine::VarCacheEntry& setup = *engine::EngineVariables().working.At(0);
  auto shortValue = engine::VarCacheEntry::Zeroed(16);
  ASSERT_TRUE(shortValue.ok());
  // The 16-byte value takes the place of "Setup" while shortValue keeps the full one. The checks
  // in between are EXPECTs, so a failing one does not return before the second swap restores it.
  std::swap(setup, *shortValue);
  EXPECT_FALSE(OcModeGet().ok());
  EXPECT_FALSE(OcModeSet(1).ok());
  EXPECT_FALSE(PageSlideEnabled());
  std::swap(setup, *shortValue);
}

TEST_F(BoardInfoTest, FindVariableMatchesWholeNamesUnderTheirGuidAndHandsOutTheCache) {
  efi::SetupServicesProtocol& services = SetupServices();
  void* data = nullptr;
  uintptr_t size = 0;
  // "Set" is a prefix of "Setup", so a comparison that stopped at the shorter name would wrongly
  // match.
  EXPECT_EQ(services.FindVariable(u"Set", &board::kSetupVariableGuid, &data, &size), efi::status::kNotFound);
  EXPECT_EQ(services.FindVariable(u"Setup", &kOcSettingsGuid, &data, &size), efi::status::kNotFound);
  ASSERT_EQ(services.FindVariable(u"Setup", &board::kSetupVariableGuid, &data, &size), efi::status::kSuccess);
  // The caller gets the cache's own storage, so a write through this pointer changes the working
  // value.
  EXPECT_EQ(data, engine::EngineVariables().working.At(0)->Data());
  EXPECT_EQ(size, engine::EngineVariables().working.At(0)->Size());

  efi::SetupVariableTables first{}, second{};
  services.GetVariableTables(&first);
  services.GetVariableTables(&second);
  // Repeated calls hand out the same tables, so a caller may compare or keep the pointers from an
  // earlier call.
  EXPECT_EQ(first.workingCache, second.workingCache);
  EXPECT_EQ(first.variableList, second.variableList);
  uint32_t count = 0;
  std::memcpy(&count, first.variableList, sizeof count);
  EXPECT_EQ(count, engine::Forms().VariableCount());

  EXPECT_EQ(services.WriteVariable(0, nullptr, 4), efi::status::kInvalidParameter);
  // Starting from 1 proves that the call itself writes the zero. The index equals the count, one
  // past the last variable.
  uintptr_t read = 1;
  EXPECT_EQ(services.ReadVariable(count, &read), nullptr);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(services.Reserved(), efi::status::kSuccess);
  EXPECT_EQ(services.GetInputState(), 0u);
}

// Without the setup services (a flash or recovery start) the board information prepares nothing.
TEST_F(AdvancedTest, TheBoardInformationNeedsTheSetupServices) {
  // The profiles protocol stays installed through both BoardInfoInit calls, so the setup services
  // alone account for the different results.
  efi::MemoryProfileProtocol profiles{};
  efi::Handle handle = nullptr;
  ASSERT_EQ(machine().Install(&handle, efi::kMemoryProfileProtocolGuid, &profiles), efi::status::kSuccess);
  ASSERT_EQ(machine().Uninstall(fw::ImageHandle(), efi::kSetupServicesProtocolGuid, &SetupServices()),
            efi::status::kSuccess);
  BoardInfoInit();
  EXPECT_EQ(BoardMemoryProfiles(), nullptr);
  SetupServicesInstall();
  BoardInfoInit();
  EXPECT_EQ(BoardMemoryProfiles(), &profiles);
  machine().Uninstall(handle, efi::kMemoryProfileProtocolGuid, &profiles);
}

// A HOB list in memory: capsule HOBs pointing at the test's buffers.
struct HobList {
  std::vector<uint8_t> bytes;
  // The entry stores the buffer's address and size, not its bytes, so the buffer must outlive the
  // walk and keep its storage. The length of 24 is the 8-byte header plus two 8-byte fields.
  void Capsule(const std::vector<uint8_t>& data) {
    const uint16_t type = 0x000B, length = 24;
    const uint64_t base = reinterpret_cast<uintptr_t>(data.data()), size = data.size();
    Put(type, length, base, size);
  }
  void End() {
    const uint16_t type = 0xFFFF, length = 8;
    Put(type, length);
  }
  // Appends one entry: type, length, four zero bytes, then the words from offset 8 in argument
  // order. The list grows by the length alone, so the words must fit in length minus 8. Growing
  // may move the storage, so take bytes.data() after the last Put.
  template <typename... T>
  void Put(uint16_t type, uint16_t length, T... words) {
    const size_t at = bytes.size();
    bytes.resize(at + std::max<size_t>(length, 8), 0);  // a header even for a HOB that claims none
    std::memcpy(bytes.data() + at, &type, 2);
    std::memcpy(bytes.data() + at + 2, &length, 2);
    size_t field = at + 8;
    ((std::memcpy(bytes.data() + field, &words, sizeof words), field += sizeof words), ...);
  }
};

constexpr const efi::Guid& kCapsule = vorn::features::kDefaultCapsuleGuid;
constexpr const efi::Guid& kEfiCapsule = efi::kFirmwareCapsuleGuid;

// Builds an outer header with its size at offset 16 and, where that size points, an inner header
// with its image size at offset 24. The total must be at least 20, since the outer writes are
// unchecked.
std::vector<uint8_t> CapsuleData(uint32_t outerHeader, uint32_t innerImageSize, size_t total) {
  std::vector<uint8_t> data(total, 0);
  std::memcpy(data.data(), &kCapsule, sizeof kCapsule);
  std::memcpy(data.data() + 16, &outerHeader, 4);
  // The inner fields end 28 bytes in, so a header size of 0x1000 in a 64-byte buffer writes no
  // inner header instead of running past the end.
  if (outerHeader + 28 <= total) {
    std::memcpy(data.data() + outerHeader, &kEfiCapsule, sizeof kEfiCapsule);
    std::memcpy(data.data() + outerHeader + 24, &innerImageSize, 4);
  }
  return data;
}

TEST(UpdateCapsule, OnlyACapsuleThatHoldsWhatItsHeadersClaimIsTaken) {
  const auto lying = CapsuleData(0x1000, 16, 64);  // the outer header is longer than the capsule
  // 128 - 32 leaves 96 bytes, fewer than the 4096 claimed; the good capsule's 64 fit.
  const auto tooBig = CapsuleData(32, 4096, 128);  // the image claims more than follows
  const auto good = CapsuleData(32, 64, 128);
  HobList hobs;
  // The two refused capsules come first, so the search has to go on past them to reach the good
  // one.
  hobs.Capsule(lying);
  hobs.Capsule(tooBig);
  hobs.Capsule(good);
  hobs.End();
  const auto found = FindUpdateCapsuleIn(hobs.bytes.data(), kCapsule);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->data(), good.data() + 32);
  // The span runs from the inner header to the capsule's end, 96 bytes, not the 64 of the image
  // size.
  EXPECT_EQ(found->size(), good.size() - 32);

  HobList none;
  none.Capsule(lying);
  // Advancing by a length of 0 would stay on the same entry forever, so the end marker after it is
  // not reached.
  none.Put(0x0004, 0);  // a HOB of length 0 ends the walk
  none.End();
  EXPECT_FALSE(FindUpdateCapsuleIn(none.bytes.data(), kCapsule).has_value());
}

}  // namespace
}  // namespace vorn::features::test
