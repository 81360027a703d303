// The overclocking profile page over an in-memory USB drive: a profile saved through the board's
// codec and loaded back, the codec's refusals, names that would leave the folder, an old profile
// kept when the codec has nothing to give, Ctrl+F2 with nothing to list, and drives that fill up
// or go away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/usb/oc_profile_page.h"
#include "features/usb/usb_files.h"
#include "tests/features/dialogs_fixture.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/file_system.h"
#include "tests/firmware/volume_set.h"

namespace vorn::features::test {
namespace {

// A codec that saves `saved` and records what it was given to load.
struct Codec {
  std::vector<uint8_t> saved;
  std::vector<uint8_t> loaded;
  int64_t loadResult = 0;
  int loads = 0;
  int saves = 0;
};
Codec* gCodec = nullptr;

int64_t EFIAPI CodecCall(uintptr_t mode, uintptr_t* size, void** buffer) {
  if (mode == 1) {
    ++gCodec->saves;
    *size = gCodec->saved.size();
    *buffer = gCodec->saved.empty() ? nullptr : gCodec->saved.data();
    return 0;
  }
  ++gCodec->loads;
  const auto* bytes = static_cast<const uint8_t*>(*buffer);
  gCodec->loaded.assign(bytes, bytes + *size);
  return gCodec->loadResult;
}

class OcProfileTest : public DialogsTest {
 protected:
  OcProfileTest() {
    gCodec = &codec;
    ShowMainPage();
    RunPasses();
  }
  ~OcProfileTest() override {
    OcProfileRelease();
    UsbVolumesFree();
    gCodec = nullptr;
  }

  // Keys pressed one after another while the page's loop runs, each 150 ms after the last.
  struct Key {
    uint16_t scan = 0;
    char16_t character = 0;
  };
  void Script(std::initializer_list<Key> keys) {
    for (const Key& key : keys) {
      at += 150;
      PressLater(at, key.scan, key.character);
    }
  }
  void TypeLater(std::u16string_view text) {
    for (char16_t c : text) Script({{0, c}});
  }
  // The text of a box shown `ms` after the last key, answered with Enter.
  void NoteBox(std::u16string& text) {
    at += 150;
    machine().Schedule(fw::Milliseconds(at), [this, &text] {
      if (pages::PageItem* box = ConfirmBoxTree()) text = TextOf(*box, kConfirmTextElement);
      machine().PressKey(0, kEnter);
    });
  }
  // Escape, then Yes: the page ends.
  void ThenLeave() { Script({{efi::scan::kEsc}, {0, kEnter}}); }
  // Enter on the first drive: its root is listed and the file list takes the focus.
  void OpenFirstDrive() { Script({{0, kEnter}}); }
  // F2, a name and Enter for the name box.
  void SaveAs(std::u16string_view name) {
    Script({{efi::scan::kF2}});
    TypeLater(name);
    Script({{0, kEnter}});
  }

  efi::Status Run() { return OcProfileRun(CodecCall); }

  Codec codec;
  uint64_t at = 0;
};

TEST_F(OcProfileTest, ASavedProfileIsListedAndLoadsBackThroughTheCodec) {
  testfw::FileSystemVolume& stick = machine().Volumes().AddFileSystem(u"STICK");
  stick.WriteFile(u"OLD.CMO", std::string(64, 'x'));
  stick.WriteFile(u"readme.txt", std::string("r"));
  stick.WriteFile(u"b.cmo.bak", std::string("b"));
  codec.saved = {'P', 'R', 'O', 'F'};
  OpenFirstDrive();
  SaveAs(u"OLD");
  std::u16string saved;
  NoteBox(saved);
  Script({{0, kEnter}});  // the first row, now OLD.CMO written again
  Script({{0, kEnter}});  // "Do you want to load the BIOS settings?" Yes
  Script({{0, kEnter}});  // loaded
  ThenLeave();
  EXPECT_EQ(Run(), efi::status::kSuccess);
  EXPECT_EQ(stick.ReadFile(u"OLD.CMO"), codec.saved) << "replaced and cut to the new length";
  EXPECT_EQ(saved.substr(0, 21), u"BIOS settings saved: ");
  EXPECT_EQ(codec.loads, 1);
  EXPECT_EQ(codec.loaded, codec.saved);
  ASSERT_EQ(OcProfileListing().size(), 2u);
  EXPECT_EQ(OcProfileListing()[0].name, u"OLD.CMO");
  EXPECT_EQ(OcProfileListing()[1].name, u"b.cmo.bak");
  EXPECT_EQ(pages::GuiShownPage(), mainPage.get());
}

// A row past the 256th names the file shown there, even once the drive has changed underneath:
// the row is looked up whole, in the listing the user saw, not in a fresh one.
TEST_F(OcProfileTest, ARowPastThe256thLoadsTheFileShownThereEvenWhenTheDriveChanged) {
  testfw::FileSystemVolume& stick = machine().Volumes().AddFileSystem(u"STICK");
  constexpr int kFiles = 300;
  for (int i = 0; i < kFiles; ++i) {
    const std::string name = "P" + std::to_string(1000 + i) + ".CMO";
    stick.WriteFile(std::u16string(name.begin(), name.end()), name);
  }
  OpenFirstDrive();
  at += 150;
  machine().Schedule(fw::Milliseconds(at), [&stick] { stick.RemoveFile(u"P1000.CMO"); });
  Script({{efi::scan::kEnd}, {0, kEnter}, {0, kEnter}});  // the last row; "load the BIOS settings?" Yes
  std::u16string said;
  NoteBox(said);
  ThenLeave();
  EXPECT_EQ(Run(), efi::status::kSuccess);
  ASSERT_EQ(OcProfileListing().size(), size_t(kFiles)) << "the listing shown, not one made since";
  EXPECT_EQ(codec.loads, 1);
  EXPECT_EQ(std::string(codec.loaded.begin(), codec.loaded.end()), "P1299.CMO");
}

TEST_F(OcProfileTest, TheCodecsRefusalsAreSaidAndThePageStays) {
  const std::pair<int64_t, std::u16string> cases[] = {
      {-1, u"O.C. Profile failed to load the profile. \n(File has been damaged)"},
      {-2, u"O.C. Profile failed to load the profile. \n(File is not for this platform)"},
      {-3, u"O.C. Profile failed to load the profile. \n(File is not for this CPU family)"},
  };
  testfw::FileSystemVolume& stick = machine().Volumes().AddFileSystem(u"STICK");
  stick.WriteFile(u"A.CMO", std::string("profile"));
  std::u16string said[3];
  OpenFirstDrive();
  for (int i = 0; i < 3; ++i) {
    at += 150;
    machine().Schedule(fw::Milliseconds(at), [this, result = cases[i].first] { codec.loadResult = result; });
    Script({{0, kEnter}, {0, kEnter}});
    NoteBox(said[i]);
  }
  ThenLeave();
  EXPECT_EQ(Run(), efi::status::kSuccess);
  EXPECT_EQ(codec.loads, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(said[i], cases[i].second);
}

TEST_F(OcProfileTest, NamesThatLeaveTheFolderAndACodecWithoutDataWriteNothing) {
  testfw::FileSystemVolume& stick = machine().Volumes().AddFileSystem(u"STICK");
  stick.WriteFile(u"KEEP.CMO", std::string("old profile"));
  codec.saved = {1, 2, 3};
  OpenFirstDrive();
  SaveAs(u"..\\X");
  SaveAs(u"A:B");
  at += 150;
  machine().Schedule(fw::Milliseconds(at), [this] { codec.saved.clear(); });
  SaveAs(u"KEEP");
  std::u16string said;
  NoteBox(said);
  ThenLeave();
  EXPECT_EQ(Run(), efi::status::kSuccess);
  EXPECT_EQ(codec.saves, 1) << "no name of a path is taken";
  const auto files = stick.List(u"");
  EXPECT_EQ(files.size(), 1u);
  const auto kept = stick.ReadFile(u"KEEP.CMO");
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(std::string(kept->begin(), kept->end()), "old profile");
}

TEST_F(OcProfileTest, CtrlF2WithNoQuestionToListWritesNoFileAndSaysNothing) {
  testfw::FileSystemVolume& stick = machine().Volumes().AddFileSystem(u"STICK");
  OpenFirstDrive();
  at += 150;
  machine().Schedule(fw::Milliseconds(at), [this] {
    machine().PressKey(efi::scan::kF2, 0, efi::shift_state::kValid | efi::shift_state::kRightControl);
  });
  TypeLater(u"LIST");
  Script({{0, kEnter}});
  std::u16string said;
  NoteBox(said);  // Enter on the empty file list, were no box shown
  ThenLeave();
  EXPECT_EQ(Run(), efi::status::kSuccess);
  EXPECT_EQ(said, u"");
  EXPECT_TRUE(stick.List(u"").empty());
  EXPECT_EQ(codec.saves, 0);
}

TEST_F(OcProfileTest, AFullDriveIsReportedAsAFailedSave) {
  testfw::FileSystemVolume& stick = machine().Volumes().AddFileSystem(u"STICK");
  stick.FillUp();
  codec.saved = std::vector<uint8_t>(4096, 7);
  OpenFirstDrive();
  SaveAs(u"OC1");
  std::u16string said;
  NoteBox(said);
  ThenLeave();
  EXPECT_EQ(Run(), efi::status::kSuccess);
  EXPECT_EQ(codec.saves, 1);
  EXPECT_NE(said.rfind(u"BIOS settings saved", 0), 0u) << "a short write is no success";
  const auto written = stick.ReadFile(u"OC1.CMO");
  EXPECT_TRUE(!written || written->size() < codec.saved.size());
}

TEST_F(OcProfileTest, ADriveThatGoesAwayEndsThePage) {
  testfw::FileSystemVolume& stick = machine().Volumes().AddFileSystem(u"STICK");
  stick.WriteFile(u"A.CMO", std::string("profile"));
  OpenFirstDrive();
  at += 150;
  machine().Schedule(fw::Milliseconds(at), [this, &stick] { machine().Volumes().Remove(stick); });
  Script({{0, kEnter}, {0, kEnter}});  // load A.CMO: Yes
  EXPECT_EQ(Run(), efi::status::kSuccess);
  EXPECT_EQ(codec.loads, 0);
  EXPECT_EQ(pages::GuiShownPage(), mainPage.get());
}

TEST_F(OcProfileTest, WithoutAUsbDriveThePageIsNotShownAndTheVolumeListsAreLetGo) {
  // A hard disk's file system is listed, but it is no USB drive.
  machine().Volumes().AddFileSystem(u"DISK", testfw::Path({testfw::PciNode(0x1F, 2), testfw::SataNode(0)}));
  std::u16string said;
  NoteBox(said);
  EXPECT_EQ(Run(), efi::status::kLoadError);
  EXPECT_EQ(OcProfileTree(), nullptr);
  EXPECT_EQ(UsbVolumes().Count(), 0u);
}

}  // namespace
}  // namespace vorn::features::test
