#include "core/boot/key_options.h"

#include "core/boot/option_names.h"
#include "platform/base/bytes.h"
#include "platform/services/firmware.h"
#include "platform/services/load_option.h"
#include "platform/services/unicode_collation.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/misc.h"

namespace vorn::engine {
namespace {

// EFI_KEY_OPTION's KeyData bits.
constexpr uint32_t kKeyShift = 1u << 8;
constexpr uint32_t kKeyControl = 1u << 9;
constexpr uint32_t kKeyAlt = 1u << 10;
constexpr uint32_t kKeyLogo = 1u << 11;
constexpr uint32_t kKeyMenu = 1u << 12;
constexpr uint32_t kKeySysReq = 1u << 13;
constexpr unsigned kInputKeyCountShift = 30;

// Shift-state bits of the key-code protocol: each left-and-right pair stands for "either key".
constexpr uint32_t kShiftStateValid = 0x80000000;
constexpr uint32_t kEitherShift = 0x3;
constexpr uint32_t kEitherControl = 0xC;
constexpr uint32_t kEitherAlt = 0x30;
constexpr uint32_t kEitherLogo = 0xC0;
constexpr uint32_t kMenuKey = 0x100;
constexpr uint32_t kSysReq = 0x200;

constexpr uint32_t kKeyOptionSupported = 0x1;
constexpr uint32_t kBootOptionSupportDefaultAttributes =
    efi::variable_attribute::kBootServiceAccess | efi::variable_attribute::kRuntimeAccess;

constexpr struct {
  uint32_t keyData;
  uint32_t shiftState;
} kShiftBits[] = {{kKeyShift, kEitherShift}, {kKeyControl, kEitherControl}, {kKeyAlt, kEitherAlt},
                  {kKeyLogo, kEitherLogo},   {kKeyMenu, kMenuKey},          {kKeySysReq, kSysReq}};

// The CRC the firmware computes over a whole variable value.
std::optional<uint32_t> Crc32Of(Bytes value) {
  uint32_t crc = 0;
  if (value.empty() || efi::IsError(fw::Boot().CalculateCrc32(value.data(), value.size(), &crc))) return std::nullopt;
  return crc;
}

Result<KeyOptionRecord> ParseKeyOption(Bytes raw) {
  ByteReader in(raw);
  const uint32_t keyData = TRY(in.U32());
  KeyOptionRecord record;
  record.bootOptionCrc = TRY(in.U32());
  record.bootOption = TRY(in.U16());
  record.shiftState = kShiftStateValid;
  for (const auto& bit : kShiftBits)
    if (keyData & bit.keyData) record.shiftState |= bit.shiftState;
  const unsigned keys = keyData >> kInputKeyCountShift;
  for (unsigned i = 0; i < keys; ++i) {
    record.scanCode |= TRY(in.U16());
    record.unicodeChar |= TRY(in.U16());
  }
  return record;
}

// The option names the current value of its boot option: the CRCs agree and are not 0.
bool NamesCurrentBootOption(const KeyOptionRecord& record) {
  const auto bootName = fw::LoadOptionName(u"Boot", record.bootOption);
  auto boot = fw::VariableReadAlloc(bootName.c_str(), efi::kGlobalVariableGuid);
  if (!boot) return false;
  const auto crc = Crc32Of(boot->bytes());
  return crc && *crc != 0 && *crc == record.bootOptionCrc;
}

void SetKeyOptionSupport() {
  uint32_t attributes = kBootOptionSupportDefaultAttributes;
  uint32_t support = 0;
  if (auto stored = fw::VariableReadAlloc(u"BootOptionSupport", efi::kGlobalVariableGuid)) {
    attributes = stored->attributes;
    ByteReader in(stored->bytes());
    support = in.U32().value_or(0);
  }
  support |= kKeyOptionSupported;
  fw::Runtime().SetVariable(u"BootOptionSupport", &efi::kGlobalVariableGuid, attributes, sizeof support, &support);
}

}  // namespace

std::vector<KeyOptionRecord>& EngineKeyOptions() {
  static std::vector<KeyOptionRecord> table;
  return table;
}

bool IsKeyOptionName(std::u16string_view name) { return OptionNumberOf(name, u"Key").has_value(); }

void KeyOptionAdd(const efi::Char16* name) {
  auto value = fw::VariableReadAlloc(name, efi::kGlobalVariableGuid);
  if (!value) return;
  // A value shorter than its key count says is not a key option.
  auto record = ParseKeyOption(value->bytes());
  if (!record || !NamesCurrentBootOption(*record)) return;
  EngineKeyOptions().push_back(*record);
}

void KeyOptionsLoad() {
  auto& table = EngineKeyOptions();
  table.clear();
  SetKeyOptionSupport();
  if (!fw::UnicodeCollationLocate()) return;
  fw::ForEachVariableName([](const efi::Char16* name, const efi::Guid& vendor) {
    if (vendor == efi::kGlobalVariableGuid && IsKeyOptionName(name)) KeyOptionAdd(name);
  });
  table.shrink_to_fit();
}

}  // namespace vorn::engine
