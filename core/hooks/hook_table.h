// The engine's customisation points. A hook is a moment of the POST or setup flow, or a small
// policy question; each hook id has a list of handlers fixed when the driver is built. driver/,
// which knows every layer, owns the one constant table and installs it at entry; the engine runs a
// hook by id and names a default that runs instead when the table has no entry for that id.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/uefi/protocols/key_code_input.h"

namespace vorn::engine {

enum class HookId : uint32_t {
  HOOK_POST_LOGO = 0xFFFF0001,
  HOOK_POST_PASSWORD = 0xFFFF0002,
  HOOK_SETUP_ENTER = 0xFFFF0003,
  HOOK_BOOT_START = 0xFFFF0004,
  HOOK_ENGINE_INIT = 0xFFFF0005,
  HOOK_POST_START = 0xFFFF0006,
  HOOK_KEY_TO_ACTION = 0xFFFF0007,
  HOOK_POST_KEY_POLL = 0xFFFF0008,
  HOOK_LEGACY_BOOT_BEFORE = 0xFFFF0009,
  HOOK_LEGACY_BOOT_AFTER = 0xFFFF000A,
  HOOK_EFI_BOOT_BEFORE = 0xFFFF000B,
  HOOK_EFI_BOOT_AFTER = 0xFFFF000C,
  HOOK_SAVE_AFTER = 0xFFFF000D,
  HOOK_DEFAULTS_AFTER = 0xFFFF000E,
  HOOK_POST_WAIT_IDLE = 0xFFFF000F,
  HOOK_SPARE_10 = 0xFFFF0010,
  HOOK_SPARE_11 = 0xFFFF0011,
  HOOK_SPARE_12 = 0xFFFF0012,
  HOOK_SPARE_13 = 0xFFFF0013,
  HOOK_PASSWORD_ENCODE = 0xFFFF0014,
  HOOK_COLOR_SCHEME = 0xFFFF0015,
  HOOK_KEY_REFUSED = 0xFFFF0016,
  HOOK_USER_DEFAULTS_AFTER = 0xFFFF0017,
  HOOK_DEFAULT_ORDERS_AFTER = 0xFFFF0018,
  HOOK_DISCARD_AFTER = 0xFFFF0019,
  HOOK_VARIABLE_SET_AFTER = 0xFFFF001A,
  HOOK_BOOT_MENU = 0xFFFF001B,
  HOOK_BOOT_MENU_SELECTION = 0xFFFF001C,
  HOOK_LOAD_DEFAULTS = 0xFFFF001D,
  HOOK_RESET_BEFORE = 0xFFFF001E,
  HOOK_CLICK_TO_ACTION = 0xFFFF001F,
  HOOK_BOOT_NOW_BEFORE = 0xFFFF0020,
  HOOK_POST_SCREEN_READY = 0xFFFF0021,
  HOOK_SETUP_PAGES_INIT = 0xFFFF0022,
  HOOK_LOGO_AFTER = 0xFFFF0023,
  HOOK_SPARE_24 = 0xFFFF0024,
  HOOK_QUIET_BOOT_EXIT = 0xFFFF0025,
  HOOK_SETUP_SERVICES_INIT = 0xFFFF0026,
  HOOK_SPARE_27 = 0xFFFF0027,
};

inline constexpr HookId kFirstHook = HookId::HOOK_POST_LOGO;
inline constexpr HookId kLastHook = HookId::HOOK_SPARE_27;

// How a hook's handlers are called. The three plain forms may stand in for one another (missing
// arguments are 0, a missing result is 0); the others are called only by their own dispatcher.
enum class HookForm : uint8_t {
  Plain,          // no arguments, no result
  TwoArgs,        // two arguments, no result
  OneArg,         // one argument, the last handler's result
  PostPassword,   // no arguments; the low bytes of the results are ORed
  KeyToAction,    // a fresh copy of the key record for every handler
  ColorScheme,    // the fifteen colour out-pointers
  ClickToAction,  // the click record
};

constexpr HookForm FormOf(HookId id) {
  switch (id) {
    case HookId::HOOK_POST_PASSWORD: return HookForm::PostPassword;
    case HookId::HOOK_KEY_TO_ACTION: return HookForm::KeyToAction;
    case HookId::HOOK_COLOR_SCHEME: return HookForm::ColorScheme;
    case HookId::HOOK_CLICK_TO_ACTION: return HookForm::ClickToAction;
    case HookId::HOOK_POST_KEY_POLL:
    case HookId::HOOK_PASSWORD_ENCODE:
    case HookId::HOOK_LOAD_DEFAULTS:
    case HookId::HOOK_SPARE_24: return HookForm::TwoArgs;
    case HookId::HOOK_SPARE_10:
    case HookId::HOOK_SPARE_11:
    case HookId::HOOK_SPARE_12:
    case HookId::HOOK_SPARE_13: return HookForm::OneArg;
    default: return HookForm::Plain;
  }
}

// A pointer click as the text screens report it.
struct ClickRecord {
  uint32_t row = 0;
  uint32_t column = 0;
  uint32_t kind = 0;
};

// The colour scheme's fifteen text attributes (foreground in the low nibble, background in the
// high nibble), numbered 1 to 15 as the popups and the text browser name them.
inline constexpr size_t kColorEntries = 15;
class ColorSchemeRequest {
 public:
  // Entry n (1-based) is written when the caller wants it.
  constexpr ColorSchemeRequest& Want(size_t entry, uint8_t* out) {
    entries_[entry - 1] = out;
    return *this;
  }
  constexpr uint8_t* Entry(size_t entry) const { return entries_[entry - 1]; }

 private:
  std::array<uint8_t*, kColorEntries> entries_{};
};

using PlainHook = void (*)();
using TwoArgHook = void (*)(uintptr_t a, uintptr_t b);
using OneArgHook = uint64_t (*)(uintptr_t a);
using PasswordHook = uint64_t (*)();
using KeyToActionHook = uint32_t (*)(efi::KeyCodeRecord& key);
using ColorSchemeHook = uint64_t (*)(const ColorSchemeRequest& colors);
using ClickToActionHook = uint32_t (*)(ClickRecord& click);

// One entry of a hook's handler list: a function of one of the forms above, or the stub, which
// does nothing and yields 0 in every form.
class HookHandler {
 public:
  constexpr HookHandler(PlainHook f) : form_(HookForm::Plain), plain_(f) {}
  constexpr HookHandler(TwoArgHook f) : form_(HookForm::TwoArgs), twoArgs_(f) {}
  constexpr HookHandler(OneArgHook f) : form_(HookForm::OneArg), oneArg_(f) {}
  constexpr HookHandler(PasswordHook f) : form_(HookForm::PostPassword), password_(f) {}
  constexpr HookHandler(KeyToActionHook f) : form_(HookForm::KeyToAction), key_(f) {}
  constexpr HookHandler(ColorSchemeHook f) : form_(HookForm::ColorScheme), color_(f) {}
  constexpr HookHandler(ClickToActionHook f) : form_(HookForm::ClickToAction), click_(f) {}

  static constexpr HookHandler Stub() { return HookHandler(); }

  constexpr bool IsStub() const { return stub_; }
  constexpr HookForm Form() const { return form_; }
  // True when the handler can sit in a hook of the given form.
  constexpr bool Fits(HookForm form) const {
    return stub_ || form_ == form || (IsPlainForm(form_) && IsPlainForm(form));
  }
  static constexpr bool IsPlainForm(HookForm form) {
    return form == HookForm::Plain || form == HookForm::TwoArgs || form == HookForm::OneArg;
  }

  // Calls in one of the three plain forms; a handler of another form is skipped and yields 0.
  uint64_t CallPlain(uintptr_t a, uintptr_t b) const;
  uint64_t CallPassword() const;
  uint32_t CallKeyToAction(efi::KeyCodeRecord& key) const;
  uint64_t CallColorScheme(const ColorSchemeRequest& colors) const;
  uint32_t CallClickToAction(ClickRecord& click) const;

 private:
  constexpr HookHandler() : form_(HookForm::Plain), stub_(true), plain_(nullptr) {}

  HookForm form_;
  bool stub_ = false;
  union {
    PlainHook plain_;
    TwoArgHook twoArgs_;
    OneArgHook oneArg_;
    PasswordHook password_;
    KeyToActionHook key_;
    ColorSchemeHook color_;
    ClickToActionHook click_;
  };
};

inline constexpr HookHandler kHookStub = HookHandler::Stub();

// The stub as a default for call sites of each form.
void HookStub();
void HookStubWithArgs(uintptr_t a, uintptr_t b);

struct HookEntry {
  HookId id;
  std::span<const HookHandler> handlers;  // in the order they run; may be empty
};
using HookTable = std::span<const HookEntry>;

// True when every id appears once and every handler fits its hook's form; driver/ asserts it.
constexpr bool HookTableIsWellFormed(HookTable table) {
  for (size_t i = 0; i < table.size(); ++i) {
    for (size_t j = i + 1; j < table.size(); ++j)
      if (table[i].id == table[j].id) return false;
    for (const HookHandler& handler : table[i].handlers)
      if (!handler.Fits(FormOf(table[i].id))) return false;
  }
  return true;
}

// Makes `table` the driver's hook table (driver entry; tests). Until then no id is present.
void InstallHookTable(HookTable table);

// The handler list of an id: nothing when the id is absent, an empty list when present without
// handlers. A present id never runs the caller's default, even when its list is empty.
std::optional<std::span<const HookHandler>> HookLookup(HookId id);

// Runs every handler in order, or `fallback` when the id is absent. The default must not be null.
void HookDispatch(HookId id, PlainHook fallback);
void HookDispatchWithArgs(HookId id, TwoArgHook fallback, uintptr_t a, uintptr_t b);
// The last handler's result, or the default's; 0 when the list is empty.
uint64_t HookDispatchWithResult(HookId id, OneArgHook fallback, uintptr_t a);

// The dispatchers with their own calling forms.
// HOOK_POST_PASSWORD: the OR of the low bytes of every handler's result (the default's byte when absent).
uint8_t HookPostPassword(PasswordHook fallback);
// HOOK_KEY_TO_ACTION: every handler gets its own copy of the key as the caller gave it; the last
// handler's action code, or the default's.
uint32_t HookMapKeyToAction(const efi::KeyCodeRecord& key, KeyToActionHook fallback);
// HOOK_COLOR_SCHEME: the same fifteen pointers to every handler; the last handler's result.
uint64_t HookGetColorScheme(const ColorSchemeRequest& colors);
uint64_t HookGetColorScheme(const ColorSchemeRequest& colors, ColorSchemeHook fallback);
// HOOK_CLICK_TO_ACTION: the click record to every handler; the last handler's action code, or the default's.
uint32_t HookMapClickToAction(ClickRecord& click, ClickToActionHook fallback);

}  // namespace vorn::engine
