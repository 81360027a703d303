// Configuration strings from other drivers: the replies a driver gives when the engine extracts a
// question's value (a block's VALUE= or a name/value field, through the router or straight from
// the driver), the requests and configurations other drivers hand to the engine's own Config
// Access for its variable stores, the PATH= a configuration names its driver by, and the hex
// readers beneath them all. The input is the UTF-16 text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/hii/config_access.h"
#include "core/hii/hii_protocols.h"
#include "core/util/config_hex.h"
#include "forms/config/config_variable.h"
#include "forms/records/variable_naming.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/hii/boot_calls.h"
#include "tests/firmware/hii/config_access_driver.h"
#include "tests/firmware/hii/hii_services.h"
#include "tests/firmware/hii/packages.h"
#include "tests/firmware/variable_store.h"
#include "tests/fuzz/fuzz_firmware.h"

namespace {

using namespace vorn::engine;

constexpr efi::Guid kStoreGuid = {0x1A2B3C4E, 0x0002, 0x4000, {0x80, 1, 2, 3, 4, 5, 6, 7}};
constexpr efi::Guid kListGuid = {0x1A2B3C4E, 0x00F0, 0x4000, {0x80, 1, 2, 3, 4, 5, 6, 7}};
constexpr uint32_t kNvBsRt = 7;
// Widths the engine asks for: a byte, a word, a value longer than a number, a whole store.
constexpr size_t kWidths[] = {1, 2, 16, 64};

void ReadHex(std::u16string_view text) {
  const HexSpan span = MeasureHex(text);
  uint8_t number[8] = {};
  (void)HexTextToNumberBytes(text, number);
  std::vector<uint8_t> whole(span.bytes);
  (void)HexTextToNumberBytes(text, whole);
  (void)ConfigHexToString(text);
  (void)HexToNameChars(text, 64);
  (void)HexToBytes(text.substr(0, span.digits));
  std::u16string request(text);
  StripConfigValues(request);
  (void)ConfigResultCheck(text, false);
  (void)ConfigResultCheck(text, true);
}

// The engine's Config Access as another driver calls it, with the text as request and as
// configuration.
void AskEngineStores(const std::u16string& text) {
  efi::Char16* progress = nullptr;
  efi::Char16* results = nullptr;
  if (!efi::IsError(VarStoreExtractConfig(VarStoreConfigAccess(), text.c_str(), &progress, &results)))
    vorn::fw::FreeAndNull(results);
  (void)VarStoreRouteConfig(VarStoreConfigAccess(), text.c_str(), &progress);
  (void)ConfigPathToHandle(text);
}

VariableRecord StoreRecord(efi::HiiHandle handle, bool nameValue) {
  VariableRecord record{};
  record.guid = kStoreGuid;
  SetVariableName(record, nameValue ? u"Mode" : u"Tuning");
  record.flags = nameValue ? variable_flag::kNameValue : 0;
  record.hiiHandle = handle;
  record.size = 64;
  return record;
}

// A driver that answers every extraction with the text.
void ExtractFromDriver(vorn::testfw::Machine& machine, const std::u16string& text) {
  vorn::testfw::ConfigAccessDriver driver(machine, vorn::testfw::Path({vorn::testfw::PciNode(1, 0)}));
  driver.AddStore(kStoreGuid, u"Tuning", std::vector<uint8_t>(64, 0x5A));
  driver.extract = [&](const efi::Char16*, efi::Char16** progress, efi::Char16** results) {
    *progress = nullptr;
    *results = vorn::testfw::BootCalls(*machine.System()->bootServices).CopyText(text);
    return *results == nullptr ? efi::status::kOutOfResources : efi::status::kSuccess;
  };
  auto handle = driver.Publish(vorn::testfw::PackageListBuilder(kListGuid).Strings("en-US", {{1, u"Store"}}).Build());
  if (!handle) return;
  for (bool nameValue : {false, true}) {
    const VariableRecord record = StoreRecord(*handle, nameValue);
    for (size_t width : kWidths) (void)ConfigVarExtract(record, 0, width);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text(size / sizeof(char16_t), u'\0');
  std::memcpy(text.data(), data, text.size() * sizeof(char16_t));
  ReadHex(text);
  // What a driver's pointer shows: the text up to its first terminator.
  const std::u16string terminated(text.c_str());  // NOLINT(readability-redundant-string-cstr): up to the first zero
  vorn::fuzz::InFirmware(
      [&](vorn::testfw::Machine& machine) {
        machine.Variables().Seed(u"Tuning", kStoreGuid, kNvBsRt, std::vector<uint8_t>(16, 0x11));
        if (!HiiLocateProtocols()) std::abort();
        AskEngineStores(terminated);
        ExtractFromDriver(machine, terminated);
        ResetHiiState();
      },
      vorn::fuzz::EngineMachine());
  return 0;
}
