#include "board/platform_languages.h"

#include <cstring>
#include <string_view>

#include "board/forms/board_strings.h"
#include "platform/uefi/protocols/misc.h"

namespace vorn::board {
namespace {

using GetVariableFunction = decltype(efi::RuntimeServices::GetVariable);

constexpr std::u16string_view kVariableName = u"PlatformLangCodes";
// What the firmware gives its own copy: readable while boot services last and at run time.
constexpr uint32_t kAttributes = efi::variable_attribute::kBootServiceAccess | efi::variable_attribute::kRuntimeAccess;

// GetVariable has no context argument, so the firmware's own function and the answer (held by the one
// installed PlatformLanguageCodes) are reached from here.
struct Takeover {
  GetVariableFunction original = nullptr;
  std::string_view codes;  // with its terminating NUL, as the variable holds it
};
Takeover takeover;

bool IsPlatformLangCodes(const efi::Char16* name, const efi::Guid* vendor) {
  if (name == nullptr || vendor == nullptr || !(*vendor == efi::kGlobalVariableGuid)) return false;
  return std::u16string_view(reinterpret_cast<const char16_t*>(name)) == kVariableName;
}

efi::Status EFIAPI GetVariableAnswering(const efi::Char16* name, const efi::Guid* vendor, uint32_t* attributes,
                                        uintptr_t* dataSize, void* data) {
  if (!IsPlatformLangCodes(name, vendor)) return takeover.original(name, vendor, attributes, dataSize, data);
  if (dataSize == nullptr) return efi::status::kInvalidParameter;
  const uintptr_t needed = takeover.codes.size();
  if (*dataSize < needed) {
    *dataSize = needed;
    return efi::status::kBufferTooSmall;
  }
  if (data == nullptr) return efi::status::kInvalidParameter;
  std::memcpy(data, takeover.codes.data(), needed);
  *dataSize = needed;
  if (attributes != nullptr) *attributes = kAttributes;
  return efi::status::kSuccess;
}

void SealRuntimeTable() {
  efi::RuntimeServices& runtime = fw::Runtime();
  runtime.header.crc32 = 0;
  uint32_t crc = 0;
  fw::Boot().CalculateCrc32(&runtime, runtime.header.headerSize, &crc);
  runtime.header.crc32 = crc;
}

// Puts the firmware's function back; a later takeover by someone else is left in place.
void Restore() {
  if (takeover.original == nullptr) return;
  if (fw::Runtime().GetVariable == GetVariableAnswering) {
    fw::Runtime().GetVariable = takeover.original;
    SealRuntimeTable();
  }
  takeover.original = nullptr;
}

// The board's code goes with boot services: the operating system must never be sent into it.
void EFIAPI OnExitBootServices(efi::Event, void*) { Restore(); }

}  // namespace

std::string PlatformLanguageCodes::Codes() {
  std::string codes;
  for (const BoardLanguage& language : BoardLanguages()) {
    if (!codes.empty()) codes += ';';
    codes += language.code;
  }
  return codes;
}

Result<void> PlatformLanguageCodes::Install() {
  if (installed_ || takeover.original != nullptr) return Fail(efi::status::kAlreadyStarted);
  exitBootServices_ = TRY(fw::CreateEventInGroup(efi::event_type::kNotifySignal, efi::tpl::kNotify, OnExitBootServices,
                                                 efi::kEventGroupExitBootServicesGuid));
  codes_ = Codes();
  codes_.push_back('\0');
  takeover.codes = codes_;
  takeover.original = fw::Runtime().GetVariable;
  fw::Runtime().GetVariable = GetVariableAnswering;
  SealRuntimeTable();
  installed_ = true;
  return {};
}

PlatformLanguageCodes::~PlatformLanguageCodes() {
  if (installed_) Restore();
}

}  // namespace vorn::board
