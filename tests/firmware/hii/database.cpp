#include "tests/firmware/hii/database.h"

#include <algorithm>
#include <cstring>

#include "platform/uefi/protocols/device_path.h"
#include "tests/firmware/hii/config_text.h"

namespace vorn::testfw {
namespace {

namespace pt = efi::package_type;
namespace notify = efi::hii_notify;

// Handles are opaque to their users; these never point at anything, so a use as a pointer faults.
constexpr uintptr_t kListHandleBase = 0x4B110000;
constexpr uintptr_t kNotifyHandleBase = 0x4B570000;
constexpr uintptr_t kHandleStep = 0x10;
constexpr size_t kPackageHeaderSize = sizeof(efi::HiiPackageHeader);

struct ParsedList {
  efi::Guid guid;
  std::vector<PackagePtr> packages;
};

Result<PackagePtr> ParsePackage(Bytes whole) {
  ByteReader in(whole);
  auto package = std::make_shared<HiiPackage>();
  package->type = efi::HiiPackageHeader{TRY(in.U32())}.Type();
  package->bytes.assign(whole.begin(), whole.end());
  switch (package->type) {
    case pt::kAll: return Fail(status::kInvalidParameter);
    case pt::kGuid: package->guid = TRY(in.Guid()); break;
    case pt::kStrings: package->strings = TRY(StringPackage::Parse(whole)); break;
    case pt::kDevicePath:
      if (config::DevicePathSize(whole.subspan(kPackageHeaderSize)) == 0) return Fail(status::kInvalidParameter);
      break;
    default: break;
  }
  return package;
}

// Two string packages of one language would give one id two texts; real firmware refuses them.
Result<void> CheckLanguages(const std::vector<PackagePtr>& packages) {
  std::vector<std::string_view> seen;
  size_t devicePaths = 0;
  for (const PackagePtr& p : packages) {
    if (p->type == pt::kDevicePath && ++devicePaths > 1) return Fail(status::kInvalidParameter);
    if (!p->strings) continue;
    if (std::find(seen.begin(), seen.end(), p->strings->Primary()) != seen.end()) return Fail(status::kUnsupported);
    seen.push_back(p->strings->Primary());
  }
  return Ok();
}

Result<ParsedList> WalkList(Bytes list) {
  ByteReader in(list);
  ParsedList out{};
  const auto header = TRY(in.Struct<efi::HiiPackageListHeader>());
  out.guid = header.packageListGuid;
  for (;;) {
    const Bytes rest = in.Peek();
    const efi::HiiPackageHeader package{TRY(in.U32())};
    if (package.Type() == pt::kEnd) break;
    if (package.Length() < kPackageHeaderSize || package.Length() > rest.size()) return Fail(status::kInvalidParameter);
    TRY(in.Skip(package.Length() - kPackageHeaderSize));
    out.packages.push_back(TRY(ParsePackage(rest.first(package.Length()))));
  }
  TRY(CheckLanguages(out.packages));
  return out;
}

// Every fault of a list's bytes is EFI_INVALID_PARAMETER, except a language given twice.
Result<ParsedList> ParseList(Bytes list) {
  auto parsed = WalkList(list);
  if (!parsed.ok() && parsed.status() != status::kUnsupported) return Fail(status::kInvalidParameter);
  return parsed;
}

PackagePtr PathPackageOf(Bytes path) {
  auto package = std::make_shared<HiiPackage>();
  package->type = pt::kDevicePath;
  ByteWriter<std::vector<uint8_t>> out(package->bytes);
  out.U32(efi::PackageHeaderWord(uint32_t(kPackageHeaderSize + path.size()), pt::kDevicePath));
  out.Raw(path.data(), path.size());
  return package;
}

Bytes ListBytes(const efi::HiiPackageListHeader* list) { return AsBytes(list, list->packageLength); }

}  // namespace

// ---- Package lists ----------------------------------------------------------------------------

bool HiiPackageList::Has(uint8_t type, const efi::Guid* guid) const {
  return std::any_of(packages.begin(), packages.end(), [&](const PackagePtr& p) {
    return p->type == type && (guid == nullptr || (p->guid && *p->guid == *guid));
  });
}

HiiPackage* HiiPackageList::StringsFor(std::string_view language) const {
  for (const PackagePtr& p : packages)
    if (p->strings && p->strings->Speaks(language)) return p.get();
  return nullptr;
}

std::vector<HiiPackage*> HiiPackageList::StringPackages() const {
  std::vector<HiiPackage*> out;
  for (const PackagePtr& p : packages)
    if (p->strings) out.push_back(p.get());
  return out;
}

std::vector<uint8_t> HiiPackageList::Export() const {
  std::vector<uint8_t> out;
  ByteWriter<std::vector<uint8_t>> w(out);
  w.Guid(guid);
  w.U32(0);  // the length, known at the end
  for (const PackagePtr& p : packages) w.Raw(p->bytes.data(), p->bytes.size());
  w.U32(efi::PackageHeaderWord(uint32_t(kPackageHeaderSize), pt::kEnd));
  const uint32_t length = uint32_t(out.size());
  std::memcpy(out.data() + offsetof(efi::HiiPackageListHeader, packageLength), &length, sizeof length);
  return out;
}

// ---- Notifications ------------------------------------------------------------------------------

struct HiiDatabase::Registration {
  efi::Handle handle;
  uint8_t type;
  std::optional<efi::Guid> guid;
  efi::HiiDatabaseNotify notify;
  efi::HiiDatabaseNotifyType kind;
  bool active = true;
};

// One registration is one kind of notification: real firmware compares the kind for equality,
// so a registration for several kinds at once is never called, here as there.
void HiiDatabase::Notify(efi::HiiDatabaseNotifyType kind, const HiiPackageList& list, const PackagePtr& package) {
  const auto snapshot = notifications_;  // callbacks may register and unregister
  for (const auto& r : snapshot) {
    if (list.removed) return;
    if (!r->active || r->kind != kind || r->type != package->type) continue;
    if (r->guid && (!package->guid || *package->guid != *r->guid)) continue;
    const PackagePtr hold = package;  // the callback may remove it from its list
    r->notify(package->type, package->guid ? &*package->guid : nullptr, package->Header(), list.handle, kind);
  }
}

Result<efi::Handle> HiiDatabase::RegisterNotify(uint8_t type, const efi::Guid* guid, efi::HiiDatabaseNotify notify,
                                                efi::HiiDatabaseNotifyType kind) {
  if (notify == nullptr || kind == 0 || (type == pt::kGuid) != (guid != nullptr))
    return Fail(status::kInvalidParameter);
  auto r = std::make_shared<Registration>();
  r->handle = reinterpret_cast<efi::Handle>(kNotifyHandleBase + nextNotify_++ * kHandleStep);
  r->type = type;
  if (guid != nullptr) r->guid = *guid;
  r->notify = notify;
  r->kind = kind;
  notifications_.push_back(r);
  return r->handle;
}

Result<void> HiiDatabase::UnregisterNotify(efi::Handle notifyHandle) {
  auto it = std::find_if(notifications_.begin(), notifications_.end(),
                         [&](const auto& r) { return r->handle == notifyHandle; });
  if (it == notifications_.end()) return Fail(status::kNotFound);
  (*it)->active = false;
  notifications_.erase(it);
  return Ok();
}

// ---- Changes --------------------------------------------------------------------------------------

PackageListPtr HiiDatabase::Find(efi::HiiHandle handle) const {
  for (const PackageListPtr& list : lists_)
    if (list->handle == handle) return list;
  return nullptr;
}

void HiiDatabase::AddPackages(const PackageListPtr& list, std::vector<PackagePtr> packages,
                              efi::HiiDatabaseNotifyType kind) {
  for (PackagePtr& p : packages) {
    if (list->removed) return;
    list->packages.push_back(p);
    Notify(kind, *list, p);
  }
}

void HiiDatabase::AddPackage(const PackageListPtr& list, PackagePtr package) {
  AddPackages(list, {std::move(package)}, notify::kAddPack);
}

// The callbacks see the package still in its list; a removal that re-enters skips the packages
// already on their way out.
void HiiDatabase::RemovePackage(const PackageListPtr& list, const PackagePtr& package) {
  package->leaving = true;
  Notify(notify::kRemovePack, *list, package);
  std::erase(list->packages, package);
}

Result<efi::HiiHandle> HiiDatabase::NewPackageList(Bytes bytes, efi::Handle driver) {
  ParsedList parsed = TRY(ParseList(bytes));
  for (const PackageListPtr& list : lists_)
    if (list->guid == parsed.guid && list->driver == driver) return Fail(status::kInvalidParameter);

  auto list = std::make_shared<HiiPackageList>();
  list->handle = reinterpret_cast<efi::HiiHandle>(kListHandleBase + nextHandle_++ * kHandleStep);
  list->guid = parsed.guid;
  list->driver = driver;
  const bool hasPath = std::any_of(parsed.packages.begin(), parsed.packages.end(),
                                   [](const PackagePtr& p) { return p->type == pt::kDevicePath; });
  if (!hasPath) {
    const Bytes path = config::DevicePathAt(boot_.Protocol(driver, efi::kDevicePathProtocolGuid));
    if (!path.empty()) parsed.packages.push_back(PathPackageOf(path));
  }
  lists_.push_back(list);
  AddPackages(list, std::move(parsed.packages), notify::kNewPack);
  return list->handle;
}

Result<void> HiiDatabase::RemovePackageList(efi::HiiHandle handle) {
  const PackageListPtr list = Find(handle);
  if (!list) return Fail(status::kNotFound);
  const auto packages = list->packages;
  for (const PackagePtr& p : packages) {
    if (list->removed) return Ok();
    if (!p->leaving) RemovePackage(list, p);
  }
  if (list->removed) return Ok();
  list->removed = true;
  std::erase(lists_, list);
  return Ok();
}

Result<void> HiiDatabase::UpdatePackageList(efi::HiiHandle handle, Bytes bytes) {
  const PackageListPtr list = Find(handle);
  if (!list) return Fail(status::kNotFound);
  ParsedList parsed = TRY(ParseList(bytes));
  auto replaced = [&](const PackagePtr& old) {
    return std::any_of(parsed.packages.begin(), parsed.packages.end(), [&](const PackagePtr& p) {
      return p->type == old->type && (p->type != pt::kGuid || *p->guid == *old->guid);
    });
  };
  const auto packages = list->packages;
  for (const PackagePtr& p : packages) {
    if (list->removed) return Ok();
    if (!p->leaving && replaced(p)) RemovePackage(list, p);
  }
  AddPackages(list, std::move(parsed.packages), notify::kAddPack);
  return Ok();
}

std::vector<efi::HiiHandle> HiiDatabase::ListPackageLists(uint8_t type, const efi::Guid* guid) const {
  std::vector<efi::HiiHandle> out;
  for (const PackageListPtr& list : lists_)
    if (type == pt::kAll || list->Has(type, guid)) out.push_back(list->handle);
  return out;
}

Result<std::vector<uint8_t>> HiiDatabase::Export(efi::HiiHandle handle) const {
  const PackageListPtr list = Find(handle);
  if (!list) return Fail(status::kNotFound);
  return list->Export();
}

Result<efi::Handle> HiiDatabase::DriverHandle(efi::HiiHandle handle) const {
  const PackageListPtr list = Find(handle);
  if (!list) return Fail(status::kInvalidParameter);
  return list->driver;
}

// ---- The protocol ---------------------------------------------------------------------------------

struct HiiDatabase::Calls {
  static HiiDatabase& Self(const efi::HiiDatabaseProtocol* self) {
    return *reinterpret_cast<const Interface*>(self)->owner;
  }

  static efi::Status EFIAPI NewPackageList(const efi::HiiDatabaseProtocol* self, const efi::HiiPackageListHeader* list,
                                           efi::Handle driver, efi::HiiHandle* handle) {
    if (list == nullptr || handle == nullptr) return status::kInvalidParameter;
    auto added = Self(self).NewPackageList(ListBytes(list), driver);
    if (added.ok()) *handle = *added;
    return added.status();
  }

  static efi::Status EFIAPI RemovePackageList(const efi::HiiDatabaseProtocol* self, efi::HiiHandle handle) {
    return Self(self).RemovePackageList(handle).status();
  }

  static efi::Status EFIAPI UpdatePackageList(const efi::HiiDatabaseProtocol* self, efi::HiiHandle handle,
                                              const efi::HiiPackageListHeader* list) {
    if (list == nullptr) return status::kInvalidParameter;
    if (!Self(self).Find(handle)) return status::kNotFound;
    return Self(self).UpdatePackageList(handle, ListBytes(list)).status();
  }

  static efi::Status EFIAPI ListPackageLists(const efi::HiiDatabaseProtocol* self, uint8_t type, const efi::Guid* guid,
                                             uintptr_t* length, efi::HiiHandle* handles) {
    if (length == nullptr || (*length != 0 && handles == nullptr)) return status::kInvalidParameter;
    if ((type == pt::kGuid) != (guid != nullptr)) return status::kInvalidParameter;
    const auto found = Self(self).ListPackageLists(type, guid);
    if (found.empty()) return status::kNotFound;
    return CopyWithSize(AsBytes(found.data(), found.size() * sizeof(efi::HiiHandle)), handles, length);
  }

  // Notifications go out only for what was really copied, once the copy is complete.
  static efi::Status EFIAPI ExportPackageLists(const efi::HiiDatabaseProtocol* self, efi::HiiHandle handle,
                                               uintptr_t* size, efi::HiiPackageListHeader* buffer) {
    if (size == nullptr || (*size != 0 && buffer == nullptr)) return status::kInvalidParameter;
    HiiDatabase& db = Self(self);
    std::vector<PackageListPtr> lists;
    if (handle != nullptr) {
      const PackageListPtr list = db.Find(handle);
      if (!list) return status::kNotFound;
      lists.push_back(list);
    } else {
      lists = db.lists_;
    }
    std::vector<uint8_t> bytes;
    for (const PackageListPtr& list : lists) {
      const auto one = list->Export();
      bytes.insert(bytes.end(), one.begin(), one.end());
    }
    const efi::Status copied = CopyWithSize(bytes, buffer, size);
    if (efi::IsError(copied)) return copied;
    for (const PackageListPtr& list : lists) {
      const auto packages = list->packages;
      for (const PackagePtr& p : packages) db.Notify(notify::kExportPack, *list, p);
    }
    return copied;
  }

  static efi::Status EFIAPI RegisterPackageNotify(const efi::HiiDatabaseProtocol* self, uint8_t type,
                                                  const efi::Guid* guid, efi::HiiDatabaseNotify notify,
                                                  efi::HiiDatabaseNotifyType kind, efi::Handle* notifyHandle) {
    if (notifyHandle == nullptr) return status::kInvalidParameter;
    auto registered = Self(self).RegisterNotify(type, guid, notify, kind);
    if (registered.ok()) *notifyHandle = *registered;
    return registered.status();
  }

  static efi::Status EFIAPI UnregisterPackageNotify(const efi::HiiDatabaseProtocol* self, efi::Handle notifyHandle) {
    return Self(self).UnregisterNotify(notifyHandle).status();
  }

  // No keyboard layout packages are kept.
  static efi::Status EFIAPI FindKeyboardLayouts(const efi::HiiDatabaseProtocol*, uint16_t* length, efi::Guid*) {
    return length == nullptr ? status::kInvalidParameter : status::kNotFound;
  }
  static efi::Status EFIAPI GetKeyboardLayout(const efi::HiiDatabaseProtocol*, const efi::Guid*, uint16_t* length,
                                              void*) {
    return length == nullptr ? status::kInvalidParameter : status::kNotFound;
  }
  static efi::Status EFIAPI SetKeyboardLayout(const efi::HiiDatabaseProtocol*, const efi::Guid* guid) {
    return guid == nullptr ? status::kInvalidParameter : status::kNotFound;
  }

  static efi::Status EFIAPI GetPackageListHandle(const efi::HiiDatabaseProtocol* self, efi::HiiHandle handle,
                                                 efi::Handle* driver) {
    if (driver == nullptr) return status::kInvalidParameter;
    auto found = Self(self).DriverHandle(handle);
    if (found.ok()) *driver = *found;
    return found.status();
  }
};

HiiDatabase::HiiDatabase(BootCalls boot)
    : interface_{{Calls::NewPackageList, Calls::RemovePackageList, Calls::UpdatePackageList, Calls::ListPackageLists,
                  Calls::ExportPackageLists, Calls::RegisterPackageNotify, Calls::UnregisterPackageNotify,
                  Calls::FindKeyboardLayouts, Calls::GetKeyboardLayout, Calls::SetKeyboardLayout,
                  Calls::GetPackageListHandle},
                 this},
      boot_(boot) {}

HiiDatabase::~HiiDatabase() = default;

const efi::HiiDatabaseProtocol* HiiDatabase::Protocol() const { return &interface_.protocol; }

}  // namespace vorn::testfw
