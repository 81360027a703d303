// A driver for tests whose settings other code reaches through HII: a handle with a device path
// and Config Access that answers from buffer stores it keeps in memory, the way drivers answer
// for their varstores, and records every call. A test may replace any of its three answers.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/uefi/protocols/hii.h"
#include "tests/firmware/device_paths.h"

namespace vorn::testfw {

class Machine;

class ConfigAccessDriver {
 public:
  // Installs the device path and Config Access on a new handle of the machine.
  ConfigAccessDriver(Machine& machine, DevicePathBytes path);
  // Removes the package lists it published and its protocols.
  ~ConfigAccessDriver();
  ConfigAccessDriver(const ConfigAccessDriver&) = delete;
  ConfigAccessDriver& operator=(const ConfigAccessDriver&) = delete;

  efi::Handle Handle() const { return handle_; }
  const DevicePathBytes& Path() const { return path_; }
  const efi::HiiConfigAccessProtocol* Protocol() const { return &access_.protocol; }

  // A buffer store it answers for; the bytes are the store's current contents.
  std::vector<uint8_t>& AddStore(const efi::Guid& guid, std::u16string name, std::vector<uint8_t> bytes);
  std::vector<uint8_t>& Store(const efi::Guid& guid, std::u16string_view name);
  // The routing header of one of its stores, as the engine must build it.
  std::u16string Header(const efi::Guid& guid, std::u16string_view name) const;

  // A package list with this driver's handle, so the database adds its device path package.
  Result<efi::HiiHandle> Publish(const std::vector<uint8_t>& packageList);

  // Replacements for the answers; the defaults serve the stores (Callback: EFI_UNSUPPORTED).
  std::function<efi::Status(const efi::Char16* request, efi::Char16** progress, efi::Char16** results)> extract;
  std::function<efi::Status(const efi::Char16* configuration, efi::Char16** progress)> route;
  std::function<efi::Status(efi::BrowserAction action, efi::QuestionId question, uint8_t type, efi::IfrTypeValue* value,
                            efi::BrowserActionRequest* request)>
      callback;

  struct CallbackRecord {
    efi::BrowserAction action;
    efi::QuestionId question;
    uint8_t type;
    efi::IfrTypeValue value;
  };
  // What it was asked, in order; a null request is recorded as an empty one.
  std::vector<std::u16string> extractRequests;
  std::vector<std::u16string> routedConfigs;
  std::vector<CallbackRecord> callbacks;

  // The default answers, for replacements that add to them.
  efi::Status ServeExtract(const efi::Char16* request, efi::Char16** progress, efi::Char16** results);
  efi::Status ServeRoute(const efi::Char16* configuration, efi::Char16** progress);

 private:
  struct Calls;
  struct StoreRecord {
    efi::Guid guid;
    std::u16string name;
    std::vector<uint8_t> bytes;
  };
  StoreRecord* FindStore(const efi::Guid& guid, std::u16string_view name);

  struct Access {
    efi::HiiConfigAccessProtocol protocol;
    ConfigAccessDriver* owner;
  };
  Machine& machine_;
  DevicePathBytes path_;
  Access access_;
  efi::Handle handle_ = nullptr;
  std::deque<StoreRecord> stores_;  // grows without moving, so references handed out stay valid
  std::vector<efi::HiiHandle> published_;
};

}  // namespace vorn::testfw
