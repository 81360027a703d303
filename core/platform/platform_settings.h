// The platform facts the engine's hook handlers and password checks rely on, in one place: what a
// port of the driver to another board reviews first.
#pragma once

#include <array>
#include <cstdint>

#include "platform/uefi/protocols/platform_interfaces.h"

namespace vorn::engine::settings {

// PCI configuration space through ECAM (bus x 2^20 + device x 2^15 + function x 2^12).
inline constexpr uint64_t kEcamBase = 0xB0000000;  // the reference board: the emulator's q35 chipset

// The TPM's interface register block; its first byte reads 0xFF when no TPM answers.
inline constexpr uint64_t kTpmInterfaceAddress = 0xFED40000;

// The setup passwords are stored as each character XORed with (position x multiplier), positions
// counted from 1. The encoding only keeps the stored text from being read at a glance: it is
// reversible, and what protects the passwords is that their variable has no run-time access.
// With the multiplier between 0x100 and 0x7C1 every product for the first 48 positions has a
// non-zero high byte, so no character below 0x100 (every character a prompt accepts) encodes to 0
// and a set password never reads as "not installed".
inline constexpr uint16_t kPasswordMultiplier = 0x0535;
static_assert(kPasswordMultiplier >= 0x100 && kPasswordMultiplier <= 0xFFFF / 33);

// Certificates whose SHA-256 digest marks a secure-boot key variable as holding the board vendor's
// own keys. The reference board has no vendor keys: these are the digests of the texts
// "Vorn reference board: placeholder platform key certificate" and "... key exchange key
// certificate"; a port puts its vendor's certificate digests here.
using Sha256Digest = std::array<uint8_t, efi::kSha256DigestSize>;
inline constexpr std::array<Sha256Digest, 2> kVendorKeyDigests = {{
    {0x19, 0xC4, 0xFB, 0xA5, 0x41, 0xD9, 0x4F, 0x4A, 0x61, 0x67, 0x2F, 0xCE, 0x6F, 0xEC, 0x55, 0x1D,
     0xBA, 0x58, 0x4C, 0xE7, 0xE7, 0x36, 0xC8, 0xBE, 0x96, 0x95, 0xE3, 0x11, 0xCA, 0x40, 0xD7, 0x94},
    {0x55, 0x82, 0x8E, 0x50, 0xA0, 0x0C, 0x00, 0xBA, 0x72, 0x03, 0xDF, 0xA2, 0x9D, 0x28, 0xEE, 0x82,
     0xFA, 0x78, 0x36, 0x5D, 0xDB, 0xCC, 0x33, 0x3C, 0x9F, 0x83, 0x4B, 0x78, 0x72, 0x16, 0xE3, 0xAD},
}};

// The chipset's own SATA controllers (vendor 0x1022), all at PCI device 0, function 1.
inline constexpr uint16_t kChipsetVendor = 0x1022;
inline constexpr std::array<uint16_t, 6> kChipsetSataDevices = {0x43B5, 0x43B6, 0x43B7, 0x43B8, 0x43C8, 0x43BD};

}  // namespace vorn::engine::settings
