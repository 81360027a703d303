#include "core/hii/hii_protocols.h"

#include "core/hii/hii_state.h"

namespace vorn::engine {

namespace detail {
HiiState& Hii() {
  static HiiState state;
  return state;
}
}  // namespace detail

Result<void> HiiLocateProtocols() {
  HiiProtocols& p = detail::Hii().protocols;
  p.font = TRY(fw::LocateProtocol<efi::HiiFontProtocol>(efi::kHiiFontProtocolGuid));
  p.database = TRY(fw::LocateProtocol<efi::HiiDatabaseProtocol>(efi::kHiiDatabaseProtocolGuid));
  p.string = TRY(fw::LocateProtocol<efi::HiiStringProtocol>(efi::kHiiStringProtocolGuid));
  // Config Routing, once found, is not asked for again.
  TRY(detail::LocateOnce(p.configRouting, efi::kHiiConfigRoutingProtocolGuid));
  return Ok();
}

const HiiProtocols& Hii() { return detail::Hii().protocols; }

void SetEngineHiiHandle(efi::HiiHandle handle) { detail::Hii().engineHandle = handle; }
efi::HiiHandle EngineHiiHandle() { return detail::Hii().engineHandle; }
efi::HiiHandle ResolveHiiHandle(efi::HiiHandle handle) {
  return handle == EnginePackage() ? EngineHiiHandle() : handle;
}

void ResetHiiState() { detail::Hii() = detail::HiiState{}; }
void ReleaseCachedPlatformLanguage() { std::string().swap(detail::Hii().cachedPlatformLang); }

const std::string& CachedPlatformLanguage() { return detail::Hii().cachedPlatformLang; }

void SetCachedPlatformLanguage(std::string_view code) {
  // As long as a language code can be, terminator included (the cache HiiStringGet fills).
  constexpr size_t kLanguageCacheSize = 40;
  detail::Hii().cachedPlatformLang = code.size() < kLanguageCacheSize ? std::string(code) : std::string();
}

}  // namespace vorn::engine
