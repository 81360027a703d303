// The tiny boot target on the reference board's default disk, where a removable medium's loader
// sits (\EFI\BOOT\BOOTX64.EFI of its system partition). It says through the trace route that it
// was booted, as which boot option and with how many bytes of load options, and goes back to the
// boot manager: it is there to show that the way to boot works, not to start a system.
#include <cstdio>

#include "platform/base/bytes.h"
#include "platform/runtime/image_main.h"
#include "platform/services/firmware.h"
#include "platform/services/status_code.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/loaded_image.h"
#include "platform/uefi/protocols/misc.h"

using namespace vorn;

namespace {

constexpr size_t kLineSize = 96;

// "Boot0003", or "no boot option" when the boot manager booted a bare path.
void BootCurrentText(char (&text)[16]) {
  snprintf(text, sizeof text, "no boot option");
  auto current = fw::VariableReadAlloc(u"BootCurrent", efi::kGlobalVariableGuid);
  if (!current) return;
  ByteReader in(current->bytes());
  if (auto number = in.U16()) snprintf(text, sizeof text, "Boot%04X", unsigned(*number));
}

uint32_t LoadOptionsSize(efi::Handle image) {
  auto loaded = fw::HandleProtocol<efi::LoadedImageProtocol>(image, efi::kLoadedImageProtocolGuid);
  return loaded ? (*loaded)->loadOptionsSize : 0;
}

}  // namespace

efi::Status VornApplicationMain(efi::Handle image, efi::SystemTable*) {
  char current[16];
  BootCurrentText(current);
  char line[kLineSize];
  snprintf(line, sizeof line, "vorn-target: booted as %s with %u bytes of load options\n", current,
           unsigned(LoadOptionsSize(image)));
  static_cast<void>(ReportDebugText(line));
  return efi::status::kSuccess;
}
