#include "board/popup_trial.h"

#include <cstdio>
#include <string>
#include <vector>

#include "board/board_settings.h"
#include "board/forms/board_strings.h"
#include "board/trace_route.h"
#include "platform/base/bytes.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/graphics_output.h"
#include "platform/uefi/protocols/post_services.h"

namespace vorn::board {
namespace {

constexpr uint8_t kEntryLength = 8;
constexpr uintptr_t kTimedBoxSeconds = 2;
constexpr uintptr_t kHalfDone = 50;
constexpr uintptr_t kAllDone = 100;
// The progress box is updated until a key comes back through it; each update waits about one key
// poll, so this is a bound of a few minutes, not a pace.
constexpr uint32_t kProgressUpdatesAtMost = 6000;

void Trace(const char* format, unsigned long long a, efi::Status b) {
  char line[120];
  snprintf(line, sizeof line, format, a, static_cast<unsigned long long>(b));
  WriteDebugConsole(line);
}

efi::PostMenuItem MenuItem(efi::StringId token) {
  efi::PostMenuItem item{};
  item.textToken = token;
  item.kind = efi::post_menu_kind::kOrdinary;
  return item;
}

// What the screen shows, pixel by pixel, to tell whether a box left the screen as it found it.
// Empty without a graphics output.
std::vector<efi::BltPixel> ScreenPixels() {
  auto gop = fw::LocateProtocol<efi::GraphicsOutputProtocol>(efi::kGraphicsOutputProtocolGuid);
  if (!gop || (*gop)->mode == nullptr || (*gop)->mode->info == nullptr) return {};
  efi::GraphicsOutputProtocol& screen = **gop;
  const uint32_t width = screen.mode->info->horizontalResolution;
  const uint32_t height = screen.mode->info->verticalResolution;
  std::vector<efi::BltPixel> pixels(size_t{width} * height);
  if (efi::IsError(
          screen.Blt(&screen, pixels.data(), efi::BltOperation::VideoToBltBuffer, 0, 0, 0, 0, width, height, 0)))
    return {};
  return pixels;
}

bool SamePixel(const efi::BltPixel& a, const efi::BltPixel& b) {
  return a.blue == b.blue && a.green == b.green && a.red == b.red;
}

// Traces whether the screen is the one from before a box, and how many pixels differ.
void TraceScreenAfter(const char* box, const std::vector<efi::BltPixel>& before) {
  const std::vector<efi::BltPixel> after = ScreenPixels();
  size_t differing = 0;
  size_t first = 0;
  for (size_t i = 0; i < after.size() && after.size() == before.size(); ++i)
    if (!SamePixel(before[i], after[i]) && differing++ == 0) first = i;
  const char* verdict = before.empty() || after.size() != before.size() ? "unknown"
                        : differing == 0                                ? "restored"
                                                                        : "changed";
  char line[160];
  snprintf(line, sizeof line, "vorn-board: popup trial screen after the %s %s (%zu pixels from %zu)\n", box, verdict,
           differing, first);
  WriteDebugConsole(line);
}

bool IsKey(const efi::PostHotKey& key) { return key.scanCode != 0 || key.character != 0; }

}  // namespace

Result<void> PostMessageTrial() {
  const fw::VariableData stored = TRY(fw::VariableReadAlloc(u"VornPostMessage", kPostMessageTrialGuid));
  auto* services = TRY(fw::LocateProtocol<efi::PostServicesProtocol>(efi::kPostServicesProtocolGuid));
  ByteReader in(stored.bytes());
  std::u16string text;
  while (text.size() < kPostMessageTrialMaxChars) {
    const auto c = in.U16();
    if (!c || *c == 0) break;
    text.push_back(char16_t(*c));
  }
  return Check(services->PostPrintMessage(text.c_str()));
}

Result<void> PopupTrial::Arm(efi::HiiHandle strings) {
  return ArmFor(u"VornPopupTrial", efi::kPostFlowGoingOnSignalGuid, strings);
}

Result<void> PopupTrial::ArmInSetup(efi::HiiHandle strings) {
  inSetup_ = true;
  return ArmFor(u"VornSetupPopupTrial", efi::kSetupEnterSignalGuid, strings);
}

Result<void> PopupTrial::ArmFor(const efi::Char16* variable, const efi::Guid& signal, efi::HiiHandle strings) {
  TRY(fw::VariableReadAlloc(variable, kPopupTrialGuid));
  strings_ = strings;
  event_ = TRY(fw::CreateEvent(efi::event_type::kNotifySignal, efi::tpl::kCallback, Signalled, this));
  return Check(fw::Boot().RegisterProtocolNotify(&signal, event_.get(), &registration_));
}

void EFIAPI PopupTrial::Signalled(efi::Event, void* context) { static_cast<PopupTrial*>(context)->Run(); }

void PopupTrial::Run() {
  if (done_) return;
  auto services = fw::LocateProtocol<efi::PostServicesProtocol>(efi::kPostServicesProtocolGuid);
  if (!services) return;
  done_ = true;
  if (inSetup_)
    RunInSetup(**services);
  else
    RunAtPost(**services);
}

// The boxes the setup draws while it runs; each answer goes to the trace.
void PopupTrial::RunInSetup(efi::PostServicesProtocol& post) {
  WriteDebugConsole("vorn-board: setup popup trial asks yes or no\n");
  uint8_t answer = 0xFF;
  efi::Status status =
      post.PostShowMessageBox(u"Popup trial", u"Keep the new settings?", efi::post_box_type::kYesNo, &answer);
  Trace("vorn-board: setup popup trial yes-no answer %llu status 0x%llX\n", answer, status);

  void* box = nullptr;
  status = post.PostShowProgressBox(efi::post_progress_operation::kOpen, u"Popup trial", u"Checking the devices",
                                    nullptr, 0, &box, nullptr);
  efi::PostHotKey key{};
  for (const uintptr_t done : {kHalfDone, kAllDone}) {
    if (efi::IsError(status)) break;
    status = post.PostShowProgressBox(efi::post_progress_operation::kUpdate, u"Popup trial", u"Checking the devices",
                                      nullptr, done, &box, &key);
    WriteDebugConsole(done == kHalfDone ? "vorn-board: setup popup trial progress half\n"
                                        : "vorn-board: setup popup trial progress all\n");
  }
  if (!efi::IsError(status))
    status =
        post.PostShowProgressBox(efi::post_progress_operation::kClose, nullptr, nullptr, nullptr, 0, &box, nullptr);
  Trace("vorn-board: setup popup trial progress status 0x%llX\n", static_cast<unsigned long long>(status), status);

  efi::PostMenuItem items[] = {MenuItem(text::kUsbDevice), MenuItem(text::kHardDisk), MenuItem(text::kNetwork)};
  uint16_t selection = 0;
  WriteDebugConsole("vorn-board: setup popup trial shows a menu\n");
  status = post.PostShowMenu(strings_, text::kBootDeviceOrder, 0, items, 3, &selection);
  Trace("vorn-board: setup popup trial menu selection %llu status 0x%llX\n", selection, status);
}

void PopupTrial::RunAtPost(efi::PostServicesProtocol& post) {
  WriteDebugConsole("vorn-board: popup trial asks yes or no\n");
  std::vector<efi::BltPixel> before = ScreenPixels();
  uint8_t answer = 0xFF;
  efi::Status status =
      post.PostShowMessageBox(u"Popup trial", u"Keep the new settings?", efi::post_box_type::kYesNo, &answer);
  Trace("vorn-board: popup trial yes-no answer %llu status 0x%llX\n", answer, status);
  TraceScreenAfter("yes-no box", before);

  before = ScreenPixels();
  void* box = nullptr;
  status = post.PostShowProgressBox(efi::post_progress_operation::kOpen, u"Popup trial", u"Checking the devices",
                                    u"Please wait", 0, &box, nullptr);
  efi::PostHotKey key{};
  if (!efi::IsError(status)) {
    WriteDebugConsole("vorn-board: popup trial shows a progress box\n");
    for (uint32_t update = 0; update < kProgressUpdatesAtMost && !IsKey(key); ++update) {
      const uintptr_t percent = update < kHalfDone ? update : kHalfDone;
      post.PostShowProgressBox(efi::post_progress_operation::kUpdate, nullptr,
                               percent < kHalfDone ? nullptr : u"Half of them", nullptr, percent, &box, &key);
    }
    Trace("vorn-board: popup trial progress key 0x%llX status 0x%llX\n", key.character, status);
    post.PostShowProgressBox(efi::post_progress_operation::kUpdate, nullptr, u"All of them", nullptr, kAllDone, &box,
                             nullptr);
    status =
        post.PostShowProgressBox(efi::post_progress_operation::kClose, nullptr, nullptr, nullptr, 0, &box, nullptr);
  }
  Trace("vorn-board: popup trial progress status 0x%llX\n", static_cast<unsigned long long>(status), status);
  TraceScreenAfter("progress box", before);

  efi::PostMenuItem items[] = {MenuItem(text::kUsbDevice), MenuItem(text::kHardDisk), MenuItem(text::kNetwork)};
  uint16_t selection = 0;
  WriteDebugConsole("vorn-board: popup trial shows a menu\n");
  before = ScreenPixels();
  status = post.PostShowMenu(strings_, text::kBootDeviceOrder, 0, items, 3, &selection);
  Trace("vorn-board: popup trial menu selection %llu status 0x%llX\n", selection, status);
  TraceScreenAfter("menu", before);

  efi::Char16 secret[kEntryLength + 1] = {};
  efi::TextEntryField field{};
  field.labelToken = text::kAdministratorPassword;
  field.maximumLength = kEntryLength;
  field.characterClass = efi::text_entry_class::kAny;
  field.hidden = 1;
  field.result = secret;
  WriteDebugConsole("vorn-board: popup trial asks for a password\n");
  before = ScreenPixels();
  status = post.PostShowTextEntry(strings_, text::kSecurity, &field, 1, nullptr);
  TraceScreenAfter("text entry", before);
  size_t length = 0;
  while (length < kEntryLength && secret[length] != 0) ++length;
  // The text itself stays out of the trace: only how long it was.
  Trace("vorn-board: popup trial entry length %llu status 0x%llX\n", length, status);
  for (efi::Char16& c : secret) c = 0;

  efi::Event timer = nullptr;
  status = post.PostShowTimedInfoBox(u"Popup trial", u"This notice closes by itself", kTimedBoxSeconds, &timer);
  Trace("vorn-board: popup trial timed box status 0x%llX\n", static_cast<unsigned long long>(status), status);
}

}  // namespace vorn::board
