// The control type table and the type callbacks the new controls report to.
#include <array>

#include "core/passwords/drive_security.h"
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
  auto* data = static_cast<ControlCallbackData*>(argument);
  UiApplication* app = UiApplicationInstance();
  if (data == nullptr || data->kind != CallbackKind::PageJump || app == nullptr) return;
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
  auto* data = static_cast<ControlCallbackData*>(argument);
  UiApplication* app = UiApplicationInstance();
  if (data == nullptr || data->kind != CallbackKind::PageTab || app == nullptr) return;
  app->SetCurrentPage(data->pageIndex);
  EngineTextLoop().redrawRequested = true;
  EngineTextLoop().pageChangeKind = kPageChangeTab;
  app->History().Reset();
}

void ControlValueStore(void*, UiObject& sender, void* argument) {
  auto* data = static_cast<ControlCallbackData*>(argument);
  if (data == nullptr || data->kind != CallbackKind::Value || data->variableIndex >= Forms().VariableCount()) return;
  const Bytes value(static_cast<const uint8_t*>(data->value), data->byteCount);
  (void)VarCacheSetValue(data->variableIndex, data->offset, value);
  if (data->variableIndex == kPlatformLanguageIndex)
    (void)VarCacheSetValueQuiet(data->variableIndex, data->offset, value);
  MarkResetRequired(sender);
}

[[maybe_unused]] void PasswordValueStore(void*, UiObject& sender, void* argument) {
  auto* data = static_cast<ControlCallbackData*>(argument);
  if (data == nullptr || data->kind != CallbackKind::Password || data->variableIndex >= Forms().VariableCount()) return;
  auto& control = static_cast<UiControl&>(sender);
  const auto* text = static_cast<const char16_t*>(data->value);
  const std::u16string_view password(text, data->byteCount / sizeof(char16_t));
  if (!efi::IsError(HddSecChangePassword(control.Record(), password))) return;
  if (PasswordControlNeedsEncoding(control.Record())) {
    if (auto encoded = PasswordCopyEncoded(password, data->byteCount))
      (void)VarCacheSetValue(data->variableIndex, data->offset, encoded->View());
  } else {
    (void)VarCacheSetValue(data->variableIndex, data->offset,
                           Bytes(reinterpret_cast<const uint8_t*>(text), data->byteCount));
  }
  MarkResetRequired(sender);
}

constexpr ControlTypeRow kControlTypes[] = {
    {EngineControlType::PageTabBar, Make<UiTabBarControl>, PageTabJump, CallbackKind::PageTab},
    {EngineControlType::Submenu, Make<UiSubmenuControl>, SubmenuJump, CallbackKind::PageJump},
    {EngineControlType::Label, Make<UiLabelControl>, Nothing, std::nullopt},
    {EngineControlType::Text, Make<UiTextControl>, nullptr, std::nullopt},
    {EngineControlType::Date, Make<UiDateControl>, nullptr, std::nullopt},
    {EngineControlType::Time, Make<UiTimeControl>, nullptr, std::nullopt},
    {EngineControlType::OneOf, Make<UiOneOfControl>, ControlValueStore, CallbackKind::Value},
    {EngineControlType::Checkbox, Make<UiOneOfControl>, ControlValueStore, CallbackKind::Value},
    {EngineControlType::SwitchCheckbox, Make<UiOneOfControl>, ControlValueStore, CallbackKind::Value},
    {EngineControlType::Numeric, Make<UiNumericControl>, ControlValueStore, CallbackKind::Value},
    {EngineControlType::OrderedList, Make<UiOrderedListControl>, ControlValueStore, CallbackKind::Value},
    {EngineControlType::Action, Make<UiActionControl>, Nothing, std::nullopt},
    {EngineControlType::ResetButton, Make<UiResetButtonControl>, Nothing, std::nullopt},
};

}  // namespace

std::span<const ControlTypeRow> ControlTypeTable() { return kControlTypes; }

ControlCallbackData& SharedCallbackData(CallbackKind kind) {
  static std::array<ControlCallbackData, 5> records = {{{CallbackKind::PageJump},
                                                        {CallbackKind::Value},
                                                        {CallbackKind::MessageResult},
                                                        {CallbackKind::Password},
                                                        {CallbackKind::PageTab}}};
  for (ControlCallbackData& record : records)
    if (record.kind == kind) return record;
  return records[1];
}

TextBrowserLinks& EngineTextBrowserLinks() {
  static TextBrowserLinks links;
  return links;
}

}  // namespace vorn::engine::ui
