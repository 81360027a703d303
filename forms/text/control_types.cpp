// The control type table and the type callbacks the new controls report to.
#include <array>
#include <cstring>
#include <vector>

#include "core/passwords/drive_security.h"
#include "core/passwords/secret_buffer.h"
#include "core/passwords/setup_passwords.h"
#include "core/variables/var_cache.h"
#include "core/variables/var_cache_state.h"
#include "forms/records/form_tables.h"
#include "forms/text/browser_links.h"
#include "forms/text/date_time_control.h"
#include "forms/text/numeric_control.h"
#include "forms/text/selection_controls.h"
#include "forms/text/static_controls.h"
#include "forms/text/text_application.h"
#include "forms/text/text_frame.h"
#include "forms/text/ui_password_control.h"
#include "forms/text/ui_string_control.h"
#include "forms/values/question_values.h"

namespace vorn::engine::ui {
namespace {

constexpr uint32_t kPageChangeTab = 1;
constexpr uint32_t kPageChangeSubmenu = 2;
constexpr uint32_t kPlatformLanguageIndex = 1;

template <typename T>
Result<UiPtr<UiControl>> Make() {
  UiPtr<T> control = TRY(UiCreate<T>());
  return UiPtr<UiControl>(std::move(control));
}

void Nothing(void*, UiObject&, void*) {}

// Only controls report to the type callbacks.
void MarkResetRequired(const UiObject& sender) {
  if ((static_cast<const UiControl&>(sender).Record().flags & control_flag::kResetRequired) != 0)
    EngineVariables().setupChangedFlag = true;
}

void SubmenuJump(void*, UiObject& sender, void* argument) {
  auto* data = static_cast<PageJumpData*>(argument);
  UiApplication* app = UiApplicationInstance();
  if (data == nullptr || app == nullptr) return;
  app->SetCurrentPage(data->pageIndex);
  const auto& record = static_cast<UiControl&>(sender).Record();
  if (record.refQuestionId != 0)
    if (UiPage* target = app->PageAt(data->pageIndex))
      if (UiFrame* main = target->MainFrame())
        for (size_t i = 0; i < main->Count(); ++i)
          if (main->ControlAt(i)->Record().questionId == record.refQuestionId &&
              main->ControlAt(i)->Record().hiiHandle == record.hiiHandle) {
            (void)main->FocusIndex(i);
            break;
          }
  EngineTextLoop().redrawRequested = true;
  EngineTextLoop().pageChangeKind = kPageChangeSubmenu;
}

void PageTabJump(void*, UiObject&, void* argument) {
  auto* data = static_cast<PageJumpData*>(argument);
  UiApplication* app = UiApplicationInstance();
  if (data == nullptr || app == nullptr) return;
  app->SetCurrentPage(data->pageIndex);
  EngineTextLoop().redrawRequested = true;
  EngineTextLoop().pageChangeKind = kPageChangeTab;
  app->History().Reset();
}

void ControlValueStore(void*, UiObject& sender, void* argument) {
  auto* data = static_cast<ControlValueData*>(argument);
  if (data == nullptr || data->value == nullptr || data->variableIndex >= Forms().VariableCount()) return;
  // A STRING's text arrives terminated and may be shorter than its storage: it is stored zero-padded,
  // never read beyond its end.
  std::vector<uint8_t> padded;
  Bytes value(static_cast<const uint8_t*>(data->value), data->byteCount);
  if (static_cast<const UiControl&>(sender).Record().Type() == EngineControlType::String) {
    const auto* text = static_cast<const char16_t*>(data->value);
    size_t length = 0;
    while ((length + 1) * sizeof(char16_t) <= data->byteCount && text[length] != 0) ++length;
    padded.assign(data->byteCount, 0);
    std::memcpy(padded.data(), text, length * sizeof(char16_t));
    value = Bytes(padded.data(), padded.size());
  }
  (void)VarCacheSetValue(data->variableIndex, data->offset, value);
  if (data->variableIndex == kPlatformLanguageIndex)
    (void)VarCacheSetValueQuiet(data->variableIndex, data->offset, value);
  MarkResetRequired(sender);
}

// The text arrives terminated and may be shorter than the question's storage: it is stored
// zero-padded to the full width, and never read beyond its end.
void PasswordValueStore(void*, UiObject& sender, void* argument) {
  auto* data = static_cast<ControlValueData*>(argument);
  if (data == nullptr || data->value == nullptr || data->variableIndex >= Forms().VariableCount()) return;
  auto& control = static_cast<UiControl&>(sender);
  const auto* text = static_cast<const char16_t*>(data->value);
  const size_t capacity = data->byteCount / sizeof(char16_t);
  size_t length = 0;
  while (length < capacity && text[length] != 0) ++length;
  const std::u16string_view password(text, length);
  if (!efi::IsError(HddSecChangePassword(control.Record(), password))) return;
  if (PasswordControlNeedsEncoding(control.Record())) {
    if (auto encoded = PasswordCopyEncoded(password, data->byteCount))
      (void)VarCacheSetValue(data->variableIndex, data->offset, encoded->View());
  } else {
    if (auto padded = SecretBuffer::Zeroed(data->byteCount)) {
      std::memcpy(padded->Span().data(), text, length * sizeof(char16_t));
      (void)VarCacheSetValue(data->variableIndex, data->offset, padded->View());
    }
  }
  MarkResetRequired(sender);
}

constexpr ControlTypeRow kControlTypes[] = {
    {EngineControlType::PageTabBar, Make<UiTabBarControl>, PageTabJump, CallbackKind::PageTab},
    {EngineControlType::Submenu, Make<UiSubmenuControl>, SubmenuJump, CallbackKind::PageJump},
    {EngineControlType::Label, Make<UiLabelControl>, Nothing, std::nullopt},
    {EngineControlType::Text, Make<UiTextControl>, nullptr, std::nullopt},
    {EngineControlType::String, Make<UiStringControl>, ControlValueStore, CallbackKind::Value},
    {EngineControlType::Date, Make<UiDateControl>, nullptr, std::nullopt},
    {EngineControlType::Time, Make<UiTimeControl>, nullptr, std::nullopt},
    {EngineControlType::OneOf, Make<UiOneOfControl>, ControlValueStore, CallbackKind::Value},
    {EngineControlType::Checkbox, Make<UiOneOfControl>, ControlValueStore, CallbackKind::Value},
    {EngineControlType::SwitchCheckbox, Make<UiOneOfControl>, ControlValueStore, CallbackKind::Value},
    {EngineControlType::Numeric, Make<UiNumericControl>, ControlValueStore, CallbackKind::Value},
    {EngineControlType::OrderedList, Make<UiOrderedListControl>, ControlValueStore, CallbackKind::Value},
    {EngineControlType::Password, Make<UiPasswordControl>, PasswordValueStore, CallbackKind::Password},
    {EngineControlType::Action, Make<UiActionControl>, Nothing, std::nullopt},
    {EngineControlType::ResetButton, Make<UiResetButtonControl>, Nothing, std::nullopt},
};

}  // namespace

std::span<const ControlTypeRow> ControlTypeTable() { return kControlTypes; }

void* SharedCallbackData(CallbackKind kind) {
  static PageJumpData pageJump;
  static PageJumpData pageTab;
  static ControlValueData value;
  static ControlValueData password;
  switch (kind) {
    case CallbackKind::PageJump: return &pageJump;
    case CallbackKind::PageTab: return &pageTab;
    case CallbackKind::Value: return &value;
    case CallbackKind::Password: return &password;
  }
  return nullptr;
}

TextBrowserLinks& EngineTextBrowserLinks() {
  static TextBrowserLinks links;
  return links;
}

}  // namespace vorn::engine::ui
