// The POST hand-shake: the platform's boot manager hands the boot over through slot 0 of the POST
// services once it is ready to boot. The engine then finishes POST (the screen, the hot-key wait,
// the platform's boot-flow requests), decides between setup and booting, boots the options of
// "BootOrder" one after the other, and falls back to setup when every one failed.
#pragma once

#include "platform/uefi/base.h"
#include "platform/uefi/protocols/post_services.h"

namespace vorn::engine {

// Signals to other drivers around the POST wait, setup and the first boot attempt.
inline constexpr efi::Guid kPostFlowGoingOnSignal = efi::kPostFlowGoingOnSignalGuid;
inline constexpr efi::Guid kPostWaitStartSignal = {
    0x1CBFC9B6, 0x7F1E, 0x4E9E, {0x80, 0x1F, 0xFB, 0xCE, 0x4D, 0x92, 0xA7, 0x6D}};
inline constexpr efi::Guid kPostWaitEndSignal = {
    0xCAD40D6E, 0xC871, 0x4398, {0x91, 0x0D, 0x2D, 0x74, 0xEE, 0x94, 0x71, 0x1A}};
inline constexpr efi::Guid kSetupLeftSignal = {
    0x03CCB061, 0xCDA8, 0x4C45, {0x96, 0x09, 0xEC, 0xDB, 0xCF, 0xD9, 0xE2, 0x39}};
inline constexpr efi::Guid kFirstBootTriedSignal = {
    0xC48D651C, 0x9D0E, 0x4CE7, {0xAD, 0x39, 0xED, 0xD1, 0xAB, 0x83, 0x6B, 0x30}};

// Slot 0. Does not return while a boot succeeds; returns when nothing could be booted, when setup
// was asked for and cannot run, for fast boot, and from a nested call.
efi::Status EFIAPI PostRunToBoot();

// The defaults of HOOK_ENGINE_INIT and HOOK_EFI_BOOT_BEFORE that belong to this flow: the POST
// message area and the OS's request to boot to setup; cancelling the POST wait's time-out that
// setup leaves behind.
void EngineInitDefault();
void SetupTimerCancel();

}  // namespace vorn::engine
