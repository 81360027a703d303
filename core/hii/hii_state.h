// The caches the HII helpers share; owned by core/hii, reset by ResetHiiState.
#pragma once

#include <string>

#include "core/hii/hii_protocols.h"
#include "platform/services/firmware.h"

namespace vorn::engine::detail {

struct HiiState {
  HiiProtocols protocols;
  efi::HiiHandle engineHandle = nullptr;

  // The platform language as HiiStringGet first read it (empty until then).
  std::string cachedPlatformLang;

  // The language library's own view: located on first use, the platform language with its
  // "en-US" fallback.
  efi::HiiStringProtocol* libraryString = nullptr;
  efi::FormBrowser2Protocol* libraryBrowser = nullptr;
  efi::HiiConfigRoutingProtocol* libraryRouting = nullptr;
  std::string platformLanguage;
  bool platformLanguageRead = false;

  // One byte a code point: the glyph's width in pixels, 0 until measured.
  fw::PoolPtr<uint8_t> glyphWidths;
};

HiiState& Hii();

// The protocol behind `cached`, located the first time it is asked for.
template <typename Protocol>
Result<Protocol*> LocateOnce(Protocol*& cached, const efi::Guid& guid) {
  if (cached == nullptr) cached = TRY(fw::LocateProtocol<Protocol>(guid));
  return cached;
}

}  // namespace vorn::engine::detail
