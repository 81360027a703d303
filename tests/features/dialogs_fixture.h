// A screen for the dialogs' tests: the engine rig's machine at 1024 x 768 behind the toolkit, the
// page event callback as every control's sink, the dialogs in the front end's links, the driver's
// strings the dialogs show (English and French), keys through the engine's key map, and a main
// page to come back to.
#pragma once

#include <string>

#include "core/hii/hii_strings.h"
#include "features/dialogs/confirm_box.h"
#include "features/dialogs/dialogs.h"
#include "features/exit/exit_actions.h"
#include "pages/front/gui_state.h"
#include "pages/tree/page_template.h"
#include "pages/tree/page_walks.h"
#include "resources/string_tokens.h"
#include "tests/core/engine_rig.h"
#include "tests/features/screen_fixture.h"
#include "tests/firmware/hii/hii_services.h"
#include "tests/firmware/hii/packages.h"
#include "toolkit/animation/animation_manager.h"
#include "toolkit/app/application.h"
#include "toolkit/base/ref_ptr.h"

namespace vorn::features::test {

// The constructor registers this one table under both en-US and fr-FR, so a dialog reads the same
// words in either language.
inline const testfw::StringTable& DialogStrings() {
  static const testfw::StringTable table = {
      {strings::kButtonOk, u"Ok"},
      {strings::kButtonCancel, u"Cancel"},
      {strings::kButtonYes, u"Yes"},
      {strings::kButtonNo, u"No"},
      {strings::kSaveSetupValues, u"Save Setup Values"},
      {strings::kSaveConfigurationQuestion, u"Save configuration?"},
      {strings::kErrorTitle, u"ERROR"},
      {strings::kInvalidPassword, u"Invalid Password"},
      {strings::kInvalidCurrentPassword, u"Invalid Current Password. Retry?"},
      {strings::kWarningTitle, u"WARNING"},
      {strings::kClearOldPasswordQuestion, u"Clear Old Password. Continue?"},
      {strings::kProgressLabel, u"Progress: "},
      {strings::kProgressBoxTitle, u"ZOL Progress Box"},
      {strings::kProgressBoxMessage, u"Message Box for Progress Update"},
      {strings::kEditBoxTitle, u"Edit Box"},
      {strings::kEditBoxPrompt, u"Please input.............."},
      {strings::kEmptyText, u""},
      {strings::kNoValidFile, u"No Valid File Available in the Selected File System"},
      {strings::kSelectFileSystem, u"Select a File System"},
      {strings::kCaptureNoDrive,
       u"Please ensure that USB flash drive with available \r\nspace is plugged in, and try again."},
  };
  return table;
}

// Construction readies the strings, the language, the screen, the dialog links and the main page,
// but shows nothing: a test calls ShowMainPage itself. Keys go in directly through Type, or
// through PressLater when a dialog's loop will hold the test's thread.
class DialogsTest : public ScreenTest {
 protected:
  // The string package and the language variable are in place before the screen starts, and the
  // links are filled before a page is built.
  DialogsTest() {
    const auto list = testfw::PackageListBuilder(strings::kPackageListGuid)
                          .Strings({{"en-US", DialogStrings()}, {"fr-FR", DialogStrings()}})
                          .Build();
    engine::SetEngineHiiHandle(machine().Hii().Add(list).value());
    // The language tag is stored as ASCII bytes with its terminator: five characters and a zero,
    // six bytes in all.
    machine().Variables().Seed(u"PlatformLang", efi::kGlobalVariableGuid, engine::rig::kNvBsRt,
                               {'e', 'n', '-', 'U', 'S', 0});
    StartScreen();
    DialogLinksFill(pages::FrontLinks());
    BuildMainPage();
  }
  // Teardown runs in reverse: the dialogs go first, then the main page, and the screen stops last,
  // so widgets are dropped while the toolkit is still up.
  ~DialogsTest() override {
    DialogsRelease();
    // The page is null here if its build failed.
    if (mainPage) {
      // The walks forget the page and its widgets are dropped while the tree still exists; reset
      // then frees the tree.
      pages::PageWalksForget(*mainPage);
      pages::PageItemDropWidgets(*mainPage);
      mainPage.reset();
    }
    StopScreen();
  }

  // A page of one button that the dialogs come back to.
  void BuildMainPage() {
    static constexpr pages::TemplateEntry kMain[] = {
        {.element = 1, .node = 1, .kind = pages::NodeKind::FocusCycle},
        {.element = 2,
         .parent = 1,
         .node = 2,
         .kind = pages::NodeKind::Submenu,
         .valueType = pages::ValueType::Text,
         .token = strings::kButtonOk},
    };
    // The cycle covers the whole 1024 x 768 screen and the button is 100 x 30.
    static constexpr pages::AttributeEntry kMainLook[] = {
        {1, pages::Attr::Width, 1024},
        {1, pages::Attr::Height, 768},
        {2, pages::Attr::Width, 100},
        {2, pages::Attr::Height, 30},
    };
    auto built = pages::PageTemplateBuild({.entries = kMain, .attributes = kMainLook});
    // A failed assertion returns from this function only, so the constructor carries on with
    // mainPage null.
    ASSERT_TRUE(built.ok());
    mainPage = std::move(*built);
  }
  void ShowMainPage() {
    // The front end's state borrows a raw pointer; the fixture keeps ownership.
    pages::Gui().mainPage = mainPage.get();
    pages::PageItemShow(mainPage.get(), nullptr);
  }

  // Each UTF-16 unit becomes one press with scan code 0, so "ab" is two presses, in order.
  void Type(std::u16string_view text) {
    for (char16_t c : text) Press(0, c);
  }
  // Keys pressed later, while a dialog's own loop runs.
  void PressLater(uint64_t ms, uint16_t scanCode, char16_t character = 0) {
    // The key is captured by value because the callback runs after this call has returned.
    // Schedule it before opening the dialog.
    machine().Schedule(fw::Milliseconds(ms), [this, scanCode, character] { machine().PressKey(scanCode, character); });
  }

  // The text a node of the shown tree read last.
  static std::u16string TextOf(pages::PageItem& root, pages::ElementId element) {
    std::u16string text;
    // The walk goes on past a match, so the last node with this element id that holds a string
    // wins. With none, the result is empty.
    pages::PageItemWalk(root, [&](pages::PageItem& node) {
      if (node.elementId != element || node.descriptor == nullptr) return;
      if (const auto* read = std::get_if<std::u16string>(&node.descriptor->text)) text = *read;
    });
    return text;
  }
  // Unlike TextOf, this keeps the first match in walk order, and gives null when there is none.
  static pages::PageItem* ElementOf(pages::PageItem& root, pages::ElementId element) {
    pages::PageItem* found = nullptr;
    pages::PageItemWalk(root, [&](pages::PageItem& node) {
      if (found == nullptr && node.elementId == element) found = &node;
    });
    return found;
  }

  // Enter arrives as a carriage return character with scan code 0, not as a scan code.
  static constexpr char16_t kEnter = u'\r';

  pages::PageItemPtr mainPage;
};

}  // namespace vorn::features::test
