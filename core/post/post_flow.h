// Where the POST flow stands. The platform reads the status through the POST services, and the
// engine and the front end move it on as the machine goes from the POST screen to setup or a boot.
#pragma once

#include <cstdint>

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

// Who passed the setup password check.
enum class SetupAccessLevel : uint32_t { None = 0, User = 1, Administrator = 2 };

// The POST flow's state, owned by the flow for the whole boot.
struct PostFlowState {
  PostStatus status = PostStatus::Entry;
  uint32_t bootFlowCode = 0;  // the boot-flow request of this boot, mirrored into "BootFlow"
  SetupAccessLevel accessLevel = SetupAccessLevel::None;
};

PostFlowState& EnginePostFlow();

}  // namespace vorn::engine
