#include "forms/browser/setup_enter.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/boot/boot_neighbours.h"
#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/hii/languages.h"
#include "core/hooks/hook_table.h"
#include "core/passwords/setup_password_checks.h"
#include "core/post/post_flow.h"
#include "core/post/post_links.h"
#include "core/util/events.h"
#include "core/util/text.h"
#include "forms/browser/form_browser.h"
#include "forms/browser/form_display.h"
#include "forms/text/screen_layout.h"
#include "platform/base/format.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/misc.h"
#include "platform/uefi/protocols/post_services.h"
#include "resources/string_tokens.h"

namespace vorn::engine {
namespace {

// A progress code: the boot-service driver subclass of DXE software, entering the user's setup.
constexpr uint32_t kProgressCode = 0x00000001;
constexpr uint32_t kUserSetupProgress = 0x03050007;

void ReportSetupProgress() {
  auto statusCode = fw::LocateProtocol<efi::StatusCodeRuntimeProtocol>(efi::kStatusCodeRuntimeProtocolGuid);
  if (statusCode) (*statusCode)->ReportStatusCode(kProgressCode, kUserSetupProgress, 0, nullptr, nullptr);
}

bool FrontEndShown(PostStatus status) { return status == PostStatus::InSetup || status == PostStatus::FrontEndRunning; }

// The language codes of a package's list ("en-US;fr-FR"), one at a time.
std::vector<std::string> LanguagesOf(const std::string& list) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at <= list.size()) {
    const size_t end = std::min(list.find(';', at), list.size());
    if (end > at) out.push_back(list.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// The string in exactly that language: the lines are formatted language by language, so a
// fallback to another language's text would be formatted under the wrong language.
std::optional<std::u16string> ExactString(efi::HiiHandle handle, efi::StringId token, const std::string& language) {
  efi::HiiStringProtocol* strings = Hii().string;
  if (strings == nullptr) return std::nullopt;
  uintptr_t size = 0;
  if (strings->GetString(strings, language.c_str(), handle, token, nullptr, &size, nullptr) != status::kBufferTooSmall)
    return std::nullopt;
  std::u16string text(size / sizeof(char16_t), u'\0');
  if (efi::IsError(strings->GetString(strings, language.c_str(), handle, token, text.data(), &size, nullptr)))
    return std::nullopt;
  text.resize(WideView(text.c_str()).size());
  return text;
}

bool FormatInto(efi::HiiHandle handle, efi::StringId token, const std::string& language, bool versionLine) {
  const auto format = ExactString(handle, token, language);
  if (!format) return false;
  const uint16_t year = BuildYearBcd();
  const std::u16string text =
      versionLine ? WideFormat(*format, kFirmwareVersion.major, kFirmwareVersion.minor, kFirmwareVersion.build, year)
                  : WideFormat(*format, year);
  HiiSetOrAddString(handle, token, std::u16string(language.begin(), language.end()), text);
  return true;
}

}  // namespace

uint16_t BuildYearBcd() {
  constexpr unsigned kBitsPerDigit = 4;
  uint16_t bcd = 0;
  for (char digit : std::string_view(kBuildYear)) bcd = uint16_t((bcd << kBitsPerDigit) | unsigned(digit - '0'));
  return bcd;
}

void SetupEnterNotify() {
  FormBrowserState& browser = EngineFormBrowser();
  if (browser.setupEnterDone) return;
  browser.setupEnterDone = true;
  SignalProtocolGuid(efi::kSetupEnterSignalGuid);
  HookDispatch(HookId::HOOK_SETUP_ENTER, SetupEnterPasswordCheck);
  if (FrontEndShown(EnginePostFlow().status))
    if (auto* setMode = EngineDisplayLinks().setVideoMode) setMode();
  SignalProtocolGuid(efi::kSetupEnterSignalGuid);
  ReportSetupProgress();
}

void VersionStringsFormat() {
  const efi::HiiHandle own = EngineHiiHandle();
  if (own == nullptr) return;
  const auto list = HiiGetPackageLanguages(own);
  if (!list) return;
  for (const std::string& language : LanguagesOf(*list)) {
    if (!FormatInto(own, strings::kVersionLine, language, true)) return;
    if (!FormatInto(own, strings::kSetupTitleLine, language, false)) return;
  }
}

void SetupEnterBootLink() {
  BootNeighbours& neighbours = EngineBootNeighbours();
  neighbours.setupEnterNotify = SetupEnterNotify;
  neighbours.screenLayoutInit = ui::ScreenLayoutInit;
  // POST formats the lines once the language list stands, so every screen shows the numbers.
  EnginePostLinks().versionStringsFormat = VersionStringsFormat;
}

}  // namespace vorn::engine
