#include "tests/firmware/hii/hii_services.h"

#include "tests/firmware/fault.h"

namespace vorn::testfw {

HiiServices::HiiServices(efi::BootServices& boot)
    : bootTable_(boot),
      boot_(boot),
      database_(boot_),
      strings_(database_, boot_),
      fonts_(strings_, boot_),
      routing_(database_, boot_) {}

efi::Status HiiServices::Install() {
  const std::pair<const efi::Guid*, const void*> protocols[] = {
      {&efi::kHiiDatabaseProtocolGuid, DatabaseProtocol()},
      {&efi::kHiiStringProtocolGuid, StringProtocol()},
      {&efi::kHiiFontProtocolGuid, FontProtocol()},
      {&efi::kHiiConfigRoutingProtocolGuid, RoutingProtocol()},
  };
  for (const auto& [guid, interface] : protocols) {
    const efi::Status s =
        bootTable_.InstallProtocolInterface(&handle_, guid, efi::InterfaceType::Native, const_cast<void*>(interface));
    if (efi::IsError(s)) return s;
  }
  return efi::status::kSuccess;
}

std::unique_ptr<HiiServices, void (*)(HiiServices*)> AttachHiiServices(efi::BootServices& boot) {
  std::unique_ptr<HiiServices, void (*)(HiiServices*)> hii(new HiiServices(boot), [](HiiServices* h) { delete h; });
  if (efi::IsError(hii->Install())) Halt("the HII protocols could not be installed");
  return hii;
}

}  // namespace vorn::testfw
