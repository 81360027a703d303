#include "tests/firmware/hii/config_access_driver.h"

#include <gtest/gtest.h>

#include "platform/uefi/protocols/device_path.h"
#include "tests/firmware/fault.h"
#include "tests/firmware/hii/config_routing.h"
#include "tests/firmware/hii/config_text.h"
#include "tests/firmware/hii/hii_services.h"
#include "tests/firmware/machine.h"

namespace vorn::testfw {
namespace {

std::u16string WholeStore(std::u16string header, size_t size) {
  header += config::kOffsetField;
  header += u"0";
  header += config::kWidthField;
  header += config::NumberText(size);
  return header;
}

}  // namespace

struct ConfigAccessDriver::Calls {
  static ConfigAccessDriver& Self(const efi::HiiConfigAccessProtocol* self) {
    return *reinterpret_cast<const Access*>(self)->owner;
  }

  static efi::Status EFIAPI ExtractConfig(const efi::HiiConfigAccessProtocol* self, const efi::Char16* request,
                                          efi::Char16** progress, efi::Char16** results) {
    ConfigAccessDriver& driver = Self(self);
    driver.extractRequests.emplace_back(config::Terminated(request));
    if (driver.extract) return driver.extract(request, progress, results);
    return driver.ServeExtract(request, progress, results);
  }

  static efi::Status EFIAPI RouteConfig(const efi::HiiConfigAccessProtocol* self, const efi::Char16* configuration,
                                        efi::Char16** progress) {
    ConfigAccessDriver& driver = Self(self);
    driver.routedConfigs.emplace_back(config::Terminated(configuration));
    if (driver.route) return driver.route(configuration, progress);
    return driver.ServeRoute(configuration, progress);
  }

  static efi::Status EFIAPI Callback(const efi::HiiConfigAccessProtocol* self, efi::BrowserAction action,
                                     efi::QuestionId question, uint8_t type, efi::IfrTypeValue* value,
                                     efi::BrowserActionRequest* request) {
    ConfigAccessDriver& driver = Self(self);
    CallbackRecord record{action, question, type, {}};
    if (value != nullptr) record.value = *value;
    driver.callbacks.push_back(record);
    if (driver.callback) return driver.callback(action, question, type, value, request);
    return efi::status::kUnsupported;
  }
};

ConfigAccessDriver::ConfigAccessDriver(Machine& machine, DevicePathBytes path)
    : machine_(machine),
      path_(std::move(path)),
      access_{{Calls::ExtractConfig, Calls::RouteConfig, Calls::Callback}, this} {
  EXPECT_EQ(machine_.Install(&handle_, efi::kDevicePathProtocolGuid, path_.data()), efi::status::kSuccess);
  EXPECT_EQ(machine_.Install(&handle_, efi::kHiiConfigAccessProtocolGuid, &access_.protocol), efi::status::kSuccess);
}

ConfigAccessDriver::~ConfigAccessDriver() {
  for (efi::HiiHandle list : published_)
    if (machine_.Hii().Database().Find(list)) (void)machine_.Hii().Database().RemovePackageList(list);
  machine_.Uninstall(handle_, efi::kHiiConfigAccessProtocolGuid, &access_.protocol);
  machine_.Uninstall(handle_, efi::kDevicePathProtocolGuid, path_.data());
}

std::vector<uint8_t>& ConfigAccessDriver::AddStore(const efi::Guid& guid, std::u16string name,
                                                   std::vector<uint8_t> bytes) {
  stores_.push_back({guid, std::move(name), std::move(bytes)});
  return stores_.back().bytes;
}

ConfigAccessDriver::StoreRecord* ConfigAccessDriver::FindStore(const efi::Guid& guid, std::u16string_view name) {
  for (StoreRecord& store : stores_)
    if (store.guid == guid && store.name == name) return &store;
  return nullptr;
}

std::vector<uint8_t>& ConfigAccessDriver::Store(const efi::Guid& guid, std::u16string_view name) {
  StoreRecord* store = FindStore(guid, name);
  if (store == nullptr) Halt("ConfigAccessDriver::Store of a store it does not have");
  return store->bytes;
}

std::u16string ConfigAccessDriver::Header(const efi::Guid& guid, std::u16string_view name) const {
  return config::Header(guid, name, path_);
}

Result<efi::HiiHandle> ConfigAccessDriver::Publish(const std::vector<uint8_t>& packageList) {
  const efi::HiiHandle list = TRY(machine_.Hii().Database().NewPackageList(packageList, handle_));
  published_.push_back(list);
  return list;
}

// Without a request every store is answered whole; a request of a header alone asks for the
// whole store too.
efi::Status ConfigAccessDriver::ServeExtract(const efi::Char16* request, efi::Char16** progress,
                                             efi::Char16** results) {
  if (progress == nullptr || results == nullptr) return efi::status::kInvalidParameter;
  *progress = const_cast<efi::Char16*>(request);
  std::u16string answer;
  if (request == nullptr) {
    for (const StoreRecord& store : stores_) {
      if (store.bytes.empty()) continue;
      const ConfigOutcome one =
          BlockToConfigText(WholeStore(Header(store.guid, store.name), store.bytes.size()), store.bytes);
      if (!answer.empty()) answer += u'&';
      answer += one.text;
    }
  } else {
    const config::Text text = config::Terminated(request);
    const auto header = config::ParseHeader(text);
    if (!header) return efi::status::kInvalidParameter;
    StoreRecord* store = FindStore(header->guid, header->name);
    if (store == nullptr || header->path != path_) return efi::status::kNotFound;
    std::u16string asked(text);
    if (header->length == text.size()) asked = WholeStore(asked, store->bytes.size());
    const ConfigOutcome outcome = BlockToConfigText(asked, store->bytes);
    if (efi::IsError(outcome.status)) {
      *progress = const_cast<efi::Char16*>(request + std::min(outcome.progress, text.size()));
      return outcome.status;
    }
    answer = outcome.text;
    *progress = const_cast<efi::Char16*>(request + text.size());
  }
  *results = BootCalls(*machine_.System()->bootServices).CopyText(answer);
  return *results == nullptr ? efi::status::kOutOfResources : efi::status::kSuccess;
}

efi::Status ConfigAccessDriver::ServeRoute(const efi::Char16* configuration, efi::Char16** progress) {
  if (configuration == nullptr || progress == nullptr) return efi::status::kInvalidParameter;
  *progress = const_cast<efi::Char16*>(configuration);
  const config::Text text = config::Terminated(configuration);
  const auto header = config::ParseHeader(text);
  if (!header) return efi::status::kInvalidParameter;
  StoreRecord* store = FindStore(header->guid, header->name);
  if (store == nullptr || header->path != path_) return efi::status::kNotFound;
  uintptr_t size = store->bytes.size();
  const ConfigOutcome outcome = ConfigToBlockBytes(text, store->bytes.data(), &size);
  *progress = const_cast<efi::Char16*>(configuration + outcome.progress);
  return outcome.status;
}

}  // namespace vorn::testfw
