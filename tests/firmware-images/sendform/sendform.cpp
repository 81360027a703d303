// An application that shows a form of its own through the Form Browser2 protocol, as a driver's
// configuration tool or an operating system's loader would: it publishes a small package list (one
// form with a subtitle and two texts, English strings), calls SendForm with that list alone, and
// tells the trace what SendForm returned before it goes back to the boot manager.
#include <cstdio>
#include <cstring>
#include <vector>

#include "board/forms/string_package.h"
#include "platform/ifr/ifr_builder.h"
#include "platform/runtime/image_main.h"
#include "platform/services/firmware.h"
#include "platform/services/status_code.h"
#include "platform/uefi/protocols/hii.h"

using namespace vorn;

namespace {

constexpr efi::Guid kFormSetGuid = {0x3E1C7A52, 0x9D04, 0x4F6B, {0x8A, 0x17, 0x52, 0xC9, 0x0E, 0x6D, 0xB3, 0x41}};
constexpr efi::FormId kFormId = 0x7A51;
constexpr size_t kLineSize = 128;

enum Token : efi::StringId {
  kLanguageName = 1,
  kTitle,
  kSubtitle,
  kFirstLine,
  kSecondLine,
};
constexpr board::TokenText kEnglish[] = {
    {kLanguageName, u"English"},
    {kTitle, u"SendForm trial"},
    {kSubtitle, u"A form of the trial application"},
    {kFirstLine, u"Only this form is shown"},
    {kSecondLine, u"Escape returns to the application"},
};

void Trace(const char* text) { static_cast<void>(ReportDebugText(text)); }

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> FormsPackage() {
  ifr::IfrBuilder ifr;
  ifr.FormSet({.guid = kFormSetGuid, .title = kTitle}, [&] {
    ifr.Form({.id = kFormId, .title = kTitle}, [&] {
      ifr.Subtitle(kSubtitle);
      ifr.Text(kFirstLine);
      ifr.Text(kSecondLine);
    });
  });
  return ifr.Package();
}

std::vector<uint8_t> PackageList() {
  std::vector<uint8_t> out(sizeof(efi::HiiPackageListHeader));
  Append(out, FormsPackage());
  Append(out, board::StringPackage("en-US", kLanguageName, kEnglish));
  const efi::HiiPackageHeader end{efi::PackageHeaderWord(sizeof(efi::HiiPackageHeader), efi::package_type::kEnd)};
  const auto* endBytes = reinterpret_cast<const uint8_t*>(&end);
  out.insert(out.end(), endBytes, endBytes + sizeof end);
  const efi::HiiPackageListHeader header{kFormSetGuid, uint32_t(out.size())};
  std::memcpy(out.data(), &header, sizeof header);
  return out;
}

}  // namespace

efi::Status VornApplicationMain(efi::Handle image, efi::SystemTable*) {
  auto database = fw::LocateProtocol<efi::HiiDatabaseProtocol>(efi::kHiiDatabaseProtocolGuid);
  auto browser = fw::LocateProtocol<efi::FormBrowser2Protocol>(efi::kFormBrowser2ProtocolGuid);
  if (!database || !browser) {
    Trace("vorn-sendform: no HII database or form browser\n");
    return efi::status::kNotFound;
  }
  const std::vector<uint8_t> list = PackageList();
  efi::HiiHandle handle = nullptr;
  const efi::Status added = (*database)->NewPackageList(
      *database, reinterpret_cast<const efi::HiiPackageListHeader*>(list.data()), image, &handle);
  if (efi::IsError(added)) {
    Trace("vorn-sendform: the package list was refused\n");
    return added;
  }
  Trace("vorn-sendform: calling SendForm\n");
  efi::BrowserActionRequest request = 0;
  const efi::Status shown = (*browser)->SendForm(*browser, &handle, 1, nullptr, 0, nullptr, &request);
  char line[kLineSize];
  snprintf(line, sizeof line, "vorn-sendform: SendForm returned 0x%llX with action %llu\n",
           static_cast<unsigned long long>(shown), static_cast<unsigned long long>(request));
  Trace(line);
  static_cast<void>((*database)->RemovePackageList(*database, handle));
  return efi::status::kSuccess;
}
