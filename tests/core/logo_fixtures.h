// A machine dressed for the logo tests: a display with a device path (as a real one has), an
// ACPI table service that keeps what it is given, logo files in the volume, the logo mode in
// "ZOLWVKSetup", and a console whose ClearScreen wipes the graphics screen as a real graphics
// console does. The engine's logo state is reset around each test.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core/hii/hii_protocols.h"
#include "core/logo/bgrt.h"
#include "core/logo/logo_state.h"
#include "core/logo/text_screen_link.h"
#include "core/post/graphics_output.h"
#include "core/post/post_flow.h"
#include "core/variables/engine_setup_variable.h"
#include "platform/uefi/protocols/console.h"
#include "platform/uefi/protocols/device_path.h"
#include "platform/uefi/protocols/misc.h"
#include "tests/firmware/console_devices.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/firmware_volume.h"
#include "tests/firmware/frame_buffer.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/variable_store.h"
#include "tests/graphics/codec_fixtures.h"

namespace vorn::engine::testing {

using testfw::Machine;

// The ACPI table protocol: installed tables by key, and counts of the calls.
class AcpiTables {
 public:
  explicit AcpiTables(Machine& machine) : machine_(machine) {
    face_.owner = this;
    face_.protocol.InstallAcpiTable = Install;
    face_.protocol.UninstallAcpiTable = Uninstall;
    machine.Install(&handle_, efi::kAcpiTableProtocolGuid, &face_.protocol);
  }
  ~AcpiTables() { machine_.Uninstall(handle_, efi::kAcpiTableProtocolGuid, &face_.protocol); }

  std::map<uintptr_t, std::vector<uint8_t>> tables;
  int installs = 0;
  int uninstalls = 0;
  bool refuseInstalls = false;  // a full table area: every install fails

 private:
  struct Face {
    efi::AcpiTableProtocol protocol;
    AcpiTables* owner;
  };
  static AcpiTables& Of(const efi::AcpiTableProtocol* self) { return *reinterpret_cast<const Face*>(self)->owner; }
  static efi::Status EFIAPI Install(const efi::AcpiTableProtocol* self, const void* table, uintptr_t size,
                                    uintptr_t* key) {
    AcpiTables& acpi = Of(self);
    if (acpi.refuseInstalls) return efi::status::kOutOfResources;
    ++acpi.installs;
    *key = uintptr_t(acpi.installs);
    const auto* bytes = static_cast<const uint8_t*>(table);
    acpi.tables[*key] = std::vector<uint8_t>(bytes, bytes + size);
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI Uninstall(const efi::AcpiTableProtocol* self, uintptr_t key) {
    AcpiTables& acpi = Of(self);
    ++acpi.uninstalls;
    return acpi.tables.erase(key) == 1 ? efi::status::kSuccess : efi::status::kNotFound;
  }

  Machine& machine_;
  efi::Handle handle_ = nullptr;
  Face face_{};
};

class LogoMachine {
 public:
  explicit LogoMachine(uint32_t width = 1024, uint32_t height = 768)
      : machine(Machine::Options{.screenWidth = width, .screenHeight = height}), acpi(machine) {
    EngineLogo() = LogoState{};
    EnginePostFlow() = PostFlowState{};
    efi::Handle display = machine.Consoles().OutHandle();
    machine.Install(&display, efi::kDevicePathProtocolGuid, displayPath_.data());
    GopLocate();
    (void)HiiLocateProtocols();  // the prompt's font
    // A graphics console clears the picture with the text.
    efi::SimpleTextOutputProtocol* out = machine.System()->conOut;
    originalClear_ = out->ClearScreen;
    out->ClearScreen = ClearWithPicture;
    clears = 0;
  }
  ~LogoMachine() {
    BgrtRemove();
    GopForget();
    ResetHiiState();
    AttachPostTextScreen(nullptr);
    machine.System()->conOut->ClearScreen = originalClear_;
  }

  void AddLogo(const efi::Guid& file, std::vector<uint8_t> bytes) {
    machine.DriverVolume().AddFile(file).AddSection(efi::section_type::kRaw, std::move(bytes));
  }
  void SetLogoMode(LogoMode mode) {
    std::vector<uint8_t> value(sizeof(EngineSetupVariable), 0);
    value[offsetof(EngineSetupVariable, logoMode)] = uint8_t(mode);
    machine.Variables().Seed(kEngineSetupVariableName, kEngineSetupVariableGuid,
                             efi::variable_attribute::kNonVolatile | efi::variable_attribute::kBootServiceAccess,
                             value);
  }

  uint32_t Pixel(uint32_t x, uint32_t y) {
    const efi::BltPixel p = machine.Screen().Pixel(x, y);
    return uint32_t(p.red) << 16 | uint32_t(p.green) << 8 | p.blue;
  }
  // True when every pixel of the screen is black.
  bool ScreenIsBlack() {
    for (uint32_t pixel : machine.Screen().Pixels())
      if ((pixel & 0xFFFFFF) != 0) return false;
    return true;
  }
  // The number of pixels inside the rectangle that are not black.
  size_t LitPixels(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    size_t lit = 0;
    for (uint32_t row = y; row < y + height; ++row)
      for (uint32_t column = x; column < x + width; ++column) lit += Pixel(column, row) != 0;
    return lit;
  }

  // ClearScreen calls since the machine was made.
  static inline int clears = 0;

  Machine machine;
  AcpiTables acpi;

 private:
  static inline efi::Status EFIAPI (*originalClear_)(efi::SimpleTextOutputProtocol*) = nullptr;

  static efi::Status EFIAPI ClearWithPicture(efi::SimpleTextOutputProtocol* self) {
    ++clears;
    efi::GraphicsOutputProtocol* gop = testfw::CurrentMachine().Screen().Protocol();
    efi::BltPixel black{};
    gop->Blt(gop, &black, efi::BltOperation::VideoFill, 0, 0, 0, 0, gop->mode->info->horizontalResolution,
             gop->mode->info->verticalResolution, 0);
    return originalClear_(self);
  }

  testfw::DevicePathBytes displayPath_ = testfw::Path({testfw::PciNode(2, 0)});
};

// A one-colour 24-bit BMP.
inline std::vector<uint8_t> SolidBmp(int width, int height, uint32_t rgb) {
  return gfx::testing::EncodeBmp(width, height, 24, gfx::testing::Pixels(size_t(width) * size_t(height), rgb));
}

}  // namespace vorn::engine::testing
