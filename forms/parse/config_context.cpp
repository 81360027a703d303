#include "forms/parse/config_context.h"

#include <array>

#include "core/hii/hii_protocols.h"
#include "platform/services/firmware.h"

namespace vorn::engine {
namespace {

struct ContextStack {
  std::array<ConfigContext, kConfigContextDepth> entries{};
  size_t depth = 0;
};

ContextStack& Contexts() {
  static ContextStack stack;
  return stack;
}

efi::DevicePathToTextProtocol*& DevicePathText() {
  static efi::DevicePathToTextProtocol* protocol = nullptr;
  return protocol;
}

}  // namespace

void ConfigContextPush(efi::HiiHandle handle, uint32_t variableIndex) {
  if (handle == nullptr) {
    ConfigContextPop();
    return;
  }
  ContextStack& stack = Contexts();
  if (stack.depth == kConfigContextDepth) {
    std::copy(stack.entries.begin() + 1, stack.entries.end(), stack.entries.begin());
    --stack.depth;
  }
  stack.entries[stack.depth++] = {handle, variableIndex};
}

void ConfigContextPop() {
  ContextStack& stack = Contexts();
  if (stack.depth > 0) --stack.depth;
}

ConfigContext CurrentConfigContext() {
  const ContextStack& stack = Contexts();
  return stack.depth == 0 ? ConfigContext{} : stack.entries[stack.depth - 1];
}

Result<const efi::DevicePathProtocol*> HiiHandleDevicePath(efi::HiiHandle handle) {
  efi::HiiDatabaseProtocol* database = Hii().database;
  if (database == nullptr) return Fail(status::kNotReady);
  efi::Handle driver = nullptr;
  TRY_STATUS(database->GetPackageListHandle(database, handle, &driver));
  return static_cast<const efi::DevicePathProtocol*>(
      TRY(fw::HandleProtocol<efi::DevicePathProtocol>(driver, efi::kDevicePathProtocolGuid)));
}

Result<std::u16string> DevicePathToTextCached(const efi::DevicePathProtocol* path) {
  efi::DevicePathToTextProtocol*& protocol = DevicePathText();
  if (protocol == nullptr)
    protocol = TRY(fw::LocateProtocol<efi::DevicePathToTextProtocol>(efi::kDevicePathToTextProtocolGuid));
  efi::Char16* text = protocol->ConvertDevicePathToText(path, false, false);
  if (text == nullptr) return Fail(status::kOutOfResources);
  std::u16string out(text);
  fw::PoolFree(text);
  return out;
}

void ResetDevicePathText() { DevicePathText() = nullptr; }

}  // namespace vorn::engine
