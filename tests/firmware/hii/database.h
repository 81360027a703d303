// The HII Database: package lists by handle, each a sequence of packages kept as they arrived
// (string packages also parsed), and the package notifications, called in the middle of each
// change as real firmware calls them, so a callback may re-enter and change the database.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/base/result.h"
#include "platform/uefi/protocols/hii.h"
#include "tests/firmware/hii/boot_calls.h"
#include "tests/firmware/hii/string_package.h"

namespace vorn::testfw {

struct HiiPackage {
  uint8_t type;
  std::optional<efi::Guid> guid;         // GUID packages
  std::vector<uint8_t> bytes;            // the whole package, header first, as exported
  std::optional<StringPackage> strings;  // string packages, parsed
  bool leaving = false;                  // its removal has begun

  const efi::HiiPackageHeader* Header() const { return reinterpret_cast<const efi::HiiPackageHeader*>(bytes.data()); }
  // After a change to `strings`, writes the bytes anew.
  void Rewrite() { bytes = strings->Serialize(); }
};
using PackagePtr = std::shared_ptr<HiiPackage>;

struct HiiPackageList {
  efi::HiiHandle handle;
  efi::Guid guid;
  efi::Handle driver;
  std::vector<PackagePtr> packages;  // without the end package
  bool removed = false;

  bool Has(uint8_t type, const efi::Guid* guid) const;
  // The string package whose primary language is `language`, or null.
  HiiPackage* StringsFor(std::string_view language) const;
  std::vector<HiiPackage*> StringPackages() const;
  std::vector<uint8_t> Export() const;
};
using PackageListPtr = std::shared_ptr<HiiPackageList>;

class HiiDatabase {
 public:
  explicit HiiDatabase(BootCalls boot);
  HiiDatabase(const HiiDatabase&) = delete;
  HiiDatabase& operator=(const HiiDatabase&) = delete;
  ~HiiDatabase();

  const efi::HiiDatabaseProtocol* Protocol() const;

  // The protocol's operations, for the protocol table and for tests.
  Result<efi::HiiHandle> NewPackageList(Bytes bytes, efi::Handle driver = nullptr);
  Result<void> RemovePackageList(efi::HiiHandle handle);
  Result<void> UpdatePackageList(efi::HiiHandle handle, Bytes bytes);
  // Lists that hold a package of the type (any list for kAll; GUID packages of that GUID).
  std::vector<efi::HiiHandle> ListPackageLists(uint8_t type = efi::package_type::kAll,
                                               const efi::Guid* guid = nullptr) const;
  // One list as ExportPackageLists writes it, without calling the export notifications.
  Result<std::vector<uint8_t>> Export(efi::HiiHandle handle) const;
  Result<efi::Handle> DriverHandle(efi::HiiHandle handle) const;
  Result<efi::Handle> RegisterNotify(uint8_t type, const efi::Guid* guid, efi::HiiDatabaseNotify notify,
                                     efi::HiiDatabaseNotifyType kind);
  Result<void> UnregisterNotify(efi::Handle notifyHandle);

  // For the string service: the list of a handle (null when unknown), and a package added to it
  // later, announced with ADD_PACK.
  PackageListPtr Find(efi::HiiHandle handle) const;
  void AddPackage(const PackageListPtr& list, PackagePtr package);
  const std::vector<PackageListPtr>& Lists() const { return lists_; }

 private:
  struct Calls;
  struct Registration;

  void AddPackages(const PackageListPtr& list, std::vector<PackagePtr> packages, efi::HiiDatabaseNotifyType kind);
  void RemovePackage(const PackageListPtr& list, const PackagePtr& package);
  void Notify(efi::HiiDatabaseNotifyType kind, const HiiPackageList& list, const PackagePtr& package);

  struct Interface {
    efi::HiiDatabaseProtocol protocol;
    HiiDatabase* owner;
  };
  Interface interface_;
  BootCalls boot_;
  std::vector<PackageListPtr> lists_;
  std::vector<std::shared_ptr<Registration>> notifications_;
  uintptr_t nextHandle_ = 1;
  uintptr_t nextNotify_ = 1;
};

}  // namespace vorn::testfw
