// The scene of a boot-manager test: a machine with a collation driver, POST services that record
// the boxes and menus they are asked to show, load options written the way an operating system
// writes them, and the engine's boot state put back when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/boot/boot_device.h"
#include "core/boot/boot_menu.h"
#include "core/boot/boot_neighbours.h"
#include "core/boot/boot_now.h"
#include "core/boot/boot_options.h"
#include "core/boot/boot_variables.h"
#include "core/boot/key_options.h"
#include "core/hii/hii_protocols.h"
#include "core/hooks/hook_table.h"
#include "core/post/boot_flow.h"
#include "core/post/post_flow.h"
#include "core/save/legacy_order_save.h"
#include "core/variables/var_cache_state.h"
#include "platform/services/load_option.h"
#include "platform/uefi/protocols/misc.h"
#include "platform/uefi/protocols/post_services.h"
#include "tests/core/engine_rig.h"
#include "tests/firmware/collation.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/images.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/variable_store.h"
#include "tests/firmware/volume_set.h"

namespace vorn::engine::testing {

using testfw::DevicePathBytes;

inline constexpr uint32_t kNvBsRt = 7;
inline constexpr uint32_t kActive = fw::load_option_attribute::kActive;
inline constexpr uint32_t kHidden = fw::load_option_attribute::kHidden;
inline constexpr const efi::Guid& kBootFlowGuid = vorn::engine::kBootFlowVariableGuid;

// POST services that record the boxes and menus and answer the menu as the test says.
struct RecordedPost {
  struct Box {
    std::u16string title;
    std::u16string message;
    uint8_t type;
  };
  struct Menu {
    std::vector<efi::StringId> tokens;
  };
  static inline std::vector<Box> boxes;
  static inline std::vector<Menu> menus;
  static inline efi::Status menuAnswer = efi::status::kSuccess;
  static inline uint16_t menuChoice = 0;

  static efi::Status EFIAPI ShowMessageBox(const efi::Char16* title, const efi::Char16* message, uint8_t type,
                                           uint8_t*) {
    boxes.push_back({title, message, type});
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI ShowCustomMessageBox(const efi::Char16* title, const efi::Char16* message,
                                                 const efi::Char16*, uint32_t, uint8_t type, const efi::StringId*,
                                                 uint16_t, const efi::PostHotKey*, uint16_t, uint8_t*,
                                                 efi::PostHotKey*) {
    boxes.push_back({title, message, type});
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI ShowMenu(efi::HiiHandle, efi::StringId, efi::StringId, efi::PostMenuItem* items,
                                     uint16_t count, uint16_t* selection) {
    Menu menu;
    for (uint16_t i = 0; i < count; ++i) menu.tokens.push_back(items[i].textToken);
    menus.push_back(menu);
    *selection = menuChoice;
    return menuAnswer;
  }

  efi::PostServicesProtocol protocol{};
  efi::Handle handle = nullptr;

  RecordedPost() {
    boxes.clear();
    menus.clear();
    menuAnswer = efi::status::kSuccess;
    menuChoice = 0;
    protocol.PostShowMessageBox = ShowMessageBox;
    protocol.PostShowCustomMessageBox = ShowCustomMessageBox;
    protocol.PostShowMenu = ShowMenu;
  }
};

class BootScene {
 public:
  explicit BootScene(const testfw::Machine::Options& options = {}) : rig(options) {
    ResetEngine();
    machine.Install(&post.handle, efi::kPostServicesProtocolGuid, &post.protocol);
  }
  ~BootScene() {
    BootStateRelease();
    ResetEngine();
    ResetHiiState();
  }

  // ---- Variables ------------------------------------------------------------------------------
  void SeedOption(OptionKind kind, uint16_t number, uint32_t attributes, const std::u16string& description,
                  const DevicePathBytes& path, std::vector<uint8_t> data = {}) {
    const auto value = fw::SerializeLoadOption(attributes, description, Bytes(path.data(), path.size()),
                                               Bytes(data.data(), data.size()));
    machine.Variables().Seed(OptionVariableName(kind, number), efi::kGlobalVariableGuid, kNvBsRt, value);
  }
  void SeedBoot(uint16_t number, uint32_t attributes, const std::u16string& description, const DevicePathBytes& path,
                std::vector<uint8_t> data = {}) {
    SeedOption(OptionKind::Boot, number, attributes, description, path, std::move(data));
  }
  void SeedRaw(const std::u16string& name, std::vector<uint8_t> value,
               const efi::Guid& vendor = efi::kGlobalVariableGuid) {
    machine.Variables().Seed(name, vendor, kNvBsRt, std::move(value));
  }
  void SeedOrder(const std::u16string& name, const std::vector<uint16_t>& order) {
    machine.Variables().Seed(name, efi::kGlobalVariableGuid, kNvBsRt, Bytes16(order));
  }
  std::optional<std::vector<uint16_t>> Order(const std::u16string& name) const {
    auto value = const_cast<testfw::Machine&>(machine).Variables().Read(name, efi::kGlobalVariableGuid);
    if (!value) return std::nullopt;
    std::vector<uint16_t> order(value->size() / 2);
    std::memcpy(order.data(), value->data(), order.size() * 2);
    return order;
  }
  std::optional<uint16_t> U16(const std::u16string& name, const efi::Guid& vendor) {
    auto value = machine.Variables().Read(name, vendor);
    if (!value || value->size() != 2) return std::nullopt;
    return uint16_t((*value)[0] | (*value)[1] << 8);
  }

  static std::vector<uint8_t> Bytes16(const std::vector<uint16_t>& numbers) {
    std::vector<uint8_t> bytes(numbers.size() * 2);
    if (!bytes.empty()) std::memcpy(bytes.data(), numbers.data(), bytes.size());
    return bytes;
  }

  // ---- Devices --------------------------------------------------------------------------------
  // The path of a disk on SATA port `port` of the controller at PCI device 0x1F.
  static DevicePathBytes DiskPath(uint16_t port) {
    return testfw::Path({testfw::PciNode(0x1F, 2), testfw::SataNode(port)});
  }
  static DevicePathBytes Join(const DevicePathBytes& path, const DevicePathBytes& node) {
    DevicePathBytes joined(path.begin(), path.end() - 4);
    joined.insert(joined.end(), node.begin(), node.end());
    const auto end = testfw::EndNode();
    joined.insert(joined.end(), end.begin(), end.end());
    return joined;
  }
  static efi::Guid PartitionGuid(uint8_t n) {
    return {0x6A3B0000u + n, 0x11EE, 0x4C21, {0x9E, 0x01, 0, 0, 0, 0, 0, n}};
  }
  // A GPT partition with a file system on disk `port`; its full device path.
  DevicePathBytes Partition(uint16_t port, const std::u16string& label, testfw::FileSystemVolume** volume = nullptr) {
    auto& fs = machine.Volumes().AddPartition(label, DiskPath(port), 1, PartitionGuid(uint8_t(port)));
    if (volume != nullptr) *volume = &fs;
    return Join(DiskPath(port), testfw::HardDriveNode(1, PartitionGuid(uint8_t(port))));
  }
  // An image that records its start and returns `status`.
  std::vector<uint8_t> Image(const std::string& name, efi::Status status = efi::status::kSuccess) {
    return machine.Images().Register(name, [status](efi::Handle, efi::SystemTable*) { return status; });
  }

  rig::EngineRig rig;
  testfw::Machine& machine = rig.machine;
  testfw::UnicodeCollation collation{machine};
  RecordedPost post;

 private:
  static void ResetEngine() {
    EngineBootOptions() = BootOptionTables{};
    EngineBootNeighbours() = BootNeighbours{};
    EngineKeyOptions().clear();
    EnginePostFlow() = PostFlowState{};
    EngineBootMenuSelection() = BootMenuSelection{};
    EngineBootNowList() = BootNowList{};
    EngineBootState().keyOptionBootNumber = BootState::kNoKeyOption;
    InstallHookTable({});
    VarCacheRelease();
  }
};

}  // namespace vorn::engine::testing
