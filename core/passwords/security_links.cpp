#include "core/passwords/security_links.h"

#include "core/boot/boot_neighbours.h"
#include "core/passwords/drive_security.h"
#include "core/passwords/setup_passwords.h"
#include "core/post/post_links.h"

namespace vorn::engine {

void SecurityLink() {
  EnginePostLinks().setupPasswordsInstalled = SetupPasswordsInstalled;
  EngineBootNeighbours().hddSecFreezeAll = HddSecFreezeAll;
}

}  // namespace vorn::engine
