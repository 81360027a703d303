// Packages and package lists for tests: string packages from a table of id to text for each
// language, a forms package around IFR bytes made elsewhere, and the other package kinds, joined
// into a list with its header and end package.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::testfw {

// Ids missing between those given become skipped ids.
using StringTable = std::map<efi::StringId, std::u16string>;
// One table a language, by language code.
using LanguageTables = std::map<std::string, StringTable>;

std::vector<uint8_t> StringPackageOf(std::string_view language, const StringTable& strings);
std::vector<uint8_t> FormsPackage(Bytes ifr);
std::vector<uint8_t> GuidPackage(const efi::Guid& guid, Bytes data = {});
std::vector<uint8_t> DevicePathPackage(Bytes devicePath);
std::vector<uint8_t> RawPackage(uint8_t type, Bytes payload);

class PackageListBuilder {
 public:
  explicit PackageListBuilder(const efi::Guid& guid) : guid_(guid) {}

  PackageListBuilder& Package(std::vector<uint8_t> package);
  PackageListBuilder& Strings(std::string_view language, const StringTable& strings);
  // One string package a language, in the order of the language codes.
  PackageListBuilder& Strings(const LanguageTables& tables);
  PackageListBuilder& Forms(Bytes ifr) { return Package(FormsPackage(ifr)); }

  // Header, packages, end package.
  std::vector<uint8_t> Build() const;

 private:
  efi::Guid guid_;
  std::vector<std::vector<uint8_t>> packages_;
};

}  // namespace vorn::testfw
