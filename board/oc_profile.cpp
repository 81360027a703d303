#include "board/oc_profile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "board/board_settings.h"
#include "board/forms/board_forms.h"
#include "platform/base/bytes.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/setup_services.h"

namespace vorn::board {
namespace {

// The file's header, as it lies on the drive.
struct ProfileHeader {
  std::array<char, 4> magic;
  uint16_t version;
  uint16_t headerSize;
  std::array<char, 16> model;
  uint32_t cpuFamily;
  uint32_t firstOffset;  // where in "Setup" the settings start
  uint32_t dataSize;
  uint32_t checksum;  // FNV-1a of the settings
};
static_assert(sizeof(ProfileHeader) == 40);

constexpr std::array<char, 4> kProfileMagic = {'V', 'O', 'C', 'P'};
constexpr uint16_t kProfileVersion = 1;
// The overclocking questions of "Setup": the processor ratio up to the memory timings.
constexpr uint32_t kFirstOffset = setup_offset::kCpuRatio;
constexpr uint32_t kEndOffset = setup_offset::kTras + 1;

constexpr uintptr_t kModeLoad = 0;
constexpr uintptr_t kModeSave = 1;
constexpr int64_t kLoaded = 0;
constexpr int64_t kDamaged = -1;
constexpr int64_t kOtherBoard = -2;
constexpr int64_t kOtherCpuFamily = -3;
constexpr int64_t kNoSetup = -4;
constexpr int64_t kUnknownMode = -5;

uint32_t Fnv1a(Bytes data) {
  uint32_t hash = 2166136261u;
  for (uint8_t byte : data) hash = (hash ^ byte) * 16777619u;
  return hash;
}

std::array<char, 16> ModelField() {
  std::array<char, 16> field{};
  std::memcpy(field.data(), kFirmwareModel, std::min(sizeof kFirmwareModel - 1, field.size()));
  return field;
}

// The live settings of "Setup" that a profile covers, or nothing while setup is not running.
std::optional<MutableBytes> ProfileSettings() {
  auto services = fw::LocateProtocol<efi::SetupServicesProtocol>(efi::kSetupServicesProtocolGuid);
  if (!services || (*services)->FindVariable == nullptr) return std::nullopt;
  void* data = nullptr;
  uintptr_t size = 0;
  if (efi::IsError((*services)->FindVariable(kSetupVariableName, &kSetupVariableGuid, &data, &size)) ||
      data == nullptr || size < kEndOffset)
    return std::nullopt;
  return MutableBytes(static_cast<uint8_t*>(data) + kFirstOffset, kEndOffset - kFirstOffset);
}

std::vector<uint8_t>& SavedFile() {
  static std::vector<uint8_t>& file = *new std::vector<uint8_t>;  // handed out until the next save
  return file;
}

int64_t Save(uintptr_t* size, void** buffer) {
  *size = 0;
  *buffer = nullptr;
  const auto settings = ProfileSettings();
  if (!settings) return kNoSetup;
  const ProfileHeader header{.magic = kProfileMagic,
                             .version = kProfileVersion,
                             .headerSize = sizeof(ProfileHeader),
                             .model = ModelField(),
                             .cpuFamily = kOcProfileCpuFamily,
                             .firstOffset = kFirstOffset,
                             .dataSize = uint32_t(settings->size()),
                             .checksum = Fnv1a(Bytes(settings->data(), settings->size()))};
  std::vector<uint8_t>& file = SavedFile();
  file.resize(sizeof header + settings->size());
  std::memcpy(file.data(), &header, sizeof header);
  std::memcpy(file.data() + sizeof header, settings->data(), settings->size());
  *size = file.size();
  *buffer = file.data();
  return kLoaded;
}

int64_t Load(Bytes file) {
  ByteReader in(file);
  const auto raw = in.Take(sizeof(ProfileHeader));
  if (!raw) return kDamaged;
  ProfileHeader header;
  std::memcpy(&header, raw->data(), sizeof header);
  if (header.magic != kProfileMagic || header.version != kProfileVersion || header.headerSize != sizeof header)
    return kDamaged;
  const Bytes data = in.Rest();
  if (header.dataSize != data.size() || header.checksum != Fnv1a(data)) return kDamaged;
  if (header.model != ModelField()) return kOtherBoard;
  if (header.cpuFamily != kOcProfileCpuFamily) return kOtherCpuFamily;
  if (header.firstOffset != kFirstOffset || data.size() != kEndOffset - kFirstOffset) return kDamaged;
  const auto settings = ProfileSettings();
  if (!settings) return kNoSetup;
  std::memcpy(settings->data(), data.data(), data.size());
  return kLoaded;
}

}  // namespace

int64_t EFIAPI OcProfileCallback(uintptr_t mode, uintptr_t* size, void** buffer) {
  if (size == nullptr || buffer == nullptr) return kDamaged;
  if (mode == kModeSave) return Save(size, buffer);
  if (mode != kModeLoad) return kUnknownMode;
  if (*buffer == nullptr) return kDamaged;
  return Load(Bytes(static_cast<const uint8_t*>(*buffer), *size));
}

efi::Status OcProfileLaunch() {
  auto services = fw::LocateProtocol<efi::SetupServicesProtocol>(efi::kSetupServicesProtocolGuid);
  if (!services || (*services)->LaunchOcProfile == nullptr) return efi::status::kNotReady;
  return (*services)->LaunchOcProfile(OcProfileCallback);
}

}  // namespace vorn::board
