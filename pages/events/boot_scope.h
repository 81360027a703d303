// A boot started from a page of the front end: the screen is saved and the pointer hidden for the
// boot, and both come back, with the main page shown again, when the boot returns (it failed, or
// the target came back).
#pragma once

#include <cstdint>
#include <utility>

namespace vorn::pages {

class BootScope {
 public:
  BootScope();
  ~BootScope();
  BootScope(const BootScope&) = delete;
  BootScope& operator=(const BootScope&) = delete;

 private:
  std::pair<uint32_t, uint32_t> remembered_;
};

}  // namespace vorn::pages
