#include "features/dialogs/own_strings.h"

#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/hii/languages.h"
#include "core/util/text.h"

namespace vorn::features {
namespace {

using engine::kNoStringToken;

efi::StringId AddEverywhere(efi::HiiHandle own, std::u16string_view text) {
  const efi::StringId added = engine::HiiAddStringAllLanguages(own, text, engine::HiiPackageLanguageList(own));
  return added == kNoStringToken ? 0 : added;
}

bool ReadsSoEverywhere(efi::HiiHandle own, efi::StringId token, std::u16string_view text) {
  for (const std::string& language : engine::HiiPackageLanguageList(own)) {
    const std::optional<std::u16string> held = engine::HiiStringGet(own, token, engine::AsciiToWideDuplicate(language));
    if (!held || *held != text) return false;
  }
  return true;
}

}  // namespace

efi::StringId OwnStringSet(efi::StringId token, std::u16string_view text) {
  const efi::HiiHandle own = engine::EnginePackage();
  if (token == 0 || token == kNoStringToken) return AddEverywhere(own, text);
  if (ReadsSoEverywhere(own, token, text)) return token;
  for (const std::string& language : engine::HiiPackageLanguageList(own)) {
    if (engine::HiiSetOrAddString(own, token, engine::AsciiToWideDuplicate(language), text) == kNoStringToken)
      return AddEverywhere(own, text);
  }
  return token;
}

std::u16string OwnString(efi::StringId token) {
  if (token == 0 || token == kNoStringToken) return {};
  return engine::HiiStringGet(engine::EnginePackage(), token).value_or(std::u16string());
}

}  // namespace vorn::features
