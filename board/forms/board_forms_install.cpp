#include "board/forms/board_forms_install.h"

#include <algorithm>
#include <vector>

#include "board/forms/board_forms.h"
#include "board/oc_profile.h"
#include "platform/services/firmware.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/device_path.h"

namespace vorn::board {
namespace {

// The vendor node that names the board's forms driver.
constexpr efi::Guid kBoardFormsDriverGuid = {
    0x5C1F2A77, 0x3B0E, 0x4D41, {0x9A, 0x61, 0x0B, 0x7E, 0x2C, 0x44, 0xD1, 0x08}};
constexpr uint8_t kHardwareVendorSubtype = 0x04;

struct __attribute__((packed)) VendorPath {
  efi::DevicePathProtocol vendor;
  efi::Guid guid;
  efi::DevicePathProtocol end;
};
static_assert(sizeof(VendorPath) == 24);

constexpr uint16_t kVendorNodeSize = sizeof(efi::DevicePathProtocol) + sizeof(efi::Guid);
constexpr uint16_t kEndNodeSize = sizeof(efi::DevicePathProtocol);

VendorPath MakePath() {
  VendorPath path{};
  path.vendor.type = efi::device_path::kHardware;
  path.vendor.subType = kHardwareVendorSubtype;
  path.vendor.length[0] = uint8_t(kVendorNodeSize);
  path.guid = kBoardFormsDriverGuid;
  path.end.type = efi::device_path::kEnd;
  path.end.subType = efi::device_path::kEndEntire;
  path.end.length[0] = uint8_t(kEndNodeSize);
  return path;
}

VendorPath gPath = MakePath();

Result<efi::HiiConfigRoutingProtocol*> Routing() {
  return fw::LocateProtocol<efi::HiiConfigRoutingProtocol>(efi::kHiiConfigRoutingProtocolGuid);
}

// The stored "Setup", or zeros of its size while it was never written.
std::vector<uint8_t> ReadSetup() {
  std::vector<uint8_t> bytes(kSetupVariableSize, 0);
  if (auto stored = fw::VariableReadAlloc(kSetupVariableName, kSetupVariableGuid)) {
    const Bytes value = stored->bytes();
    std::copy(value.begin(), value.begin() + std::min(value.size(), bytes.size()), bytes.begin());
  }
  return bytes;
}

efi::Status EFIAPI ExtractConfig(const efi::HiiConfigAccessProtocol*, const efi::Char16* request,
                                 efi::Char16** progress, efi::Char16** results) {
  if (request == nullptr || progress == nullptr || results == nullptr) return status::kInvalidParameter;
  auto routing = Routing();
  if (!routing) return routing.status();
  const std::vector<uint8_t> setup = ReadSetup();
  return (*routing)->BlockToConfig(*routing, request, setup.data(), setup.size(), results, progress);
}

efi::Status EFIAPI RouteConfig(const efi::HiiConfigAccessProtocol*, const efi::Char16* configuration,
                               efi::Char16** progress) {
  if (configuration == nullptr || progress == nullptr) return status::kInvalidParameter;
  auto routing = Routing();
  if (!routing) return routing.status();
  std::vector<uint8_t> setup = ReadSetup();
  uintptr_t size = setup.size();
  const efi::Status converted = (*routing)->ConfigToBlock(*routing, configuration, setup.data(), &size, progress);
  if (efi::IsError(converted)) return converted;
  constexpr uint32_t kSetupAttributes = efi::variable_attribute::kNonVolatile |
                                        efi::variable_attribute::kBootServiceAccess |
                                        efi::variable_attribute::kRuntimeAccess;
  return fw::VariableWrite(kSetupVariableName, kSetupVariableGuid, kSetupAttributes, Bytes(setup.data(), setup.size()))
      .status();
}

// The one question the board answers for itself: choosing "O.C. Profile" runs the profile page,
// which returns once the user leaves it.
efi::Status EFIAPI Callback(const efi::HiiConfigAccessProtocol*, efi::BrowserAction action, efi::QuestionId question,
                            uint8_t, efi::IfrTypeValue*, efi::BrowserActionRequest* request) {
  if (action != efi::browser_action::kChanging || question != kOcProfileQuestion) return status::kUnsupported;
  if (request != nullptr) *request = efi::browser_request::kNone;
  (void)OcProfileLaunch();
  return status::kSuccess;
}

efi::HiiConfigAccessProtocol gAccess = {ExtractConfig, RouteConfig, Callback};

}  // namespace

Result<efi::HiiHandle> BoardFormsInstall() {
  efi::Handle driver = nullptr;
  TRY_STATUS(fw::Boot().InstallMultipleProtocolInterfaces(&driver, &efi::kDevicePathProtocolGuid, &gPath,
                                                          &efi::kHiiConfigAccessProtocolGuid, &gAccess, nullptr));
  auto* database = TRY(fw::LocateProtocol<efi::HiiDatabaseProtocol>(efi::kHiiDatabaseProtocolGuid));
  const std::vector<uint8_t> list = BoardFormsPackageList();
  efi::HiiHandle handle = nullptr;
  TRY_STATUS(database->NewPackageList(database, reinterpret_cast<const efi::HiiPackageListHeader*>(list.data()), driver,
                                      &handle));
  return handle;
}

}  // namespace vorn::board
