// Load options as an operating system or another firmware left them: Boot####, Driver#### and
// Key#### values, BootOrder, DriverOrder, LegacyDevOrder and BootNext, each a record of the input
// (tests/fuzz/fuzz_records.h; the tag's low three bits pick the variable, the rest its number).
// The boot manager loads them all at the start, names each option the way its lists show it, and
// turns each option's device path into text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/boot/device_path_text.h"
#include "forms/parse/device_path_text.h"
#include "platform/base/format.h"
#include "tests/core/boot_scene.h"
#include "tests/fuzz/fuzz_firmware.h"
#include "tests/fuzz/fuzz_records.h"

namespace {

using namespace vorn::engine;
using vorn::engine::testing::BootScene;

enum class Seeded : uint8_t { Boot, Driver, Key, BootOrder, DriverOrder, LegacyDevOrder, BootNext, BootCurrent };
constexpr uint8_t kKindBits = 3;

std::u16string KeyName(uint16_t number) { return vorn::WideFormat(u"Key%04X", uint64_t(number)); }

void Seed(BootScene& scene, const vorn::fuzz::FuzzRecord& record) {
  const auto kind = Seeded(record.tag & ((1 << kKindBits) - 1));
  const uint16_t number = record.tag >> kKindBits;
  std::vector<uint8_t> value(record.bytes.begin(), record.bytes.end());
  switch (kind) {
    case Seeded::Boot: scene.SeedRaw(OptionVariableName(OptionKind::Boot, number), std::move(value)); break;
    case Seeded::Driver: scene.SeedRaw(OptionVariableName(OptionKind::Driver, number), std::move(value)); break;
    case Seeded::Key: scene.SeedRaw(KeyName(number), std::move(value)); break;
    case Seeded::BootOrder: scene.SeedRaw(u"BootOrder", std::move(value)); break;
    case Seeded::DriverOrder: scene.SeedRaw(u"DriverOrder", std::move(value)); break;
    case Seeded::LegacyDevOrder:
      scene.SeedRaw(u"LegacyDevOrder", std::move(value), vorn::engine::kLegacyDevOrderGuid);
      break;
    case Seeded::BootNext: scene.SeedRaw(u"BootNext", std::move(value)); break;
    case Seeded::BootCurrent: scene.SeedRaw(u"BootCurrent", std::move(value)); break;
  }
}

void NameEach(const std::vector<BootOptionRecord>& table) {
  for (const BootOptionRecord& option : table) {
    (void)BootOptionDisplayName(option);
    if (const efi::DevicePathProtocol* path = option.PathPointer()) {
      (void)DevicePathToDisplayText(path);
      (void)DevicePathToTextCached(path);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto records = vorn::fuzz::SplitRecords(vorn::Bytes(data, size));
  {
    BootScene scene(vorn::fuzz::EngineMachine());
    for (const auto& record : records) Seed(scene, record);
    // Each value on its own, as the option editor reads one it is handed.
    for (const auto& record : records) (void)BootOptionRecordFrom(record.tag, record.bytes);
    (void)BootOptionsLoad();
    KeyOptionsLoad();
    NameEach(EngineBootOptions().boot);
    NameEach(EngineBootOptions().driver);
    ResetDevicePathText();
  }
  if (::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed()) std::abort();
  return 0;
}
