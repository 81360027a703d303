// A firmware image for the flash tests: one volume holding the flash driver file, whose PE32
// section the tests' firmware recognises as a registered driver; that driver installs a fake flash
// interface that counts down while it writes and can refuse the check or the write.
#pragma once

#include <cstdint>
#include <vector>

#include "features/usb/flash_image.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/flash_update.h"
#include "tests/firmware/images.h"
#include "tests/firmware/machine.h"

namespace vorn::features::test {

using Blob = std::vector<uint8_t>;

inline void PutLittle(Blob& out, uint64_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// A 4 KB volume holding the flash driver file with `code` as its PE32 section.
inline Blob ImageWithDriver(const Blob& code) {
  Blob out(16, 0);
  out.resize(32, 0);
  PutLittle(out, 4096, 8);
  PutLittle(out, 0x4856465F, 4);
  PutLittle(out, 0, 4);
  PutLittle(out, 72, 2);
  PutLittle(out, 0, 6);
  out.resize(72, 0);
  const auto* name = reinterpret_cast<const uint8_t*>(&kFlashDriverFileGuid);
  out.insert(out.end(), name, name + 16);
  PutLittle(out, 0, 2);
  out.push_back(0x07);
  out.push_back(0);
  PutLittle(out, 24 + 4 + code.size(), 3);
  out.push_back(0xF8);
  PutLittle(out, 4 + code.size(), 3);
  out.push_back(0x10);
  out.insert(out.end(), code.begin(), code.end());
  out.resize(4096, 0xFF);
  return out;
}

// The flash driver an image carries, as the tests' firmware runs it.
struct FakeFlash {
  static inline uint32_t mode = 0;
  static inline uint32_t counter = 0;
  static inline bool refuse = false;       // the check and the write
  static inline bool refuseWrite = false;  // the write alone
  static inline int writes = 0;
  static inline std::vector<uint32_t> shown;
  static inline efi::FlashInfoBlock info{};
  static inline efi::FlashUpdateProtocol protocol{};

  static uint32_t EFIAPI Write(const void*, efi::FlashProgressCallback progress, uint64_t) {
    ++writes;
    if (refuse || refuseWrite) return 1;
    for (int step = 0; step < 4; ++step) {
      counter -= 25;
      progress();
    }
    return 0;
  }
  static uint32_t EFIAPI Check(const void*, efi::FlashProgressCallback, uint64_t) { return refuse ? 1 : 0; }

  static void Reset() {
    mode = 0;
    counter = 100;
    refuse = false;
    refuseWrite = false;
    writes = 0;
    shown.clear();
    info = {};
    info.modeWord = &mode;
    info.progress = &counter;
    info.model = "VORN-B1";
    info.versionHigh = "41";
    info.versionLow = "07";
    info.date = "12/01/2026";
    info.errorText = "Flash part busy";
    protocol = {.reserved = 0, .info = &info, .Write = Write, .Check = Check};
  }

  // The driver's code: started, it answers `result`, having installed the fake interface when
  // that is a success.
  static Blob Driver(testfw::Machine& machine, efi::Status result,
                     testfw::ImageSet::Verdict verdict = testfw::ImageSet::Verdict::Allowed) {
    return machine.Images().Register("flash",
                                     [result](efi::Handle, efi::SystemTable*) {
                                       if (efi::IsError(result)) return result;
                                       efi::Handle handle = nullptr;
                                       return fw::Boot().InstallProtocolInterface(
                                           &handle, &efi::kFlashUpdateProtocolGuid, efi::InterfaceType::Native,
                                           &protocol);
                                     },
                                     {.verdict = verdict, .driver = true});
  }
};

}  // namespace vorn::features::test
