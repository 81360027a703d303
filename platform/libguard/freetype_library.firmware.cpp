#include "platform/libguard/freetype_library.h"

#include FT_MODULE_H
#include FT_SYSTEM_H

#include <cstdlib>

#include "platform/libguard/library_guard.h"

// The module classes of Debian's static FreeType; the firmware registers these and no others.
extern "C" {
extern const FT_Module_Class tt_driver_class;
extern const FT_Module_Class sfnt_module_class;
extern const FT_Module_Class psnames_module_class;
extern const FT_Module_Class ft_smooth_renderer_class;
}

namespace vorn {
namespace {

const FT_Module_Class* const kModules[] = {
    &sfnt_module_class,  // the TrueType driver and the smooth renderer stand on it
    &psnames_module_class,
    &tt_driver_class,
    &ft_smooth_renderer_class,
};

// FreeType's memory is the runtime's C allocator, which masks interrupts again for the guard.
void* Allocate(FT_Memory, long size) { return std::malloc(size_t(size)); }
void Free(FT_Memory, void* block) { std::free(block); }
void* Reallocate(FT_Memory, long, long size, void* block) { return std::realloc(block, size_t(size)); }
FT_MemoryRec_ memory = {nullptr, Allocate, Free, Reallocate};

}  // namespace

void FreeTypeCloser::operator()(FT_Library library) const {
  LibraryGuard guard;
  FT_Done_Library(library);
}

Result<FreeTypeLibrary> OpenFreeType() {
  LibraryGuard guard;
  FT_Library library = nullptr;
  if (FT_New_Library(&memory, &library) != FT_Err_Ok) return Fail(status::kOutOfResources);
  for (const FT_Module_Class* module : kModules) {
    if (FT_Add_Module(library, module) != FT_Err_Ok) {
      FT_Done_Library(library);
      return Fail(status::kOutOfResources);
    }
  }
  return FreeTypeLibrary(library);
}

}  // namespace vorn
