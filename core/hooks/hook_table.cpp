#include "core/hooks/hook_table.h"

#include "core/hooks/color_scheme.h"

namespace vorn::engine {
namespace {

HookTable installed;

}  // namespace

uint64_t HookHandler::CallPlain(uintptr_t a, uintptr_t b) const {
  if (stub_) return 0;
  switch (form_) {
    case HookForm::Plain: plain_(); return 0;
    case HookForm::TwoArgs: twoArgs_(a, b); return 0;
    case HookForm::OneArg: return oneArg_(a);
    default: return 0;
  }
}

uint64_t HookHandler::CallPassword() const { return !stub_ && form_ == HookForm::PostPassword ? password_() : 0; }

uint32_t HookHandler::CallKeyToAction(efi::KeyCodeRecord& key) const {
  return !stub_ && form_ == HookForm::KeyToAction ? key_(key) : 0;
}

uint64_t HookHandler::CallColorScheme(const ColorSchemeRequest& colors) const {
  return !stub_ && form_ == HookForm::ColorScheme ? color_(colors) : 0;
}

uint32_t HookHandler::CallClickToAction(ClickRecord& click) const {
  return !stub_ && form_ == HookForm::ClickToAction ? click_(click) : 0;
}

void HookStub() {}
void HookStubWithArgs(uintptr_t, uintptr_t) {}

void InstallHookTable(HookTable table) { installed = table; }

std::optional<std::span<const HookHandler>> HookLookup(HookId id) {
  for (const HookEntry& entry : installed)
    if (entry.id == id) return entry.handlers;
  return std::nullopt;
}

void HookDispatch(HookId id, PlainHook fallback) {
  const auto handlers = HookLookup(id);
  if (!handlers) {
    if (fallback != nullptr) fallback();
    return;
  }
  for (const HookHandler& handler : *handlers) handler.CallPlain(0, 0);
}

void HookDispatchWithArgs(HookId id, TwoArgHook fallback, uintptr_t a, uintptr_t b) {
  const auto handlers = HookLookup(id);
  if (!handlers) {
    if (fallback != nullptr) fallback(a, b);
    return;
  }
  for (const HookHandler& handler : *handlers) handler.CallPlain(a, b);
}

uint64_t HookDispatchWithResult(HookId id, OneArgHook fallback, uintptr_t a) {
  const auto handlers = HookLookup(id);
  if (!handlers) return fallback != nullptr ? fallback(a) : 0;
  uint64_t result = 0;
  for (const HookHandler& handler : *handlers) result = handler.CallPlain(a, 0);
  return result;
}

uint8_t HookPostPassword(PasswordHook fallback) {
  const auto handlers = HookLookup(HookId::HOOK_POST_PASSWORD);
  if (!handlers) return fallback != nullptr ? uint8_t(fallback()) : 0;
  uint8_t result = 0;
  for (const HookHandler& handler : *handlers) result |= uint8_t(handler.CallPassword());
  return result;
}

uint32_t HookMapKeyToAction(const efi::KeyCodeRecord& key, KeyToActionHook fallback) {
  const auto handlers = HookLookup(HookId::HOOK_KEY_TO_ACTION);
  if (!handlers) {
    efi::KeyCodeRecord copy = key;
    return fallback != nullptr ? fallback(copy) : 0;
  }
  uint32_t action = 0;
  for (const HookHandler& handler : *handlers) {
    // A handler may change its record; the next one still sees the caller's.
    efi::KeyCodeRecord copy = key;
    action = handler.CallKeyToAction(copy);
  }
  return action;
}

uint64_t HookGetColorScheme(const ColorSchemeRequest& colors) {
  return HookGetColorScheme(colors, ColorSchemeDefaults);
}

uint64_t HookGetColorScheme(const ColorSchemeRequest& colors, ColorSchemeHook fallback) {
  const auto handlers = HookLookup(HookId::HOOK_COLOR_SCHEME);
  if (!handlers) return fallback != nullptr ? fallback(colors) : 0;
  uint64_t result = 0;
  for (const HookHandler& handler : *handlers) result = handler.CallColorScheme(colors);
  return result;
}

uint32_t HookMapClickToAction(ClickRecord& click, ClickToActionHook fallback) {
  const auto handlers = HookLookup(HookId::HOOK_CLICK_TO_ACTION);
  if (!handlers) return fallback != nullptr ? fallback(click) : 0;
  uint32_t action = 0;
  for (const HookHandler& handler : *handlers) action = handler.CallClickToAction(click);
  return action;
}

}  // namespace vorn::engine
