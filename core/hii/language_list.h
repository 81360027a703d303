// The engine's language list: one record a language the platform offers, in the platform's order.
// A language question's value is a position in this list; the platform language is stored as the
// record's ASCII code.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/uefi/protocols/hii.h"

namespace vorn::engine {

struct LanguageRecord {
  std::string code;  // "en-US"
  std::u16string wideCode;
  std::u16string name;          // the language's own name, from the engine's strings
  efi::StringId nameToken = 0;  // that name in the engine's package, in every language
  // The same name in another driver's package, for a language question of its own forms.
  efi::HiiHandle rowPackage = nullptr;
  efi::StringId rowNameToken = 0;
};

std::vector<LanguageRecord>& EngineLanguageList();

// The position of the language whose code is `code`.
std::optional<uint16_t> LanguagePosition(std::string_view code);

}  // namespace vorn::engine
