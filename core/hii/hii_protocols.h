// The HII protocols the engine talks to, and the engine's own string package. Every HII helper of
// the engine reaches the firmware through these pointers.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::engine {

struct HiiProtocols {
  efi::HiiFontProtocol* font = nullptr;
  efi::HiiDatabaseProtocol* database = nullptr;
  efi::HiiStringProtocol* string = nullptr;
  efi::HiiConfigRoutingProtocol* configRouting = nullptr;
};

// Locates Font, Database and String on every call (the first failure is returned), then Config
// Routing until it has been found once, whose status is returned.
Result<void> HiiLocateProtocols();
// The pointers as last located (null before).
const HiiProtocols& Hii();

// Stands for the engine's own package wherever a helper takes an HII handle.
inline efi::HiiHandle EnginePackage() { return reinterpret_cast<efi::HiiHandle>(~uintptr_t{0}); }
// The handle the driver entry registered the engine's string packages under.
void SetEngineHiiHandle(efi::HiiHandle handle);
efi::HiiHandle EngineHiiHandle();
// EnginePackage() becomes the engine's handle; any other handle stays.
efi::HiiHandle ResolveHiiHandle(efi::HiiHandle handle);

// Forgets every located protocol and frees the HII helpers' caches (driver teardown; between the
// machines of host tests).
void ResetHiiState();
// Frees the platform language HiiStringGet cached, so that the next lookup reads it again.
void ReleaseCachedPlatformLanguage();
// The platform language strings are fetched in (empty until first read), and a new one chosen in
// setup; a code too long for the cache is not kept.
const std::string& CachedPlatformLanguage();
void SetCachedPlatformLanguage(std::string_view code);

}  // namespace vorn::engine
