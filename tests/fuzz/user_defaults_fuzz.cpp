// The user-defaults variable as NVRAM holds it (a record count, then records naming their
// variable by index, GUID, name and size, each followed by its value), restored into the working
// cache over the board's setup data; then packed again and restored once more, as a user who
// saves the restored values as defaults would.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/defaults/user_defaults.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache_load.h"
#include "tests/core/engine_rig.h"
#include "tests/fuzz/fuzz_firmware.h"

namespace {

using namespace vorn::engine;

// "Setup" at the size the board's setup data gives it, so that a record can land on it.
constexpr size_t kSetupSize = 439;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    rig::EngineRig rig(vorn::fuzz::EngineMachine());
    rig.Seed(Index(SetupVariable::Setup), std::vector<uint8_t>(kSetupSize, 0x11));
    rig.Seed(Index(SetupVariable::UserDefaults), std::vector<uint8_t>(data, data + size));
    if (VarCacheLoad().ok()) {
      UserDefaultsRestore();
      if (UserDefaultsSave().ok()) UserDefaultsRestore();
    }
  }
  if (::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed()) std::abort();
  return 0;
}
