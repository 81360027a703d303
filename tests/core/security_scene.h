// The scene of a password test: the board's setup data, the engine's own strings, its text screen,
// the board's key-code input, and a typist that presses the next scripted key whenever the engine
// waits for one, so that a prompt that asks for more keys than the test wrote fails as hung. A
// failed check records a halt instead of stopping the test for ever.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "board/key_code_input.h"
#include "core/hii/hii_protocols.h"
#include "core/hooks/hook_table.h"
#include "core/passwords/drive_security.h"
#include "core/passwords/password_prompt.h"
#include "core/passwords/setup_passwords.h"
#include "core/screen/screen_buffer.h"
#include "core/variables/engine_setup_variable.h"
#include "platform/uefi/protocols/misc.h"
#include "tests/core/engine_rig.h"
#include "tests/firmware/console_devices.h"
#include "tests/firmware/hii/hii_services.h"

namespace vorn::engine::testing {

inline std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Presses one scripted key each time the engine waits with nothing else to do.
class Typist {
 public:
  explicit Typist(testfw::Machine& machine) : machine_(machine) {
    machine.OnIdle([this] {
      if (keys_.empty()) return false;
      const Key key = keys_.front();
      keys_.pop_front();
      machine_.PressKey(key.scan, key.character);
      return true;
    });
  }
  Typist& Type(std::u16string_view text) {
    for (char16_t c : text) keys_.push_back({efi::scan::kNull, c});
    return *this;
  }
  Typist& Enter() { return Type(u"\r"); }
  Typist& Line(std::u16string_view text) { return Type(text).Enter(); }
  Typist& Esc() {
    keys_.push_back({efi::scan::kEsc, 0});
    return *this;
  }
  size_t Left() const { return keys_.size(); }

 private:
  struct Key {
    uint16_t scan;
    char16_t character;
  };
  testfw::Machine& machine_;
  std::deque<Key> keys_;
};

struct HaltRecorder {
  static inline int halts = 0;
  static void Halt() { ++halts; }
};

inline constexpr HookHandler kEncode[] = {PasswordEncode};
// The key poll stays out of the way: its list is present and empty.
inline constexpr HookEntry kPasswordHooks[] = {
    {HookId::HOOK_PASSWORD_ENCODE, kEncode},
    {HookId::HOOK_POST_KEY_POLL, {}},
    {HookId::HOOK_KEY_REFUSED, {}},
};

// The text a password field stores: the characters, zero-padded to the field.
inline std::vector<uint8_t> Field(std::u16string_view text, bool encoded) {
  std::vector<uint8_t> field(kPasswordFieldSize, 0);
  std::memcpy(field.data(), text.data(), std::min(text.size() * 2, field.size()));
  if (encoded) PasswordEncode(reinterpret_cast<uintptr_t>(field.data()), field.size());
  return field;
}

class PasswordScene {
 public:
  PasswordScene() {
    machine.Variables().Seed(u"PlatformLang", efi::kGlobalVariableGuid, rig::kNvBsRt, rig::Text("en-US"));
    const auto strings = ReadFile(VORN_STRINGS_HPK);
    SetEngineHiiHandle(machine.Hii().Add(strings).value());
    EngineScreen().columns = kScreenColumnsMax;
    EngineScreen().rows = kScreenRowsMax;
    EXPECT_TRUE(ScreenBufferAllocate());
    input = board::KeyCodeInput::Install().value();
    InstallHookTable(kPasswordHooks);
    HaltRecorder::halts = 0;
    savedHalt_ = EnginePasswordHalt();
    EnginePasswordHalt().halt = HaltRecorder::Halt;
  }
  ~PasswordScene() {
    EnginePasswordHalt() = savedHalt_;
    DriveSecurityRelease();
    ScreenBufferRelease();
    input.reset();
  }

  // "ZOLWVKSetup" with the two fields (empty for none), each stored encoded or as upper-cased text.
  void StorePasswords(std::u16string_view user, std::u16string_view administrator, bool encoded = true) {
    std::vector<uint8_t> value = Field(user, encoded);
    const auto admin = Field(administrator, encoded);
    value.insert(value.end(), admin.begin(), admin.end());
    value.push_back(0);  // the quiet-boot mode
    if (user.empty()) std::fill_n(value.begin(), kPasswordFieldSize, 0);
    if (administrator.empty()) std::fill_n(value.begin() + kPasswordFieldSize, kPasswordFieldSize, 0);
    rig.Seed(Index(SetupVariable::EngineSetup), value);
  }
  std::optional<std::vector<uint8_t>> SystemAccess() {
    return machine.Variables().Read(u"SystemAccess", kSystemAccessGuid);
  }

  rig::EngineRig rig;
  testfw::Machine& machine = rig.machine;
  Typist typist{machine};
  std::unique_ptr<board::KeyCodeInput> input;

 private:
  PasswordHaltState savedHalt_{};
};

}  // namespace vorn::engine::testing
