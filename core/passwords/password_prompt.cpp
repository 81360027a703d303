#include "core/passwords/password_prompt.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "core/hii/hii_strings.h"
#include "core/hooks/hook_table.h"
#include "core/input/key_read.h"
#include "core/passwords/setup_passwords.h"
#include "core/post/key_poll.h"
#include "core/post/post_screen.h"
#include "core/post/post_services.h"
#include "core/screen/screen_buffer.h"
#include "core/screen/text_layout.h"
#include "core/trace/trace.h"
#include "core/util/events.h"
#include "core/util/text.h"
#include "platform/services/status_code.h"
#include "platform/uefi/protocols/post_override.h"
#include "resources/string_tokens.h"

namespace vorn::engine {
namespace {

constexpr uint32_t kVerifyingPasswordCode = 0x03051006;
constexpr uint32_t kInvalidPasswordCode = 0x03051001;

constexpr uint8_t kBoxAttribute = efi::TextAttribute(efi::text_color::kWhite, efi::text_color::kBlue);
constexpr uint8_t kEntryAttribute = efi::TextAttribute(efi::text_color::kBlue, efi::text_color::kLightGray);
constexpr char16_t kMaskCharacter = u'*';

// The box leaves two columns on each side of the field, and room beside the title.
constexpr uint32_t kFieldMargin = 4;
constexpr uint32_t kTitleMargin = 6;
constexpr uint32_t kTitleIndent = 2;
constexpr uint32_t kTitleWidthCut = 3;
// Frame and margin rows above and below the title lines and the field.
constexpr uint32_t kBoxExtraRows = 4;
constexpr uint32_t kScreenEdge = 2;
// The message area the engine falls back to without a usable console.
constexpr uint32_t kFallbackColumns = 80;
constexpr uint32_t kFallbackRows = 24;

// How often the halted system looks at a console that has no key input.
constexpr uint64_t kHaltPollMicroseconds = 50'000;

constexpr char16_t kEnter = u'\r';
constexpr char16_t kBackspace = u'\b';
constexpr char16_t kFirstPrintable = u' ';
constexpr char16_t kLastPrintable = u'~';

// Through the same road as the other popups, so that an override has the engine's values first.
efi::PostOverrideProtocol* Override() {
  auto override = PostOverrideLocate();
  return override ? *override : nullptr;
}

std::u16string EngineString(efi::StringId token) {
  if (token == kNoPromptTitle) return {};
  return HiiStringGet(EnginePackage(), token).value_or(std::u16string());
}

void ConInReset() {
  if (efi::SimpleTextInputProtocol* input = fw::System().conIn) input->Reset(input, false);
}

// The console's mode is the engine's screen, or becomes it; without a console the prompt lays out
// in the plain message area.
void TextScreenSelect() {
  ConsoleScreenModeSet(efi::ConsoleControlScreenMode::Text);
  TextScreenState& screen = EngineScreen();
  efi::SimpleTextOutputProtocol* console = fw::System().conOut;
  uintptr_t columns = 0;
  uintptr_t rows = 0;
  if (console == nullptr || console->mode == nullptr ||
      efi::IsError(console->QueryMode(console, uintptr_t(console->mode->mode), &columns, &rows))) {
    screen.columns = kFallbackColumns;
    screen.rows = kFallbackRows;
    return;
  }
  if (columns != screen.columns || rows != screen.rows) ScreenMatchTextMode();
}

void FlushRows(uint32_t first, uint32_t last) {
  ScreenMarkDirty(first, last);
  ScreenFlush();
}

void CursorPlace(uint32_t column, uint32_t row, bool visible) {
  efi::SimpleTextOutputProtocol* console = fw::System().conOut;
  if (console == nullptr) return;
  console->SetCursorPosition(console, column, row);
  console->EnableCursor(console, visible);
}

void EntryFieldDraw(PromptField field, size_t width, size_t typed) {
  std::u16string shown(width, kBlankCell);
  std::fill_n(shown.begin(), std::min(typed, width), kMaskCharacter);
  ScreenFillRect(field.column, field.row, uint32_t(width), 1, kEntryAttribute);
  ScreenWriteString(field.column, field.row, shown, kEntryAttribute);
  FlushRows(field.row, field.row);
  const size_t cursor = std::min(typed, width == 0 ? 0 : width - 1);
  CursorPlace(field.column + uint32_t(cursor), field.row, true);
}

// One key record as typed: keys typed ahead stay queued, since every one is part of the password.
Result<efi::KeyCodeRecord> KeyCodeRead() {
  auto* input =
      TRY(fw::HandleProtocol<efi::KeyCodeInputProtocol>(fw::System().consoleInHandle, efi::kKeyCodeInputProtocolGuid));
  for (;;) {
    TRY(KeyEventWait(input->waitForKey, kWaitWithoutLimit));
    efi::KeyCodeRecord key{};
    const efi::Status read = input->ReadKey(input, &key);
    if (read == status::kNotReady) continue;
    TRY_STATUS(read);
    if (!key.IsStateChangeOnly()) return key;
  }
}

void EnterWait() {
  efi::SimpleTextInputProtocol* input = fw::System().conIn;
  if (input == nullptr) return;
  for (;;) {
    if (!KeyEventWait(input->waitForKey, kWaitWithoutLimit)) return;
    efi::InputKey key{};
    if (!efi::IsError(input->ReadKeyStroke(input, &key)) && key.unicodeChar == kEnter) return;
  }
}

void HaltInKeyLoop() {
  for (;;) {
    efi::SimpleTextInputProtocol* input = fw::System().conIn;
    if (input == nullptr || !KeyEventWait(input->waitForKey, kWaitWithoutLimit)) {
      fw::Stall(kHaltPollMicroseconds);
      continue;
    }
    efi::InputKey key{};
    input->ReadKeyStroke(input, &key);
  }
}

// The granted level: the matched one where an administrator password guards setup, else full
// access (a lone user password guards only the boot).
SetupAccessLevel Grant(SetupAccessLevel matched, uint32_t installed) {
  const SetupAccessLevel level =
      (installed & installed_password::kAdministrator) != 0 ? matched : SetupAccessLevel::Administrator;
  SystemAccessSet(level);
  TraceDebugMessage(trace_level::kInfo, "Vorn setup: setup password accepted, access level %u\n", uint32_t(level));
  SignalProtocolGuid(level == SetupAccessLevel::User ? kUserGrantedSignal : kAdministratorGrantedSignal);
  return level;
}

SetupAccessLevel PromptLoop(uint32_t& tries, PromptField field, uint32_t width) {
  const uint32_t installed = SetupPasswordsInstalled();
  auto typed = TypedPassword::Make(kSetupPasswordCharacters);
  if (!typed) return SetupAccessLevel::None;
  while (tries > 0) {
    const efi::Status entry = PasswordEntryRead(*typed, field);
    if (entry == status::kAborted) continue;
    const SetupAccessLevel matched =
        efi::IsError(entry) ? SetupAccessLevel::None : SetupPasswordMatch(typed->Text(), installed);
    typed->Clear();
    if (matched != SetupAccessLevel::None) {
      ScreenClearAll();
      ScreenFlush();
      return Grant(matched, installed);
    }
    --tries;
    TraceDebugMessage(trace_level::kInfo, "Vorn setup: wrong setup password, %u tries left\n", tries);
    if (tries > 0) PasswordMessageShow(width, strings::kInvalidPassword, field, true);
  }
  SignalProtocolGuid(kPromptFailedSignal);
  static_cast<void>(
      ReportStatusCode(efi::status_code::kErrorCode | efi::status_code::kErrorMajor, kInvalidPasswordCode));
  PasswordMessageShow(width, strings::kInvalidPassword, field, false);
  return SetupAccessLevel::None;
}

}  // namespace

Result<TypedPassword> TypedPassword::Make(size_t capacity) {
  TypedPassword typed;
  typed.buffer_ = TRY(SecretBuffer::Zeroed((capacity + 1) * sizeof(char16_t)));
  typed.capacity_ = capacity;
  return typed;
}

void TypedPassword::Append(char16_t c) {
  if (Full()) return;
  std::memcpy(buffer_.Data() + length_ * sizeof c, &c, sizeof c);
  ++length_;
}

void TypedPassword::RemoveLast() {
  if (length_ == 0) return;
  --length_;
  SecureZero(buffer_.Data() + length_ * sizeof(char16_t), sizeof(char16_t));
}

void TypedPassword::Clear() {
  SecureZero(buffer_.Data(), buffer_.Size());
  length_ = 0;
}

void TypedPassword::Sync() {
  // The terminator slot is never part of the text, whatever the other side wrote.
  SecureZero(buffer_.Data() + capacity_ * sizeof(char16_t), sizeof(char16_t));
  length_ = WideView(Buffer()).size();
}

PromptField PasswordBoxDraw(efi::StringId title, uint32_t fieldWidth) {
  if (efi::PostOverrideProtocol* override = Override()) {
    uintptr_t column = 0;
    uintptr_t row = 0;
    override->PasswordBoxDraw(title, fieldWidth, &column, &row);
    return {uint32_t(column), uint32_t(row)};
  }
  TextScreenSelect();
  GopClearScreen();
  ScreenFlush();

  const TextScreenState& screen = EngineScreen();
  const std::u16string titleText = EngineString(title);
  const uint32_t usable = screen.columns - kScreenEdge;
  uint32_t inner = std::max(fieldWidth + kFieldMargin, TextColumns(titleText) + kTitleMargin);
  uint32_t lines = 1;
  if (inner >= usable) {
    lines = (inner + usable - 1) / usable;
    inner = usable;
  }
  const uint32_t top = (screen.rows - (kBoxExtraRows + 1)) / 2;
  const uint32_t left = (screen.columns - inner - kScreenEdge) / 2;
  const uint32_t height = lines + kBoxExtraRows;
  ScreenFillRect(left, top, inner + kScreenEdge, height, kBoxAttribute);
  ScreenDrawFrame(left, top, inner + kScreenEdge, height);
  ScreenWriteLines(left + kTitleIndent, top, uint16_t(inner - kTitleWidthCut), lines, titleText, kBoxAttribute);
  FlushRows(top, top + height - 1);
  return {(screen.columns - inner) / 2 + 1, top + lines + 1};
}

void PasswordMessageShow(uint32_t width, efi::StringId token, PromptField field, bool waitForEnter) {
  if (efi::PostOverrideProtocol* override = Override()) {
    override->PasswordMessageShow(width, token, field.column, field.row, waitForEnter);
    return;
  }
  const std::u16string text = EngineString(token);
  ScreenFillRect(field.column, field.row, width, 1, kBoxAttribute);
  ScreenWriteString(field.column, field.row, text, kBoxAttribute);
  FlushRows(field.row, field.row);
  if (!waitForEnter) return;
  // The console shows the text until Enter; the buffer already holds the blanks.
  ScreenWriteString(field.column, field.row, std::u16string(TextColumns(text), kBlankCell), kBoxAttribute);
  EnterWait();
  EntryFieldDraw(field, width, 0);
}

efi::Status PasswordEntryRead(TypedPassword& typed, PromptField field) {
  typed.Clear();
  if (efi::PostOverrideProtocol* override = Override()) {
    const efi::Status read = override->PasswordEntryRead(typed.Buffer(), typed.Capacity(), field.column, field.row);
    typed.Sync();
    return read;
  }
  EntryFieldDraw(field, typed.Capacity(), 0);
  for (;;) {
    auto key = KeyCodeRead();
    if (!key) return key.status();
    const char16_t c = key->key.unicodeChar;
    if (c == kEnter) {
      ConInReset();
      return status::kSuccess;
    }
    if (key->key.scanCode == efi::scan::kEsc) {
      typed.Clear();
      return status::kAborted;
    }
    if (c == kBackspace) {
      typed.RemoveLast();
    } else if (c >= kFirstPrintable && c <= kLastPrintable) {
      typed.Append(c);
    } else if (c == 0 && key->key.scanCode == efi::scan::kNull) {
      HookDispatch(HookId::HOOK_KEY_REFUSED, HookStub);
    }
    EntryFieldDraw(field, typed.Capacity(), typed.Text().size());
  }
}

SetupAccessLevel PasswordPrompt(uint32_t& tries) {
  TraceDebugMessage(trace_level::kInfo, "Vorn setup: setup password asked for\n");
  SignalProtocolGuid(kPromptStartSignal);
  static_cast<void>(ReportStatusCode(efi::status_code::kProgressCode, kVerifyingPasswordCode));
  HookDispatchWithArgs(HookId::HOOK_POST_KEY_POLL, PostKeyPollHook, 0, 0);
  ConInReset();
  SavedScreenPtr saved = ScreenSave();

  const uint32_t width = std::max(kPasswordFieldColumns, TextColumns(EngineString(strings::kInvalidPassword)));
  const PromptField field = PasswordBoxDraw(strings::kEnterPassword, width);
  const SetupAccessLevel level = PromptLoop(tries, field, width);

  SignalProtocolGuid(kPromptEndSignal);
  ScreenRestore(std::move(saved));
  return level;
}

PasswordHaltState& EnginePasswordHalt() {
  static PasswordHaltState state{HaltInKeyLoop};
  return state;
}

void PasswordFailureHalt() {
  TraceDebugMessage(trace_level::kError, "Vorn setup: wrong password, the system is halted\n");
  EnginePasswordHalt().halt();
}

}  // namespace vorn::engine
