// The text-mode dialogs on their own: the edit popup, the popup list in menu mode, the memo and the
// message box, driven with actions made in the test.
#include <gtest/gtest.h>

#include <memory>

#include "core/hii/hii_protocols.h"
#include "core/hii/language_list.h"
#include "core/hooks/hook_table.h"
#include "core/screen/screen_buffer.h"
#include "forms/text/ui_action.h"
#include "forms/text/ui_memo.h"
#include "forms/text/ui_message_box.h"
#include "forms/text/ui_popup_edit.h"
#include "forms/text/ui_popup_sel_list.h"
#include "forms/text/ui_prompt_control.h"
#include "resources/string_tokens.h"
#include "tests/core/security_scene.h"

namespace vorn::engine::ui {
namespace {

int refusedKeys = 0;
void CountRefused() { ++refusedKeys; }
constexpr HookHandler kRefused[] = {CountRefused};
constexpr HookEntry kHooks[] = {{HookId::HOOK_KEY_REFUSED, kRefused}};

class DialogScene {
 public:
  DialogScene() {
    machine.Variables().Seed(u"PlatformLang", efi::kGlobalVariableGuid, rig::kNvBsRt, rig::Text("en-US"));
    EXPECT_TRUE(HiiLocateProtocols());
    SetEngineHiiHandle(machine.Hii().Add(testing::ReadFile(VORN_STRINGS_HPK)).value());
    EngineScreen().columns = 80;
    EngineScreen().rows = 25;
    EXPECT_TRUE(ScreenBufferAllocate());
    InstallHookTable(kHooks);
    refusedKeys = 0;
  }
  ~DialogScene() {
    InstallHookTable({});
    ScreenBufferRelease();
    EngineScreen().columns = kScreenColumnsMax;
    EngineScreen().rows = kScreenRowsMax;
    EngineLanguageList().clear();
    ResetHiiState();
  }

  static void Key(UiAction& action, uint16_t scan, char16_t character) {
    efi::KeyCodeRecord key{};
    key.key = {scan, character};
    action.SetKey(key);
  }

  testfw::Machine machine;
};

// A STRING question of `maximum` characters, as the edit popup's description.
struct StringQuestion {
  explicit StringQuestion(uint8_t maximum) {
    opcode.header.opcode = ifr::Opcode::String;
    opcode.header.lengthAndScope = sizeof opcode;
    opcode.question.prompt = strings::kCreateNewPassword;
    opcode.maxSize = maximum;
    record.hiiHandle = EnginePackage();
    record.flags = control_flag::kValid;
    record.opcode = reinterpret_cast<uintptr_t>(&opcode);
  }
  efi::ifr::String opcode{};
  ControlRecord record{};
};

struct Outcome {
  int calls = 0;
  bool cancelled = false;
};
void Record(void* context, UiObject&, void* argument) {
  auto* outcome = static_cast<Outcome*>(context);
  ++outcome->calls;
  outcome->cancelled = argument == nullptr;
}

TEST(UiPopupEdit, APasswordTakesItsMaximumAndRefusesTheRest) {
  DialogScene scene;
  StringQuestion question(8);
  UiPopupEdit popup;
  ASSERT_TRUE(popup.SetType(kEditPassword));
  ASSERT_TRUE(popup.Initialize(question.record));
  UiAction action;
  for (char16_t c : std::u16string_view(u"abcdefghi")) {
    DialogScene::Key(action, 0, c);
    ASSERT_TRUE(popup.HandleAction(action));
  }
  EXPECT_EQ(popup.Text(), u"abcdefgh");
  EXPECT_EQ(refusedKeys, 1) << "the ninth character went to the refused-key hook";
  ASSERT_TRUE(popup.Draw());
  EXPECT_EQ(popup.Mask(), u'*');
}

TEST(UiPopupEdit, EscapePutsBackTheTextFromBeforeTheFirstChange) {
  DialogScene scene;
  StringQuestion question(20);
  UiPopupEdit popup;
  ASSERT_TRUE(popup.SetText(u"far too long for the field that holds it"));
  ASSERT_TRUE(popup.Initialize(question.record));
  EXPECT_EQ(popup.Text(), u"far too long for the") << "a text is cut to the maximum";
  ASSERT_TRUE(popup.SetText(u""));
  Outcome outcome;
  ControlValueData data;
  ASSERT_TRUE(popup.SetCallback(&outcome, Record, &data));
  UiAction action;
  DialogScene::Key(action, 0, u'\b');
  ASSERT_TRUE(popup.HandleAction(action));
  EXPECT_EQ(popup.Text(), u"") << "Backspace on an empty text changes nothing";

  ASSERT_TRUE(popup.SetText(u"old"));
  for (char16_t c : std::u16string_view(u"\bXY")) {
    DialogScene::Key(action, 0, c);
    ASSERT_TRUE(popup.HandleAction(action));
  }
  EXPECT_EQ(popup.Text(), u"olXY");
  DialogScene::Key(action, efi::scan::kEsc, 0);
  ASSERT_TRUE(popup.HandleAction(action));
  EXPECT_EQ(popup.Text(), u"old");
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_TRUE(outcome.cancelled);
}

// A masked entry gets its text back from the undo copy too; only then is the copy wiped.
TEST(UiPopupEdit, EscapeOnAMaskedEntryPutsBackItsTextBeforeWipingTheCopy) {
  DialogScene scene;
  StringQuestion question(8);
  UiPopupEdit popup;
  ASSERT_TRUE(popup.SetType(kEditPassword));
  ASSERT_TRUE(popup.Initialize(question.record));
  ASSERT_TRUE(popup.SetText(u"old"));
  UiAction action;
  for (char16_t c : std::u16string_view(u"\bXY")) {
    DialogScene::Key(action, 0, c);
    ASSERT_TRUE(popup.HandleAction(action));
  }
  EXPECT_EQ(popup.Text(), u"olXY");
  DialogScene::Key(action, efi::scan::kEsc, 0);
  ASSERT_TRUE(popup.HandleAction(action));
  EXPECT_EQ(popup.Text(), u"old");
}

efi::PostMenuItem Item(efi::StringId token, uint8_t kind = efi::post_menu_kind::kOrdinary) {
  efi::PostMenuItem item{};
  item.textToken = token;
  item.kind = kind;
  return item;
}

TEST(UiPopupSelList, AMenuSkipsDisabledItemsAndKeepsPageKeysToQuestions) {
  DialogScene scene;
  const efi::PostMenuItem items[] = {Item(strings::kButtonOk, efi::post_menu_kind::kDisabled),
                                     Item(strings::kButtonCancel), Item(strings::kButtonYes),
                                     Item(strings::kButtonNo, efi::post_menu_kind::kHidden)};
  UiPopupSelList list;
  MenuList menu{.items = items, .hiddenCount = 1};
  menu.description.hiiHandle = EnginePackage();
  ASSERT_TRUE(list.SetItems(menu));
  list.Select(1);
  UiAction action;
  DialogScene::Key(action, efi::scan::kUp, 0);
  ASSERT_TRUE(list.HandleAction(action));
  EXPECT_EQ(list.Selected(), 2) << "past the disabled first item to the last shown one";
  DialogScene::Key(action, efi::scan::kPageDown, 0);
  ASSERT_TRUE(list.HandleAction(action));
  EXPECT_EQ(list.Selected(), 2);
  ASSERT_TRUE(list.Draw());

  // A list with nothing to stop at keeps its selection.
  const efi::PostMenuItem disabled[] = {Item(strings::kButtonOk, efi::post_menu_kind::kDisabled),
                                        Item(strings::kButtonCancel, efi::post_menu_kind::kDisabled)};
  UiPopupSelList stuck;
  MenuList none{.items = disabled};
  ASSERT_TRUE(stuck.SetItems(none));
  DialogScene::Key(action, efi::scan::kDown, 0);
  ASSERT_TRUE(stuck.HandleAction(action));
  DialogScene::Key(action, efi::scan::kUp, 0);
  ASSERT_TRUE(stuck.HandleAction(action));
  EXPECT_EQ(stuck.Selected(), 0);
}

uint16_t chosenIndex = 0xFFFF;
void Chosen(void*, UiObject&, void* argument) { chosenIndex = *static_cast<uint16_t*>(argument); }

TEST(UiPopupSelList, AHiddenItemsHotKeyCallsBackWithoutMovingTheSelection) {
  DialogScene scene;
  efi::PostMenuItem items[] = {Item(strings::kButtonOk), Item(strings::kButtonYes),
                               Item(strings::kButtonNo, efi::post_menu_kind::kHidden)};
  items[2].hotKeyScanCode = efi::scan::kF9;
  UiPopupSelList list;
  MenuList menu{.items = items, .hiddenCount = 1};
  ASSERT_TRUE(list.SetItems(menu));
  ASSERT_TRUE(list.SetCallback(nullptr, Chosen, nullptr));
  UiAction action;
  DialogScene::Key(action, efi::scan::kF9, 0);
  ASSERT_TRUE(list.HandleAction(action));
  EXPECT_EQ(chosenIndex, 2);
  EXPECT_EQ(list.Selected(), 0);
}

TEST(UiMemo, AJustificationBeyondRightIsRefused) {
  UiMemo memo;
  ASSERT_TRUE(memo.SetJustify(2));
  EXPECT_EQ(memo.SetJustify(3).status(), status::kInvalidParameter);
  EXPECT_EQ(memo.Justification(), TextAlign::Right);
  EXPECT_EQ(memo.SetFocus(true).status(), status::kUnsupported);
}

TEST(UiMessageBox, TheTypesHighNibbleJustifiesTheBody) {
  DialogScene scene;
  auto box = UiMessageBox::Create().value();
  MessageBoxRecord record{};
  record.handle = EnginePackage();
  record.titleToken = strings::kWarningTitle;
  record.textToken = strings::kClearOldPasswordQuestion;
  ASSERT_TRUE(box->Initialize(record));
  ASSERT_TRUE(box->SetType(0x22));
  ASSERT_TRUE(box->Draw());
  EXPECT_EQ(box->Buttons(), ButtonSet::OkCancel);
  EXPECT_EQ(box->Memo().Justification(), TextAlign::Right);
}

TEST(TextCutWithDots, EndsInDotsWithinTheWidth) {
  DialogScene scene;
  const std::u16string title(80, u'T');
  const std::u16string cut = TextCutWithDots(title, 40);
  EXPECT_EQ(cut.size(), 36u);
  EXPECT_EQ(cut.substr(33), u"...");
  EXPECT_EQ(TextCutWithDots(u"short", 40), u"short");
}

TEST(WideStrToUpperN, UpperCasesOnlyLettersWithinTheCount) {
  std::u16string text = u"ab1cé";
  WideStrToUpperN(text, 4);
  EXPECT_EQ(text, u"AB1Cé");
}

}  // namespace
}  // namespace vorn::engine::ui
