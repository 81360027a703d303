#include "tests/firmware/hii/packages.h"

#include "tests/firmware/hii/string_blocks.h"

namespace vorn::testfw {
namespace {

constexpr size_t kPackageHeaderSize = sizeof(efi::HiiPackageHeader);

}  // namespace

std::vector<uint8_t> RawPackage(uint8_t type, Bytes payload) {
  std::vector<uint8_t> out;
  ByteWriter<std::vector<uint8_t>> w(out);
  w.U32(efi::PackageHeaderWord(uint32_t(kPackageHeaderSize + payload.size()), type));
  w.Raw(payload.data(), payload.size());
  return out;
}

std::vector<uint8_t> StringPackageOf(std::string_view language, const StringTable& strings) {
  StringBlockWriter blocks;
  efi::StringId next = 1;
  for (const auto& [id, text] : strings) {
    if (id > next) blocks.Skip(uint16_t(id - next));
    blocks.Ucs2(text);
    next = efi::StringId(id + 1);
  }
  return blocks.Package(language);
}

std::vector<uint8_t> FormsPackage(Bytes ifr) { return RawPackage(efi::package_type::kForms, ifr); }

std::vector<uint8_t> GuidPackage(const efi::Guid& guid, Bytes data) {
  std::vector<uint8_t> payload;
  ByteWriter<std::vector<uint8_t>> w(payload);
  w.Guid(guid);
  w.Raw(data.data(), data.size());
  return RawPackage(efi::package_type::kGuid, payload);
}

std::vector<uint8_t> DevicePathPackage(Bytes devicePath) {
  return RawPackage(efi::package_type::kDevicePath, devicePath);
}

PackageListBuilder& PackageListBuilder::Package(std::vector<uint8_t> package) {
  packages_.push_back(std::move(package));
  return *this;
}

PackageListBuilder& PackageListBuilder::Strings(std::string_view language, const StringTable& strings) {
  return Package(StringPackageOf(language, strings));
}

PackageListBuilder& PackageListBuilder::Strings(const LanguageTables& tables) {
  for (const auto& [language, strings] : tables) Strings(language, strings);
  return *this;
}

std::vector<uint8_t> PackageListBuilder::Build() const {
  std::vector<uint8_t> out;
  ByteWriter<std::vector<uint8_t>> w(out);
  size_t length = sizeof(efi::HiiPackageListHeader) + kPackageHeaderSize;
  for (const auto& p : packages_) length += p.size();
  w.Guid(guid_);
  w.U32(uint32_t(length));
  for (const auto& p : packages_) w.Raw(p.data(), p.size());
  w.U32(efi::PackageHeaderWord(uint32_t(kPackageHeaderSize), efi::package_type::kEnd));
  return out;
}

}  // namespace vorn::testfw
