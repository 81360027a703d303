// The HII services of the in-memory firmware: database, strings, fonts and configuration routing,
// installed together on one handle as real firmware installs them. A machine made with
// Options::withHii owns one (Machine::Hii()).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/uefi/protocols/hii.h"
#include "tests/firmware/hii/config_routing.h"
#include "tests/firmware/hii/database.h"
#include "tests/firmware/hii/font.h"
#include "tests/firmware/hii/strings.h"

namespace vorn::testfw {

class HiiServices {
 public:
  explicit HiiServices(efi::BootServices& boot);
  HiiServices(const HiiServices&) = delete;
  HiiServices& operator=(const HiiServices&) = delete;

  // Installs the four protocols on a new handle.
  efi::Status Install();
  efi::Handle Handle() const { return handle_; }

  HiiDatabase& Database() { return database_; }
  HiiStrings& Strings() { return strings_; }
  HiiFonts& Fonts() { return fonts_; }
  ConfigRouting& Routing() { return routing_; }

  const efi::HiiDatabaseProtocol* DatabaseProtocol() const { return database_.Protocol(); }
  const efi::HiiStringProtocol* StringProtocol() const { return strings_.Protocol(); }
  const efi::HiiFontProtocol* FontProtocol() const { return fonts_.Protocol(); }
  const efi::HiiConfigRoutingProtocol* RoutingProtocol() const { return routing_.Protocol(); }

  // Shortcuts for tests.
  Result<efi::HiiHandle> Add(const std::vector<uint8_t>& packageList, efi::Handle driver = nullptr) {
    return database_.NewPackageList(packageList, driver);
  }
  Result<std::u16string> String(efi::HiiHandle list, efi::StringId id, std::string_view language = "en-US") const {
    return strings_.Get(list, id, language);
  }

 private:
  efi::BootServices& bootTable_;
  BootCalls boot_;
  HiiDatabase database_;
  HiiStrings strings_;
  HiiFonts fonts_;
  ConfigRouting routing_;
  efi::Handle handle_ = nullptr;
};

// Made and installed for a machine; the deleter lets the machine hold it by declaration alone.
std::unique_ptr<HiiServices, void (*)(HiiServices*)> AttachHiiServices(efi::BootServices& boot);

}  // namespace vorn::testfw
