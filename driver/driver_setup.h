// Readies the setup driver before the engine starts: the hook table and the front end's links go
// in before anything can run a hook or enter setup.
#pragma once

namespace vorn::driver {

void PrepareSetupDriver();

}  // namespace vorn::driver
