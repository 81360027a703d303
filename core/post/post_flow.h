// Where the POST flow stands. The platform reads the status through the POST services, and the
// engine and the front end move it on as the machine goes from the POST screen to setup or a boot.
// The flow's other state says what this boot was asked to do: enter setup, take a boot-flow
// request of the platform, or boot.
#pragma once

#include <cstdint>

#include "platform/services/firmware.h"

namespace vorn::engine {

enum class PostStatus : uint64_t {
  Entry = 0,
  TextPostScreen = 1,
  QuietBootLogo = 2,
  BootOptionsRead = 3,
  InSetup = 4,
  FrontEndRunning = 5,
  BootMenuRequested = 6,  // asked for at POST; kept while setup runs
  Booting = 7,
};

// The boot-flow requests a boot can carry (the "BootFlow" variable, or a key at POST).
namespace boot_flow {
inline constexpr uint32_t kNone = 0;
inline constexpr uint32_t kOpenFormClassF00C = 1;
inline constexpr uint32_t kOpenFormClass64 = 2;
inline constexpr uint32_t kFirmwareSetup = 4;  // the OS asked to boot to the firmware's setup
inline constexpr uint32_t kNoWait = 5;
inline constexpr uint32_t kBootMenu = 6;  // F8 at POST
inline constexpr uint32_t kFastBoot = 7;
inline constexpr uint32_t kOpenFormClass121 = 9;
inline constexpr uint32_t kKeyOptionBoot = 0xA;  // a Key#### hot key chose a boot option
inline constexpr uint32_t kOemPicture = 0xB;
inline constexpr uint32_t kPlatformKey = 0x1005;  // a platform key check claimed the key
inline constexpr uint32_t kUpdate = 0xA001;       // selected by the "EnterJxUpdate" variable
inline constexpr uint32_t kUpdateAlternate = 0xA002;
}  // namespace boot_flow

// Who passed the setup password check.
enum class SetupAccessLevel : uint32_t { None = 0, User = 1, Administrator = 2 };

// The POST flow's state, owned by the flow for the whole boot.
struct PostFlowState {
  PostStatus status = PostStatus::Entry;
  uint32_t bootFlowCode = boot_flow::kNone;  // mirrored into the "BootFlow" variable
  bool enterSetupRequested = false;
  bool setupOnlyFlow = false;  // the boot-flow request asked for setup without booting
  uint64_t runDepth = 0;       // nesting of PostRunToBoot
  uint32_t setupStartPage = 0;
  SetupAccessLevel accessLevel = SetupAccessLevel::None;
  bool setupRunning = false;
  bool bootMenuMessageShown = false;
  // What a platform key check that claimed a key at POST wants done for its request.
  efi::Status (*platformKeyCallback)() = nullptr;
  // Set by the wait's time-out.
  volatile bool waitEnded = false;
  // The POST wait's time-out. Setup, once it starts, leaves it to be cancelled before a boot.
  fw::EventHandle waitTimer;
};

PostFlowState& EnginePostFlow();

}  // namespace vorn::engine
