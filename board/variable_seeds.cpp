#include "board/variable_seeds.h"

#include <array>

#include "platform/services/firmware.h"

namespace vorn::board {
namespace {

// Later parts of the board add their variables here.
constexpr std::array<VariableSeed, 0> kBoardSeeds = {};

bool Exists(const VariableSeed& seed) {
  uintptr_t size = 0;
  const efi::Status status = fw::Runtime().GetVariable(seed.name, &seed.vendor, nullptr, &size, nullptr);
  return status == efi::status::kBufferTooSmall || status == efi::status::kSuccess;
}

}  // namespace

Result<void> SeedVariables(std::span<const VariableSeed> seeds) {
  for (const auto& seed : seeds) {
    if (Exists(seed)) continue;
    TRY_STATUS(
        fw::Runtime().SetVariable(seed.name, &seed.vendor, seed.attributes, seed.value.size(), seed.value.data()));
  }
  return Ok();
}

Result<void> SeedVariables() { return SeedVariables(kBoardSeeds); }

}  // namespace vorn::board
