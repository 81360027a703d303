// A boot loader's menu, as an operating system's loader on a GPT system partition offers it: the
// entries of the disk, and "Reboot Into Firmware Interface" when the firmware says (through
// "OsIndicationsSupported") that it can boot to its setup. That entry sets the request in
// "OsIndications" and resets the machine, which the setup driver then answers by entering setup.
// Up and Down move the selection and Enter starts the entry; the trace tells the test what it shows
// and what it does.
#include <cstdio>
#include <optional>

#include "platform/base/bytes.h"
#include "platform/runtime/image_main.h"
#include "platform/services/firmware.h"
#include "platform/services/status_code.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/console.h"
#include "platform/uefi/protocols/misc.h"

using namespace vorn;

namespace {

constexpr uint64_t kBootToFirmwareUi = 0x1;
constexpr uint32_t kIndicationsAttributes = efi::variable_attribute::kNonVolatile |
                                            efi::variable_attribute::kBootServiceAccess |
                                            efi::variable_attribute::kRuntimeAccess;
constexpr char16_t kEnterKey = u'\r';
constexpr size_t kLineSize = 128;

enum class Entry { ReturnToBootManager, RebootIntoFirmware };

struct MenuEntry {
  Entry entry;
  const char* title;
};

void Trace(const char* text) { static_cast<void>(ReportDebugText(text)); }

std::optional<uint64_t> ReadU64(const efi::Char16* name) {
  auto value = fw::VariableReadAlloc(name, efi::kGlobalVariableGuid);
  if (!value) return std::nullopt;
  ByteReader in(value->bytes());
  auto number = in.U64();
  return number ? std::optional<uint64_t>(*number) : std::nullopt;
}

bool FirmwareCanBootToSetup() {
  const auto supported = ReadU64(u"OsIndicationsSupported");
  return supported && (*supported & kBootToFirmwareUi) != 0;
}

efi::InputKey WaitForKey() {
  efi::SimpleTextInputProtocol* in = fw::System().conIn;
  for (;;) {
    uintptr_t index = 0;
    static_cast<void>(fw::Boot().WaitForEvent(1, &in->waitForKey, &index));
    efi::InputKey key{};
    if (!efi::IsError(in->ReadKeyStroke(in, &key))) return key;
  }
}

void Show(const MenuEntry* entries, size_t count, size_t selected) {
  efi::SimpleTextOutputProtocol* out = fw::System().conOut;
  static_cast<void>(out->ClearScreen(out));
  for (size_t i = 0; i < count; ++i) {
    char16_t line[kLineSize];
    size_t at = 0;
    line[at++] = i == selected ? u'>' : u' ';
    line[at++] = u' ';
    for (const char* c = entries[i].title; *c != 0 && at + 3 < kLineSize; ++c) line[at++] = char16_t(*c);
    line[at++] = u'\r';
    line[at++] = u'\n';
    line[at] = 0;
    static_cast<void>(out->OutputString(out, line));
  }
  char text[kLineSize];
  snprintf(text, sizeof text, "vorn-loader: selected %s\n", entries[selected].title);
  Trace(text);
}

[[noreturn]] void RebootIntoFirmware() {
  uint64_t indications = ReadU64(u"OsIndications").value_or(0) | kBootToFirmwareUi;
  const auto written = fw::VariableWrite(u"OsIndications", efi::kGlobalVariableGuid, kIndicationsAttributes,
                                         Bytes(reinterpret_cast<const uint8_t*>(&indications), sizeof indications));
  Trace(written ? "vorn-loader: rebooting into the firmware interface\n"
                : "vorn-loader: OsIndications could not be written\n");
  fw::Runtime().ResetSystem(efi::ResetType::Cold, efi::status::kSuccess, 0, nullptr);
  for (;;) {
  }
}

}  // namespace

efi::Status VornApplicationMain(efi::Handle, efi::SystemTable*) {
  MenuEntry entries[2] = {{Entry::ReturnToBootManager, "Vorn boot target"}};
  size_t count = 1;
  if (FirmwareCanBootToSetup()) entries[count++] = {Entry::RebootIntoFirmware, "Reboot Into Firmware Interface"};
  char text[kLineSize];
  snprintf(text, sizeof text, "vorn-loader: menu of %u entries\n", unsigned(count));
  Trace(text);

  size_t selected = 0;
  Show(entries, count, selected);
  for (;;) {
    const efi::InputKey key = WaitForKey();
    if (key.scanCode == efi::scan::kUp && selected > 0)
      --selected;
    else if (key.scanCode == efi::scan::kDown && selected + 1 < count)
      ++selected;
    else if (key.unicodeChar == kEnterKey)
      break;
    else
      continue;
    Show(entries, count, selected);
  }
  if (entries[selected].entry == Entry::RebootIntoFirmware) RebootIntoFirmware();
  Trace("vorn-loader: back to the boot manager\n");
  return efi::status::kSuccess;
}
