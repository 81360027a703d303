// The settings list that Ctrl+F2 on the profile page writes, over the board's own forms: a byte-
// order mark, the time stamp, one "prompt [value]" line for each shown or grey question in page
// order and none for a hidden one; and the page writing it beside the profiles on the drive.
#include "features/usb/oc_profile_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "board/forms/board_strings.h"
#include "core/variables/var_cache.h"
#include "features/dialogs/confirm_box.h"
#include "features/usb/oc_profile_page.h"
#include "features/usb/usb_files.h"
#include "tests/features/advanced_fixture.h"
#include "tests/firmware/file_system.h"
#include "tests/firmware/volume_set.h"

namespace vorn::features::test {
namespace {

namespace offset = board::setup_offset;
namespace text = board::text;

std::u16string Wide(const std::vector<uint8_t>& bytes) {
  std::u16string wide(bytes.size() / sizeof(char16_t), u'\0');
  std::memcpy(wide.data(), bytes.data(), wide.size() * sizeof(char16_t));
  return wide;
}

// The file's lines after its byte-order mark; the last is what follows the final CR LF.
std::vector<std::u16string> Lines(const std::u16string& file) {
  std::vector<std::u16string> lines;
  size_t start = 1;
  for (size_t end; (end = file.find(u"\r\n", start)) != std::u16string::npos; start = end + 2)
    lines.push_back(file.substr(start, end - start));
  lines.push_back(file.substr(start));
  return lines;
}

int64_t EFIAPI NoCodec(uintptr_t, uintptr_t*, void**) { return -1; }

class OcProfileSettingsTest : public AdvancedTest {
 protected:
  ~OcProfileSettingsTest() override {
    OcProfileRelease();
    UsbVolumesFree();
  }
  void Set(uint16_t at, Bytes8 value) {
    ASSERT_TRUE(engine::VarCacheSetValue(engine::rig::kSetup, at, Bytes(value.data(), value.size())).ok());
  }
  std::u16string Prompt(efi::StringId token) { return engine::HiiStringGet(boardForms, token).value_or(u""); }
  // Ctrl+F2 on the first drive's root with the name OC1; what the box after it said, answered.
  std::u16string SaveListAsOc1() {
    constexpr uint32_t kCtrl = efi::shift_state::kValid | efi::shift_state::kLeftControl;
    std::u16string said;
    uint64_t at = 0;
    Later(at, 0, u'\r');  // the first drive
    Later(at, efi::scan::kF2, 0, kCtrl);
    for (char16_t c : std::u16string_view(u"OC1")) Later(at, 0, c);
    Later(at, 0, u'\r');  // the name
    at += 150;
    machine().Schedule(fw::Milliseconds(at), [this, &said] {
      if (pages::PageItem* box = ConfirmBoxTree()) said = BoxText(*box);
      machine().PressKey(0, u'\r');
    });
    Later(at, efi::scan::kEsc, 0);
    Later(at, 0, u'\r');  // leave: Yes
    EXPECT_EQ(OcProfileRun(NoCodec), efi::status::kSuccess);
    return said;
  }
  static std::u16string BoxText(pages::PageItem& box) {
    std::u16string text;
    pages::PageItemWalk(box, [&](pages::PageItem& node) {
      if (node.elementId != kConfirmTextElement || node.descriptor == nullptr) return;
      if (const auto* read = std::get_if<std::u16string>(&node.descriptor->text)) text = *read;
    });
    return text;
  }
  void Later(uint64_t& at, uint16_t scan, char16_t character, uint32_t shift = 0) {
    at += 150;
    machine().Schedule(fw::Milliseconds(at),
                       [this, scan, character, shift] { machine().PressKey(scan, character, shift); });
  }
};

TEST_F(OcProfileSettingsTest, ShownAndGreyQuestionsAreListedUnderTheTimeStamp) {
  Set(offset::kCpuRatio, {42});
  const std::vector<uint8_t> bytes = OcProfileSettingsText();
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xFE);
  const std::vector<std::u16string> lines = Lines(Wide(bytes));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front().size(), std::u16string_view(u"[2026/01/01 00:00:00]").size());
  EXPECT_EQ(lines.front().front(), u'[');
  EXPECT_EQ(lines.front().back(), u']');
  EXPECT_EQ(lines.back(), u"") << "the file ends with the last line's CR LF";
  const std::vector<std::u16string> listed(lines.begin() + 1, lines.end() - 1);
  EXPECT_EQ(listed, OcProfileSettingLines());

  const auto position = [&](const std::u16string& line) {
    return std::find(listed.begin(), listed.end(), line) - listed.begin();
  };
  const auto end = ptrdiff_t(listed.size());
  const ptrdiff_t owner = position(Prompt(text::kOwnerName) + u" [Vorn]");
  const ptrdiff_t ratio = position(Prompt(text::kCpuRatio) + u" [42]");
  EXPECT_LT(owner, ratio) << "the main form comes before the tuning form";
  EXPECT_LT(ratio, end);
  EXPECT_LT(position(Prompt(text::kSocLoadLine) + u" [" + Prompt(text::kAuto) + u"]"), end) << "grey is listed";
  EXPECT_LT(position(Prompt(text::kSvmMode) + u" [" + Prompt(text::kEnabled) + u"]"), end);
  for (const std::u16string& line : listed) {
    EXPECT_NE(line.rfind(Prompt(text::kCpuCoreVoltage), 0), 0u) << "hidden while the voltages are automatic";
    EXPECT_LE(line.size(), 99u);
  }
}

TEST_F(OcProfileSettingsTest, CtrlF2WritesTheListBesideTheProfiles) {
  testfw::FileSystemVolume& stick = machine().Volumes().AddFileSystem(u"STICK");
  stick.WriteFile(u"OC1_setting.txt", std::string(4096, 'x'));  // an older, longer list is replaced
  Set(offset::kCpuRatio, {7});
  EXPECT_EQ(SaveListAsOc1(), u"BIOS settings saved: fs0:\\OC1_setting.txt");
  const auto written = stick.ReadFile(u"OC1_setting.txt");
  ASSERT_TRUE(written.has_value());
  const std::vector<std::u16string> lines = Lines(Wide(*written));
  const std::vector<std::u16string> now = OcProfileSettingLines();
  ASSERT_EQ(lines.size(), now.size() + 2);
  EXPECT_EQ(std::vector<std::u16string>(lines.begin() + 1, lines.end() - 1), now);
  EXPECT_NE(std::find(now.begin(), now.end(), Prompt(text::kCpuRatio) + u" [7]"), now.end());
  EXPECT_EQ(stick.List(u"").size(), 1u) << "no profile is written by Ctrl+F2";
}

TEST_F(OcProfileSettingsTest, AListThatDoesNotFitIsReportedAsAFailedSave) {
  machine().Volumes().AddFileSystem(u"STICK").FillUp();
  EXPECT_EQ(SaveListAsOc1(), OwnString(strings::kOcProfileSaveFailed));
}

}  // namespace
}  // namespace vorn::features::test
