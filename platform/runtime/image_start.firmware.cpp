#include "platform/runtime/image_start.h"

#include <cstdint>

#include "platform/services/firmware.h"

// Bounds the linker script places around the image, the relocation table and the constructors.
extern "C" {
extern char __vorn_image_base[] __attribute__((visibility("hidden")));
extern const uint8_t __vorn_rela_start[] __attribute__((visibility("hidden")));
extern const uint8_t __vorn_rela_end[] __attribute__((visibility("hidden")));
using Constructor = void (*)();
extern Constructor __vorn_init_array_start[] __attribute__((visibility("hidden")));
extern Constructor __vorn_init_array_end[] __attribute__((visibility("hidden")));
}

namespace vorn::runtime {
namespace {

// One entry of the ELF relocation table that the link leaves in the image.
struct Elf64Rela {
  uint64_t offset;
  uint64_t info;
  int64_t addend;
};
static_assert(sizeof(Elf64Rela) == 24);

constexpr uint32_t kRelocationRelative = 8;  // R_X86_64_RELATIVE: base + addend
constexpr uint32_t kRelocationNone = 0;

constexpr uint32_t RelocationType(const Elf64Rela& r) { return uint32_t(r.info); }

// The image is linked at address zero, so the load address is the whole displacement. Runs before
// any pointer in the image's data is valid: it may only use addresses formed relative to the code.
bool ApplyRelocations() {
  const auto base = reinterpret_cast<uintptr_t>(__vorn_image_base);
  const auto* first = reinterpret_cast<const Elf64Rela*>(__vorn_rela_start);
  const auto* last = reinterpret_cast<const Elf64Rela*>(__vorn_rela_end);
  for (const Elf64Rela* r = first; r < last; ++r) {
    const uint32_t type = RelocationType(*r);
    if (type == kRelocationNone) continue;
    if (type != kRelocationRelative) return false;
    *reinterpret_cast<uint64_t*>(base + r->offset) = base + uint64_t(r->addend);
  }
  return true;
}

void RunConstructors() {
  for (Constructor* c = __vorn_init_array_start; c < __vorn_init_array_end; ++c) (*c)();
}

}  // namespace

efi::Status StartImage(efi::Handle image, efi::SystemTable* system) {
  if (!ApplyRelocations()) return efi::status::kLoadError;
  // Constructors may use the services (pool through operator new), so bind first.
  fw::Bind(image, system);
  RunConstructors();
  return efi::status::kSuccess;
}

}  // namespace vorn::runtime
